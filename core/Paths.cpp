/*
 * Decides where the program's files live. Inputs come from the environment, or from an Override
 * while one exists; resolve() turns them into Places, choosing the portable layout when forced,
 * when a known file lies beside the program, or when the shared data folder is missing, and the
 * installed layout with XDG folders otherwise. Two globals shape every later call: the program
 * folder set by setProgramDir, and the active override, which current() and programDir() both put
 * first. current() decides anew on each call, so changes to either global or to the disk apply at
 * once. configProblems reads the installed layout's config files and words a message per
 * unreadable or broken file.
 */
#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <pwd.h>
#include <unistd.h>

namespace {
QString g_programDir;
std::optional<Paths::Inputs> g_override;

const QString kFolder = QStringLiteral("ORVELIN");

// A base folder from an XDG variable, or the usual one under the home
// folder. Relative values are ignored, as the XDG rules ask.
QString base(const QString &xdg, const QString &home, const QString &underHome) {
    // Example: XDG value "/x/cfg" is taken as it is; value "cfg" with home "/home/u" and ".config"
    // gives "/home/u/.config". No usable value and no usable home give an empty string.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        return {};
    return QDir::cleanPath(home + QLatin1Char('/') + underHome);
}

QString join(const QString &dir, const QString &name) {
    // An empty folder stays empty rather than becoming a relative name, so an unknown base leaves
    // every path under it empty.
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + name;
}

QString homeFolder() {
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home)) {
        // A missing or relative HOME falls back to the home listed for this user's id in the
        // account database.
        if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir)
            home = QFile::decodeName(pw->pw_dir);
    }
    // "/" as a home (system accounts) is no folder of the user's own.
    if (!QDir::isAbsolutePath(home) || QDir::cleanPath(home) == QLatin1String("/"))
        return {};
    return home;
}

// Any one of these names beside the program, file or folder, is enough.
bool portableFilesBeside(const QString &dir) {
    for (const char *name : {"config.ini", "settings.ini", "properties.ini", "usernames.ini", "Help-html"})
        if (QFileInfo::exists(dir + QLatin1Char('/') + QLatin1String(name)))
            return true;
    return false;
}

// A line that is neither blank, a comment, a section header nor key=value.
int firstMeaninglessLine(const QByteArray &text, QString *line) {
    // Returns the 1-based number of the first line that is none of these, storing at most 60 of
    // its characters in *line, or 0 when every line passes.
    int n = 0;
    for (const QByteArray &raw : text.split('\n')) {
        ++n;
        QString l = QString::fromUtf8(raw).trimmed();
        // A byte order mark is stripped from the first line only.
        if (n == 1 && l.startsWith(QChar(0xFEFF)))
            l = l.mid(1).trimmed();
        if (l.isEmpty() || l.startsWith(QLatin1Char(';')) || l.startsWith(QLatin1Char('#')))
            continue;
        if (l.startsWith(QLatin1Char('[')) && l.endsWith(QLatin1Char(']')))
            continue;
        // The "=" must follow at least one character, and a raw line holding a NUL byte never
        // counts as key=value.
        if (l.indexOf(QLatin1Char('=')) > 0 && !raw.contains('\0'))
            continue;
        *line = l.left(60);
        return n;
    }
    return 0;
}
} // namespace

Paths::Inputs Paths::Inputs::current() {
    Inputs in;
    // A program folder set by hand always forces the portable layout.
    in.forcePortable = !g_programDir.isEmpty();
    in.programDir = Paths::programDir();
    in.home = homeFolder();
    in.configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    in.cacheHome = qEnvironmentVariable("XDG_CACHE_HOME");
    in.dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    return in;
}

