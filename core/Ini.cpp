/*
 * Reads and writes settings in INI text files. Every lookup rereads the file into lines and scans
 * them, and every write rereads the lines, edits them and saves the whole file again through
 * QSaveFile. IniFile resolves its path through Paths when it is constructed; for config.ini it
 * also keeps the system config file, which is read only when the user's file lacks the key.
 * AppFiles forwards to Paths, and the window-placement helpers keep four integers per class name
 * in properties.ini.
 */
#include "Ini.h"

#include "Msg.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringList>

namespace {
// A missing or unreadable file gives an empty list, which every caller treats as "no such key".
QStringList readLines(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString all = QString::fromUtf8(f.readAll());
    // The byte-order mark is removed so that a section header on the first line is still
    // recognised.
    if (all.startsWith(QChar(0xFEFF)))
        all.remove(0, 1);
    // CRLF becomes LF so that no '\r' clings to the end of values.
    all.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return all.split(QLatin1Char('\n'));
}

// A line such as "  [ Main ]  " names the section "Main".
bool isSection(const QString &line, QString *name) {
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
        *name = t.mid(1, t.size() - 2).trimmed();
        return true;
    }
    return false;
}

// Section and key names compare without regard to case, as INI readers always have.
bool keyOf(const QString &line, QString *key, QString *value) {
    // eq <= 0 rejects lines with no '=' and lines whose key would be empty. Both sides are
    // trimmed, and the value keeps every '=' after the first: "a = b=c" gives key "a" and value
    // "b=c".
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    const QString t = line.trimmed();
    // Lines starting with ';' or '#' are comments even when they contain '='.
    if (t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return false;
    *key = line.left(eq).trimmed();
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

// Returns the first matching key in any section of that name. Keys above the first header are
// never found, since inSection starts false.
bool findValue(const QStringList &lines, const QString &section, const QString &key, QString *value) {
    QString current;
    bool inSection = false;
    for (const QString &l : lines) {
        if (isSection(l, &current)) {
            inSection = current.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString k, v;
        if (inSection && keyOf(l, &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) {
            *value = v;
            return true;
        }
    }
    return false;
}
} // namespace

QString AppFiles::appDir() {
    return Paths::programDir();
}

void AppFiles::setAppDir(const QString &dir) {
    Paths::setProgramDir(dir);
}

QString AppFiles::path(const QString &fileName) {
    return Paths::file(fileName);
}

IniFile::IniFile(const QString &fileName) {
    const Paths::Places places = Paths::current();
    m_path = Paths::file(places, fileName);
    if (fileName == QLatin1String("config.ini"))
        m_fallback = places.systemConfigIni;
    m_reportFailure = places.layout == Paths::Layout::Installed;
}

bool IniFile::lookup(const QString &section, const QString &key, QString *value) const {
    // The user's file is read first. The fallback is read only when the key is absent there, not
    // when its value is empty.
    if (!m_path.isEmpty() && findValue(readLines(m_path), section, key, value))
        return true;
    return !m_fallback.isEmpty() && findValue(readLines(m_fallback), section, key, value);
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const {
    QString v;
    return lookup(section, key, &v) ? v : def;
}

bool IniFile::hasKey(const QString &section, const QString &key) const {
    QString v;
    return lookup(section, key, &v);
}

int IniFile::readInt(const QString &section, const QString &key, int def) const {
    QString v;
    if (!lookup(section, key, &v))
        return def;
    // A value that is not a whole number, such as "yes", gives def.
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const {
    // Any nonzero integer counts as true. Text such as "true" is not a number, so it gives def.
    return readInt(section, key, def ? 1 : 0) != 0;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value) {
    // No folder of the user's own is known: nothing is written anywhere else.
    if (m_path.isEmpty()) {
        // This static is shared by every IniFile, so the warning appears at most once per run.
        static bool reported = false;
        if (m_reportFailure && !reported) {
            reported = true;
            Msg::warning(QStringLiteral("Не найдена домашняя папка пользователя: настройки не сохраняются."),
                         QStringLiteral("Настройки"));
        }
        return false;
    }
    QStringList lines = readLines(m_path);
    // Trailing blank lines are removed so that repeated writes do not pile them up at the end.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    QString current;
    bool inSection = false;
    // -1 means the section was not found and -2 means the key was replaced in place. Any value of
    // 0 or more is the index just after the section's last non-blank line, where a new key is
    // inserted.
    int sectionEnd = -1; // index after the last line of the wanted section
    for (int i = 0; i < lines.size(); ++i) {
        if (isSection(lines[i], &current)) {
            inSection = current.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        QString k;
        if (inSection) {
            if (keyOf(lines[i], &k, nullptr) && k.compare(key, Qt::CaseInsensitive) == 0) {
                // The caller's spelling of the key replaces the old one; every other line,
                // comments included, is kept as it is.
                lines[i] = key + QLatin1Char('=') + value;
                sectionEnd = -2;
                break;
            }
            // Blank lines do not move the end, so a new key lands right after the last entry and
            // before any blank line that separates it from the next section.
            if (!lines[i].trimmed().isEmpty())
                sectionEnd = i + 1;
        }
    }
    // With no such section, a blank separator line is added (unless the file is empty), then the
    // header and the key.
    if (sectionEnd == -1) {
        if (!lines.isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << key + QLatin1Char('=') + value;
    } else if (sectionEnd >= 0) {
        lines.insert(sectionEnd, key + QLatin1Char('=') + value);
    }
    // The user's own folder appears with the first setting written to it.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile f(m_path);
    if (f.open(QIODevice::WriteOnly)) {
        // The file is written as UTF-8 and ends with exactly one newline.
        f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        if (f.commit())
            return true;
    }
    // Beside the program a failed write goes unreported (the next read gives
    // the old value); an installed program tells the user once per file why
    // the settings do not stick.
    static QSet<QString> reported;
    // The paths already reported are kept in a static set, so each file is reported at most once
    // per run.
    if (m_reportFailure && !reported.contains(m_path)) {
        reported.insert(m_path);
        Msg::warning(QStringLiteral("Не удалось сохранить настройки в файл «%1»: %2.\n"
                                    "Проверьте, что папка доступна для записи.")
                         .arg(m_path, f.errorString()),
                     QStringLiteral("Настройки"));
    }
    return false;
}

void IniFile::writeInt(const QString &section, const QString &key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

WindowPlacement LoadWindowPlacement(const QString &className) {
    // Each field that has no entry comes back as 0.
    IniFile ini(QStringLiteral("properties.ini"));
    WindowPlacement p;
    p.left = ini.readInt(className, QStringLiteral("Left"), 0);
    p.top = ini.readInt(className, QStringLiteral("Top"), 0);
    p.height = ini.readInt(className, QStringLiteral("Height"), 0);
    p.width = ini.readInt(className, QStringLiteral("Width"), 0);
    return p;
}

// Each value is stored under its own key, so the unusual order of the parameters matters only to
// callers.
void SaveWindowPlacement(const QString &className, int left, int width, int height, int top) {
    IniFile ini(QStringLiteral("properties.ini"));
    ini.writeInt(className, QStringLiteral("Left"), left);
    ini.writeInt(className, QStringLiteral("Top"), top);
    ini.writeInt(className, QStringLiteral("Height"), height);
    ini.writeInt(className, QStringLiteral("Width"), width);
}
