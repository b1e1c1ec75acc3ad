/*
 * Sends message boxes, text prompts and URL opening through one point that a live Recorder
 * replaces: while one exists, each call is logged in its lists and answered from its queued
 * answers instead of a dialog. The recorder constructed last is the current one.
 */
#include "Msg.h"

#include <QApplication>
#include <QDesktopServices>
#include <QInputDialog>

namespace {
Msg::Recorder *g_recorder = nullptr;
}

Msg::Recorder::Recorder() {
    g_recorder = this;
}
Msg::Recorder::~Recorder() {
    // An older recorder destroyed later leaves the newer one in place; destroying the current one
    // clears it even if an older one still lives.
    if (g_recorder == this)
        g_recorder = nullptr;
}
Msg::Recorder *Msg::recorder() {
    return g_recorder;
}

Msg::Button Msg::show(QMessageBox::Icon icon, const QString &title, const QString &text, Buttons buttons,
                      Button defaultButton) {
    if (g_recorder) {
        g_recorder->shown << Shown{icon, title, text};
        // Answers come from the queue, else the default button, else Ok, else Yes: an unanswered
        // confirmDelete offers Yes|No with no default and so gets Yes.
        if (!g_recorder->answers.isEmpty())
            return g_recorder->answers.takeFirst();
        if (defaultButton != QMessageBox::NoButton)
            return defaultButton;
        for (Button b : {QMessageBox::Ok, QMessageBox::Yes})
            if (buttons.testFlag(b))
                return b;
        return QMessageBox::NoButton;
    }
    QMessageBox box(icon, title, text, buttons, QApplication::activeWindow());
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // exec returns the standard button that was clicked.
    return static_cast<Button>(box.exec());
}

void Msg::error(const QString &text, const QString &title) {
    show(QMessageBox::Critical, title, text);
}
void Msg::warning(const QString &text, const QString &title) {
    show(QMessageBox::Warning, title, text);
}
void Msg::info(const QString &text, const QString &title) {
    show(QMessageBox::Information, title, text);
}

bool Msg::confirmDelete(const QString &text) {
    return show(QMessageBox::Question, QStringLiteral("Подтверждение удаления"), text,
                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void Msg::plain(const QString &text) {
    show(QMessageBox::NoIcon, QApplication::applicationName(), text);
}

void Msg::databaseError(const QString &text) {
    show(QMessageBox::Critical, QStringLiteral("Ошибка базы данных"), text);
}

// `value` is both the starting text and the result; it stays unchanged on cancel, and a recorder
// with no text answers left counts as cancel.
bool Msg::askText(const QString &title, const QString &label, QString *value) {
    if (g_recorder) {
        g_recorder->shown << Shown{QMessageBox::Question, title, label};
        if (g_recorder->textAnswers.isEmpty())
            return false;
        *value = g_recorder->textAnswers.takeFirst();
        return true;
    }
    bool ok = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), title, label, QLineEdit::Normal, *value, &ok);
    if (ok)
        *value = text;
    return ok;
}

bool Desktop::open(const QUrl &url) {
    // The URL is logged, and openFails makes the call report failure.
    if (auto *r = Msg::recorder()) {
        r->opened << url;
        return !r->openFails;
    }
    return QDesktopServices::openUrl(url);
}
