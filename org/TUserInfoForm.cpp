/*
 * Shows one user's full name, department and post in read-only fields, with a button that closes
 * the window. open creates the child window and passes the user ID to load, which fills the fields
 * from PeopleData::userInfo.
 */
#include "TUserInfoForm.h"

#include "OrgCommon.h"
#include "PeopleData.h"
#include "core/TGenMDIForm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("Информация о пользователе");

QLineEdit *readOnlyField(QWidget *owner, const QString &name) {
    auto *e = new QLineEdit(owner);
    e->setObjectName(name);
    // Read-only rather than disabled, so the text can still be selected and copied.
    e->setReadOnly(true);
    return e;
}
} // namespace

TUserInfoForm::TUserInfoForm(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(kTitle);
    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, kTitle);
    auto *form = new QFormLayout;
    UserName = readOnlyField(this, QStringLiteral("UserName"));
    DepartmentName = readOnlyField(this, QStringLiteral("DepartmentName"));
    PostName = readOnlyField(this, QStringLiteral("PostName"));
    form->addRow(QStringLiteral("ФИО пользователя:"), UserName);
    form->addRow(QStringLiteral("Подразделение:"), DepartmentName);
    form->addRow(QStringLiteral("Должность:"), PostName);
    layout->addLayout(form);
    layout->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addWidget(CloseBtn);
    layout->addLayout(buttons);
    connect(CloseBtn, &QPushButton::clicked, this, [this] { closeWindow(); });
    resize(460, 200);
}

TUserInfoForm *TUserInfoForm::open(TGenMDIForm *main, int userId) {
    return main->openChild<TUserInfoForm>(main->MakeWindowName(QStringLiteral("UserInfoForm")), 8,
                                          [userId](TUserInfoForm *f) { f->load(userId); });
}

void TUserInfoForm::load(int userId) {
    const PeopleData::UserInfo u = PeopleData::userInfo(userId);
    UserName->setText(u.name);
    DepartmentName->setText(u.department);
    PostName->setText(u.post);
    // Long values show their beginning rather than their end.
    UserName->setCursorPosition(0);
    DepartmentName->setCursorPosition(0);
    PostName->setCursorPosition(0);
    // The user's name is added to the title only when the user was found.
    setWindowTitle(u.found ? kTitle + QStringLiteral(": ") + u.name : kTitle);
    CloseBtn->setFocus();
}
