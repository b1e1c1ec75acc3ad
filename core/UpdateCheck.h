#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

// Asks the vendor's server for its newest version without blocking the window.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Failed, Latest, NewVersion };
    static constexpr const char *kVersion = "1.3";

    explicit UpdateCheck(QObject *parent = nullptr);
    // Starts a load; the answer comes as a message box when it completes. A
    // press while a load is pending starts it afresh: one answer either way.
    void start();
    // Only HTTPS is used to reach the vendor (plain HTTP only to this very
    // machine, which nobody can listen in on).
    static bool secureAddress(const QUrl &url);
    // Judges the version document's rendered text.
    static Outcome evaluate(const QString &documentText, QString *newVersion);
    static QString renderedText(const QByteArray &body, const QString &contentType);

signals:
    void finished(UpdateCheck::Outcome outcome);

private:
    void completed(QNetworkReply *reply);
    QNetworkAccessManager *m_net;
    QPointer<QNetworkReply> m_pending;
};
