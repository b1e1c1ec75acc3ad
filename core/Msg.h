#pragma once
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QUrl>

// Every message box and every hand-over to the desktop (opening a file or an
// address) goes through here, so tests can see what a user would have seen and
// answer in advance.
namespace Msg {
using Button = QMessageBox::StandardButton;
using Buttons = QMessageBox::StandardButtons;

struct Shown {
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

Button show(QMessageBox::Icon icon, const QString &title, const QString &text,
            Buttons buttons = QMessageBox::Ok, Button defaultButton = QMessageBox::NoButton);

// The usual kinds.
void error(const QString &text, const QString &title = QStringLiteral("Ошибка"));
void warning(const QString &text, const QString &title = QStringLiteral("Ошибка"));
void info(const QString &text, const QString &title = QStringLiteral("Сообщение"));
bool confirmDelete(const QString &text);
// A plain box without an icon (the client library's connection error).
void plain(const QString &text);
// The standard box for a database error that escaped a handler.
void databaseError(const QString &text);
// Asks for one line of text, proposing *value; false when cancelled.
bool askText(const QString &title, const QString &label, QString *value);

// Records every box instead of showing it, for as long as it lives.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;
    // Answer for the next box that asks; without one the default button (or Ok/Yes) is taken.
    void answerNext(Button b) { answers << b; }
    QList<Shown> shown;
    QList<QUrl> opened;
    // The desktop refuses to open what it is given (no application for it).
    bool openFails = false;
    QList<Button> answers;
    // Answers for the next askText calls in order; none left means cancelled.
    QStringList textAnswers;
};
Recorder *recorder();
} // namespace Msg

namespace Desktop {
// Opens a file or address with the desktop's default application; false
// when the desktop could not.
bool open(const QUrl &url);
} // namespace Desktop
