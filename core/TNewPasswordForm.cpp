/*
 * A modal dialog that asks for a replacement password twice. ask builds it on the stack, runs it
 * and hands back the first box's text only when OK closed it, so a cancel or a closed window gives
 * the caller nothing. OKBtnClick keeps the dialog open with a message when the entry is empty,
 * when the two entries differ, or when it equals the password passed in.
 */
#include "TNewPasswordForm.h"

#include "Msg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TNewPasswordForm::TNewPasswordForm(QWidget *parent, const QString &oldPassword)
    : QDialog(parent), m_old(oldPassword) {
    setObjectName(QStringLiteral("TNewPasswordForm"));
    setWindowTitle(QStringLiteral("Новый пароль"));
    auto *frame = new QVBoxLayout(this);
    auto *note = new QLabel(QStringLiteral("Пароль задан администратором. Придумайте свой пароль."), this);
    note->setWordWrap(true);
    frame->addWidget(note);
    auto *form = new QFormLayout;
    frame->addLayout(form);
    // Builds one masked entry box with its buddy label in the form; the 255-character limit is the
    // same as the login window's password box.
    auto box = [this, form](const QString &name, const QString &label) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(255);
        auto *l = new QLabel(label, this);
        l->setBuddy(e);
        form->addRow(l, e);
        return e;
    };
    NewPassword = box(QStringLiteral("NewPassword"), QStringLiteral("Новый пароль"));
    ConfirmPassword = box(QStringLiteral("ConfirmPassword"), QStringLiteral("Ещё раз"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    frame->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &TNewPasswordForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TNewPasswordForm::OKBtnClick() {
    const QString p = NewPassword->text();
    if (p.isEmpty()) {
        Msg::error(QStringLiteral("Введите новый пароль."));
        return;
    }
    // Compared exactly and only after the empty check, so an empty second box also counts as a
    // mismatch; only the second box is cleared, and the first entry stays for the retry.
    if (p != ConfirmPassword->text()) {
        Msg::error(QStringLiteral("Пароли не совпадают. Введите новый пароль ещё раз."));
        ConfirmPassword->clear();
        return;
    }
    // m_old is the password passed in by the caller; typing it again is refused.
    if (p == m_old) {
        Msg::error(QStringLiteral("Новый пароль должен отличаться от пароля, заданного администратором."));
        return;
    }
    accept();
}

std::optional<QString> TNewPasswordForm::ask(QWidget *parent, const QString &oldPassword) {
    TNewPasswordForm f(parent, oldPassword);
    // Cancel, Escape and closing the window all end in a rejected dialog, and each gives nullopt.
    if (f.exec() != QDialog::Accepted)
        return std::nullopt;
    // The text is copied into the result before f is destroyed on return.
    return f.NewPassword->text();
}
