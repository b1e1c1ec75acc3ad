#include "TDM.h"

#include "Db.h"
#include "Msg.h"
#include "Paths.h"
#include "SchemaVersion.h"
#include "ServerAccounts.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpSocket>

#include <ibase.h>
#include <iberror.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
TDM *g_dm = nullptr;
DbConnection *g_connection = nullptr;

// The engine's own folder (plugins, messages, character sets).
QString engineRoot() {
    const QStringList candidates = {
#ifdef ORVELIN_FB_ROOT
        QStringLiteral(ORVELIN_FB_ROOT),
#endif
        QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0"),
        QStringLiteral("/usr/lib/aarch64-linux-gnu/firebird/3.0"), QStringLiteral("/usr/lib/firebird/3.0"),
        QStringLiteral("/opt/firebird")};
    for (const QString &c : candidates)
        if (QFileInfo::exists(c + QStringLiteral("/plugins/libEngine12.so")))
            return c;
    return {};
}

// A folder that only this user can reach: created with mode 0700, refused
// when it is a link, someone else's, or open to others.
bool privateDir(const QString &path) {
    QDir().mkpath(path);
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return false;
    if ((st.st_mode & 077) != 0 && chmod(QFile::encodeName(path).constData(), 0700) != 0)
        return false;
    return true;
}

QString userFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && privateDir(runtime + QStringLiteral("/orvelin")))
        return runtime + QStringLiteral("/orvelin");
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    QDir().mkpath(cache);
    const QString own = cache + QStringLiteral("/orvelin");
    return privateDir(own) ? own : QString();
}

void link(const QString &target, const QString &name) {
    const QFileInfo fi(name);
    if (fi.isSymLink() && fi.symLinkTarget() == target)
        return;
    QFile::remove(name);
    QFile::link(target, name);
}

bool isLockError(const DbError &e) {
    return e.code() == isc_lock_dir_access || e.code() == isc_no_lock_mgr ||
           (e.code() == isc_io_error && e.text().contains(QLatin1String("lock"), Qt::CaseInsensitive)) ||
           e.text().contains(QLatin1String("in use"), Qt::CaseInsensitive);
}
} // namespace

QString TDM::lockFolder() {
    const QString base = userFolder();
    return base.isEmpty() ? QString() : base + QStringLiteral("/lock");
}

void TDM::prepareEmbeddedEngine() {
    const QString base = userFolder();
    const QString root = engineRoot();
    if (base.isEmpty() || root.isEmpty())
        return; // the system's own set-up serves, unshared
    const QString own = base + QStringLiteral("/engine");
    QDir().mkpath(own);
    QDir().mkpath(base + QStringLiteral("/lock"));
    QDir().mkpath(base + QStringLiteral("/tmp"));
    for (const QString &x :
         {QStringLiteral("plugins"), QStringLiteral("intl"), QStringLiteral("UDF"), QStringLiteral("lib"),
          QStringLiteral("firebird.msg"), QStringLiteral("plugins.conf")})
        if (QFileInfo::exists(root + QLatin1Char('/') + x))
            link(root + QLatin1Char('/') + x, own + QLatin1Char('/') + x);
    // Classic mode lets several copies of the program share one database
    // file through the lock folder; the system's configuration is untouched.
    // The largest network buffer brings a long list in fewer round trips.
    const QByteArray conf = "# Written by ORVELIN for its embedded engine and its client.\n"
                            "ServerMode = Classic\n"
                            "TcpRemoteBufferSize = 32767\n";
    QFile f(own + QStringLiteral("/firebird.conf"));
    if (!f.open(QIODevice::ReadOnly) || f.readAll() != conf) {
        f.close();
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(conf);
    }
    f.close();
    qputenv("FIREBIRD", QFile::encodeName(own));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(base + QStringLiteral("/lock")));
    qputenv("FIREBIRD_TMP", QFile::encodeName(base + QStringLiteral("/tmp")));
}

TDM::TDM(QObject *parent) : QObject(parent) {
    g_dm = this;
    prepareEmbeddedEngine();
    g_connection = new DbConnection;
    Db::setDefaultConnection(g_connection);
}

TDM::~TDM() {
    close();
    Db::setDefaultConnection(nullptr);
    delete g_connection;
    g_connection = nullptr;
    if (g_dm == this)
        g_dm = nullptr;
}

TDM *TDM::instance() {
    return g_dm;
}

DbConnection &TDM::connection() {
    return *g_connection;
}

