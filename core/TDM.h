#pragma once
#include <QObject>
#include <QSqlDatabase>

// The data module: owns the one connection of the process. The connection is
// closed until the login window calls OpenDatabase and then stays open.
class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    static TDM *instance();
    static QSqlDatabase connection();

    // Reads config.ini and opens the connection. On failure the client
    // library's text is shown in a plain box and the connection stays closed.
    bool OpenDatabase();
    bool isOpen() const;
    void close();
    // The error of the last failed open, for callers that report it themselves.
    QString lastError() const { return m_lastError; }

private:
    QString m_lastError;
};
