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

    // Reads config.ini and opens the connection. On failure the client
    // library's text is shown in a plain box and the connection stays closed.
    bool OpenDatabase();
    bool isOpen() const;
    void close();
    // The error of the last failed open, for callers that report it themselves.
    QString lastError() const { return m_lastError; }
    // The last failed open found the database file held by another copy of
    // the program that cannot share it.
    bool lastOpenBusy() const { return m_busy; }

    // Prepares this user's private engine folder for the embedded engine:
    // called before the client library is first used.
    static void prepareEmbeddedEngine();
    // Where the embedded engine keeps its locks: one folder per user, shared
    // by every copy of the program that user runs.
    static QString lockFolder();

private:
    QString m_lastError;
    bool m_busy = false;
};