Paths::Places Paths::resolve(const Inputs &in) {
    Places p;
    const QString dir = QDir::cleanPath(in.programDir);
    // Example: program in /usr/bin gives /usr/share/orvelin.
    const QString share = QDir::cleanPath(dir + QStringLiteral("/../share/orvelin"));
    const bool portable = in.forcePortable || portableFilesBeside(dir) || !QFileInfo(share).isDir();
    if (portable) {
        // The system config, system user list and both demo paths stay empty here.
        p.layout = Layout::Portable;
        p.configIni = join(dir, QStringLiteral("config.ini"));
        p.settingsIni = join(dir, QStringLiteral("settings.ini"));
        p.propertiesIni = join(dir, QStringLiteral("properties.ini"));
        p.usernamesIni = join(dir, QStringLiteral("usernames.ini"));
        p.attachments = join(dir, QStringLiteral("Attachments"));
        p.help = join(dir, QStringLiteral("Help-html"));
        return p;
    }
    p.layout = Layout::Installed;
    // Each of these is empty when neither the XDG variable nor the home folder gives an absolute
    // base.
    const QString config = join(base(in.configHome, in.home, QStringLiteral(".config")), kFolder);
    const QString cache = join(base(in.cacheHome, in.home, QStringLiteral(".cache")), kFolder);
    const QString data = join(base(in.dataHome, in.home, QStringLiteral(".local/share")), kFolder);
    p.configIni = join(config, QStringLiteral("config.ini"));
    // Depends only on the system folder, so it is set even without a home folder.
    p.systemConfigIni = join(in.systemConfigDir, QStringLiteral("config.ini"));
    p.settingsIni = join(config, QStringLiteral("settings.ini"));
    p.propertiesIni = join(config, QStringLiteral("properties.ini"));
    p.usernamesIni = join(config, QStringLiteral("usernames.ini"));
    p.systemUsernamesIni = join(in.systemConfigDir, QStringLiteral("usernames.ini"));
    // Attachments go under the cache folder, not the config folder.
    p.attachments = join(cache, QStringLiteral("Attachments"));
    p.help = join(share, QStringLiteral("Help-html"));
    p.demoTemplate = join(share, QStringLiteral("orvelin-demo.fdb"));
    p.personalDemoDb = join(data, QStringLiteral("orvelin-demo.fdb"));
    return p;
}

Paths::Places Paths::current() {
    // The file system is checked again on every call, so the layout can change between two calls.
    return resolve(g_override ? *g_override : Inputs::current());
}

Paths::Override::Override(const Inputs &in) {
    // Destruction clears the override entirely rather than restoring one set before it.
    g_override = in;
}

Paths::Override::~Override() {
    g_override.reset();
}

QString Paths::programDir() {
    // Precedence: override, then the folder set by hand, then the executable's own folder.
    if (g_override)
        return g_override->programDir;
    if (!g_programDir.isEmpty())
        return g_programDir;
    return QCoreApplication::applicationDirPath();
}

void Paths::setProgramDir(const QString &dir) {
    g_programDir = dir;
}

QString Paths::file(const Places &places, const QString &name) {
    if (name == QLatin1String("config.ini"))
        return places.configIni;
    if (name == QLatin1String("settings.ini"))
        return places.settingsIni;
    if (name == QLatin1String("properties.ini"))
        return places.propertiesIni;
    if (name == QLatin1String("usernames.ini"))
        return places.usernamesIni;
    if (name == QLatin1String("Help-html"))
        return places.help;
    if (name == QLatin1String("Attachments"))
        return places.attachments;
    // Built from programDir(), not from places, even for an override's places.
    return QDir(programDir()).filePath(name);
}

QString Paths::file(const QString &name) {
    return file(current(), name);
}

QStringList Paths::configProblems(const Places &places) {
    QStringList problems;
    if (places.layout != Layout::Installed)
        return problems;
    for (const QString &path : {places.systemConfigIni, places.configIni}) {
        if (path.isEmpty())
            continue;
        const QFileInfo fi(path);
        // A missing file is no problem; a dangling symlink passes here and is reported below as
        // unreadable.
        if (!fi.exists() && !fi.isSymLink())
            continue;
        QFile f(path);
        // A directory cannot be read as settings, so it gets its own explanation instead of the
        // open error.
        if (fi.isDir() || !f.open(QIODevice::ReadOnly)) {
            problems << QStringLiteral("Файл настроек «%1» не удаётся прочитать (%2).\n"
                                       "Параметры из него не применены.")
                            .arg(path, fi.isDir() ? QStringLiteral("это папка") : f.errorString());
            continue;
        }
        QString line;
        // Only the first offending line of each file is reported.
        if (const int n = firstMeaninglessLine(f.readAll(), &line))
            problems << QStringLiteral("Файл настроек «%1» повреждён: строка %2 («%3») не является ни "
                                       "заголовком раздела, ни строкой «ключ=значение».\n"
                                       "Такие строки пропущены, остальные параметры применены.")
                            .arg(path)
                            .arg(n)
                            .arg(line);
    }
    return problems;
}
