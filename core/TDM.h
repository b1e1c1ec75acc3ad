#pragma once
#include <QObject>

class DbConnection;

// The data module: owns the one connection of the process. The connection is
// closed until the login window calls OpenDatabase and then stays open.
class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    static TDM *instance();
    static DbConnection &connection();

    // Reads config.ini, opens the connection and checks the database's schema
    // version. On failure the client library's text is shown in a plain box
    // (a version mismatch in a warning naming the upgrade command) and the
    // connection stays closed.
    // With personal server accounts (Authentication=Server) the connection
    // is the typed login's own; otherwise both are ignored and config.ini's
    // account serves. A wrong login or password refused by the server shows
    // no box: lastOpenLoginRefused() tells the caller.
    bool OpenDatabase(const QString &login = {}, const QString &password = {});
    bool isOpen() const;
    void close();
    // The error of the last failed open, for callers that report it themselves.
    QString lastError() const { return m_lastError; }
    // The last failed open found the database file held by another copy of
    // the program that cannot share it.
    bool lastOpenBusy() const { return m_busy; }
    // The last failed open found a database of another schema version; the
    // box that said so, naming what to do, has been shown.
    bool lastOpenSchemaMismatch() const { return m_schemaMismatch; }
    // The last failed open was refused by the server for the login or password.
    bool lastOpenLoginRefused() const { return m_loginRefused; }

    // Prepares this user's private engine folder for the embedded engine:
    // called before the client library is first used.
    static void prepareEmbeddedEngine();
    // Where the embedded engine keeps its locks: one folder per user, shared
    // by every copy of the program that user runs.
    static QString lockFolder();

private:
    QString m_lastError;
    bool m_busy = false;
    bool m_schemaMismatch = false;
    bool m_loginRefused = false;
};
