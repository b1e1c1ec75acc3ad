/*
 * Runs the version check without blocking the window. start builds the address from vendorServer,
 * refuses any that secureAddress rejects, and sends a GET whose reply reaches completed through
 * the manager's finished signal. completed drops any reply that is not m_pending, turns the body
 * into plain text, lets evaluate classify it, shows the matching message and emits finished.
 * m_pending is the only state the methods share; being a QPointer, it reads null once the reply
 * object is destroyed.
 */
#include "UpdateCheck.h"

#include "Msg.h"
#include "Settings.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextDocumentFragment>

// The manager is a child of this object and is deleted with it; every reply it produces arrives in
// completed.
UpdateCheck::UpdateCheck(QObject *parent) : QObject(parent), m_net(new QNetworkAccessManager(this)) {
    connect(m_net, &QNetworkAccessManager::finished, this, &UpdateCheck::completed);
}

bool UpdateCheck::secureAddress(const QUrl &url) {
    if (url.scheme() == QLatin1String("https") && !url.host().isEmpty())
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QHostAddress host(url.host());
    return url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback());
}

void UpdateCheck::start() {
    const QUrl url(vendorServer() + QStringLiteral("/download/version.txt"));
    if (!secureAddress(url)) {
        Msg::show(QMessageBox::Critical, QStringLiteral("Проверка обновления"),
                  QStringLiteral("Адрес сервера обновлений должен начинаться с https://\n"
                                 "Укажите его в config.ini (VendorServer): ") +
                      vendorServer());
        emit finished(Outcome::Failed);
        return;
    }
    // The earlier load is dropped unanswered; only the new one answers.
    if (m_pending) {
        QNetworkReply *old = m_pending;
        m_pending = nullptr;
        old->abort();
    }
    QNetworkRequest req(url);
    // The transfer fails if no data moves for 15000 ms; the error then leaves the text empty,
    // which completed reports as a failed check.
    req.setTransferTimeout(15000);
    // Never follow a redirect to a plain address.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_pending = m_net->get(req);
}

// Servers that wrap the document in HTML still work, because tags are stripped. Example:
// "<p>ORVELIN<br>1.4</p>" becomes lines "ORVELIN" and "1.4".
QString UpdateCheck::renderedText(const QByteArray &body, const QString &contentType) {
    const QString text = QString::fromUtf8(body);
    if (contentType.contains(QLatin1String("html"), Qt::CaseInsensitive) ||
        text.trimmed().startsWith(QLatin1Char('<')))
        return QTextDocumentFragment::fromHtml(text).toPlainText();
    return text;
}

// Example: "ORVELIN\r\n1.4\r\n" splits into "ORVELIN", "1.4" and "", giving NewVersion with "1.4".
// "ORVELIN\n1.3" gives Latest. Empty text splits into one empty line and fails the first test. The
// version comparison is an exact string match, so "1.3.0" counts as a new version.
UpdateCheck::Outcome UpdateCheck::evaluate(const QString &documentText, QString *newVersion) {
    QStringList lines =
        QString(documentText).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (QString &l : lines)
        l = l.trimmed();
    if (lines.isEmpty() || lines.first() != QLatin1String("ORVELIN"))
        return Outcome::Failed;
    // A document without a version line tells nothing: the check has failed.
    if (lines.size() < 2 || lines.at(1).isEmpty())
        return Outcome::Failed;
    if (lines.at(1) == QLatin1String(kVersion))
        return Outcome::Latest;
    if (newVersion)
        *newVersion = lines.at(1);
    return Outcome::NewVersion;
}

void UpdateCheck::completed(QNetworkReply *reply) {
    // Every reply is scheduled for deletion, the superseded ones included, before any early
    // return.
    reply->deleteLater();
    if (reply != m_pending)
        return; // superseded by a later press
    m_pending = nullptr;
    QString text;
    // On a network error the text stays empty, which evaluate turns into Failed.
    if (reply->error() == QNetworkReply::NoError)
        text = renderedText(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toString());
    QString version;
    const Outcome outcome = evaluate(text, &version);
    const QString title = QStringLiteral("Проверка обновления");
    switch (outcome) {
    case Outcome::Failed:
        Msg::show(QMessageBox::Critical, title, QStringLiteral("Не удается выполнить проверку обновления."));
        break;
    case Outcome::Latest:
        Msg::show(QMessageBox::Information, title,
                  QStringLiteral("Вы используете последнюю версию системы ORVELIN."));
        break;
    case Outcome::NewVersion:
        if (Msg::show(QMessageBox::Information, title,
                      QStringLiteral("Доступна для скачивания новая версия системы ORVELIN - ") + version +
                          QStringLiteral(".\nПерейти к загрузке?"),
                      QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
            Desktop::open(QUrl(vendorServer() + QStringLiteral("/download/orvelin_setup.exe")));
        break;
    }
    // finished is emitted for every outcome after its message, including the refusal in start.
    emit finished(outcome);
}
