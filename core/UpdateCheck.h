#pragma once
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// Asks the vendor's server for its newest version without blocking the window.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Failed, Latest, NewVersion };
    static constexpr const char *kVersion = "1.3";

    explicit UpdateCheck(QObject *parent = nullptr);
    // Starts a load; the answer comes as a message box when it completes.
    void start();
    // Judges the version document's rendered text.
    static Outcome evaluate(const QString &documentText, QString *newVersion);
    static QString renderedText(const QByteArray &body, const QString &contentType);

signals:
    void finished(UpdateCheck::Outcome outcome);

private:
    void completed(QNetworkReply *reply);
    QNetworkAccessManager *m_net;
};
