#include "TDM.h"

#include "Msg.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QTcpSocket>
#include <unistd.h>

namespace {
const QString kConnection = QStringLiteral("ZConnection1");
TDM *g_dm = nullptr;

// The embedded engine keeps its lock files in a shared folder that an ordinary
// user may not be allowed to write; give such a user a folder of their own.
void prepareEmbeddedLockDir() {
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    const QFileInfo shared(QStringLiteral("/tmp/firebird"));
    if (!shared.exists() || shared.isWritable())
        return;
    const QString own = QDir::temp().filePath(QStringLiteral("orvelin-fb-%1").arg(getuid()));
    QDir().mkpath(own);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(own));
}
} // namespace

TDM::TDM(QObject *parent) : QObject(parent) {
    g_dm = this;
    prepareEmbeddedLockDir();
    QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), kConnection);
}

TDM::~TDM() {
    {
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
    if (g_dm == this)
        g_dm = nullptr;
}

TDM *TDM::instance() {
    return g_dm;
}

QSqlDatabase TDM::connection() {
    return QSqlDatabase::database(kConnection, false);
}

bool TDM::isOpen() const {
    return connection().isOpen();
}

void TDM::close() {
    QSqlDatabase db = connection();
    if (db.isOpen())
        db.close();
}

bool TDM::OpenDatabase() {
    const DbConfig cfg = DbConfig::load();
    close();
    m_lastError.clear();
    QSqlDatabase db = connection();
    if (!db.isValid()) {
        m_lastError = QStringLiteral("Драйвер Firebird (QIBASE) не установлен.");
        Msg::plain(m_lastError);
        return false;
    }
    if (!cfg.hostName.isEmpty()) {
        // The client library waits minutes for a host that does not answer;
        // find that out quickly first.
        QTcpSocket probe;
        probe.connectToHost(cfg.hostName, quint16(cfg.port));
        if (!probe.waitForConnected(4000)) {
            m_lastError = QStringLiteral("Unable to complete network request to host \"%1\".\n"
                                         "Failed to establish a connection.\n%2")
                              .arg(cfg.hostName, probe.errorString());
            Msg::plain(m_lastError);
            return false;
        }
        probe.abort();
    }
    db.setHostName(cfg.hostName);
    db.setPort(cfg.hostName.isEmpty() ? -1 : cfg.port);
    db.setDatabaseName(cfg.database);
    db.setUserName(cfg.user);
    db.setPassword(cfg.password);
    if (!db.open()) {
        m_lastError = db.lastError().text();
        Msg::plain(m_lastError);
        return false;
    }
    return true;
}