bool TDM::isOpen() const {
    return g_connection && g_connection->isOpen();
}

void TDM::close() {
    if (g_connection)
        g_connection->close();
}

bool TDM::OpenDatabase(const QString &login, const QString &password) {
    DbConfig cfg = DbConfig::load();
    close();
    m_lastError.clear();
    m_busy = false;
    m_schemaMismatch = false;
    m_loginRefused = false;
    auto fail = [this](const QString &text) {
        m_lastError = text;
        Msg::plain(text);
        return false;
    };
    if (cfg.personalAccounts()) {
        // The typed login is the account; a name no account can have is
        // refused like a wrong password, without asking the server.
        cfg.user = ServerAccounts::accountName(login);
        cfg.password = password;
        cfg.role = QString::fromLatin1(kAccountRole);
        if (login.isEmpty()) {
            // Only whether the server answers, encrypted, and asks for a
            // login (the installation check): an account nobody has.
            cfg.user = QStringLiteral("ORVELIN_NOBODY");
            cfg.password = QStringLiteral("-");
        } else if (cfg.user.isEmpty() || password.isEmpty()) {
            m_loginRefused = true;
            m_lastError = QStringLiteral("Неверный логин или пароль.");
            return false;
        }
    } else if (const QString missing = cfg.missingPassword(); !missing.isEmpty()) {
        return fail(missing);
    }
    if (!cfg.hostName.isEmpty()) {
        // The client library waits long for a host that does not answer;
        // find that out quickly first.
        QTcpSocket probe;
        probe.connectToHost(cfg.hostName, quint16(cfg.port));
        if (!probe.waitForConnected(4000))
            return fail(QStringLiteral("Unable to complete network request to host \"%1\".\n"
                                       "Failed to establish a connection.\n%2")
                            .arg(cfg.hostName, probe.errorString()));
        probe.abort();
    } else {
        // Every copy that opens a file embedded must share one lock folder;
        // a file that other users may write could be opened with another.
        const QFileInfo fi(cfg.database);
        if (fi.exists() && (fi.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther)))
            return fail(QStringLiteral("Файл базы данных «%1» доступен для записи другим пользователям.\n"
                                       "Встроенный режим открывает только личный файл базы данных; "
                                       "общая база данных должна находиться на сервере Firebird "
                                       "(параметр HostName в config.ini).")
                            .arg(cfg.database));
    }
    try {
        g_connection->open(cfg);
    } catch (const DbError &e) {
        if (cfg.hostName.isEmpty() && isLockError(e)) {
            m_busy = true;
            return fail(QStringLiteral("База данных уже открыта в другой копии программы.\n\n") + e.text());
        }
        if (cfg.personalAccounts() && e.code() == isc_login) {
            m_loginRefused = true;
            m_lastError = e.text();
            return false;
        }
        if (e.code() == isc_wirecrypt_incompatible || e.code() == isc_miss_wirecrypt)
            return fail(QStringLiteral("Сервер %1 не шифрует соединение, а программа работает с сервером "
                                       "только по зашифрованному соединению.\n"
                                       "Администратору: включите WireCrypt = Required в firebird.conf "
                                       "сервера и используйте проверку паролей Srp.\n\n%2")
                            .arg(cfg.hostName, e.text()));
        return fail(e.text());
    }
    // An account the server knows but that does not hold ORVELIN's role is
    // attached without it and may read nothing: it is no user of the program.
    if (cfg.personalAccounts()) {
        QString role;
        try {
            role = Db::scalar(QStringLiteral("select current_role from rdb$database")).toString().trimmed();
        } catch (const DbError &e) {
            close();
            return fail(e.text());
        }
        if (role != QLatin1String(kAccountRole)) {
            close();
            m_loginRefused = true;
            m_lastError = QStringLiteral("Учётная запись сервера не относится к пользователям программы.");
            return false;
        }
    }
    // Before any other query: a database of another schema version would
    // fail later, on a missing column, far from the cause.
    QString mismatch;
    try {
        mismatch = SchemaVersion::mismatchMessage(SchemaVersion::read(), cfg,
                                                  Paths::current().layout == Paths::Layout::Installed);
    } catch (const DbError &e) {
        close();
        return fail(e.text());
    }
    if (!mismatch.isEmpty()) {
        close();
        m_schemaMismatch = true;
        m_lastError = mismatch;
        Msg::warning(mismatch);
        return false;
    }
    return true;
}
