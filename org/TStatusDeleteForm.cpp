/*
 * Resolves a status that users still hold before that status is deleted. The dialog shows the
 * title and the holder count taken when it opened. It offers two options: give the holders one of
 * the other statuses listed, or remove them. ExecuteBtnClick runs the chosen action through
 * StatusData and asks the owning manager to reload its list, then closes. m_owner is a QPointer,
 * so a manager closed in the meantime is simply skipped.
 */
#include "TStatusDeleteForm.h"

#include "OrgCommon.h"
#include "StatusData.h"
#include "TStatusManagerForm.h"

#include "core/Msg.h"
#include "core/TGenMDIForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Family used to build this dialog's window name.
const QString kFamily = QStringLiteral("StatusDeleteForm");
}

TStatusDeleteForm::TStatusDeleteForm(TGenMDIForm *main, TStatusManagerForm *owner, const QString &title,
                                     const QList<int> &userIds, const QStringList &otherStatuses)
    : TChildForm(main), m_owner(owner), m_title(title), m_users(userIds) {
    setWindowTitle(QStringLiteral("Удаление статуса: ") + title);

    auto *layout = new QVBoxLayout(this);
    auto *warning = new QLabel(
        QStringLiteral("Внимание!   Удаляемый статус полномочий закреплен за пользователями системы."), this);
    warning->setObjectName(QStringLiteral("WarningLabel"));
    warning->setWordWrap(true);
    layout->addWidget(warning);
    auto *hint = new QLabel(
        QStringLiteral(
            "Чтобы удалить статус, необходимо сначала осуществить одно из ниже приведенных действий."),
        this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto *facts = new QFormLayout;
    StatusTitle = new QLabel(title, this);
    StatusTitle->setObjectName(QStringLiteral("StatusTitle"));
    // Plain text, so a title holding markup characters shows as typed.
    StatusTitle->setTextFormat(Qt::PlainText);
    // The count as of opening; ExecuteBtnClick does not use it.
    UserCount = new QLabel(QString::number(userIds.size()), this);
    UserCount->setObjectName(QStringLiteral("UserCount"));
    facts->addRow(QStringLiteral("Статус полномочий:"), StatusTitle);
    facts->addRow(QStringLiteral("Количество пользователей:"), UserCount);
    layout->addLayout(facts);

    auto *group = new QGroupBox(QStringLiteral(" Выберите действие "), this);
    auto *options = new QVBoxLayout(group);
    AssignOption = new QRadioButton(QStringLiteral("Присвоить пользователям следующий статус:"), group);
    AssignOption->setObjectName(QStringLiteral("AssignOption"));
    StatusBox = new QComboBox(group);
    StatusBox->setObjectName(QStringLiteral("StatusBox"));
    StatusBox->setAccessibleName(AssignOption->text());
    StatusBox->addItems(otherStatuses);
    // No target is preselected, so choosing "Присвоить" still needs an explicit pick from the box.
    StatusBox->setCurrentIndex(-1);
    DeleteOption = new QRadioButton(QStringLiteral("Удалить пользователей из системы"), group);
    DeleteOption->setObjectName(QStringLiteral("DeleteOption"));
    options->addWidget(AssignOption);
    options->addWidget(StatusBox);
    options->addWidget(DeleteOption);
    layout->addWidget(group);
    layout->addStretch();

    // actionRow creates ExecuteBtn and CancelBtn, which the connects below rely on.
    layout->addLayout(Org::actionRow(this, ExecuteBtn, "ExecuteBtn", QStringLiteral("Выполнить"), CancelBtn));

    // Connected after filling: the first item added would select the option.
    connect(StatusBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1, from a cleared box, leaves the options alone.
        if (index >= 0)
            AssignOption->setChecked(true);
    });
    // Choosing the assign option moves the focus to the box, where the target must be picked.
    connect(AssignOption, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            StatusBox->setFocus();
    });
    connect(ExecuteBtn, &QPushButton::clicked, this, &TStatusDeleteForm::ExecuteBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);

    ExecuteBtn->setFocus();
    resize(460, 0);
}

TStatusDeleteForm *TStatusDeleteForm::open(TGenMDIForm *main, TStatusManagerForm *owner, const QString &title,
                                           const QList<int> &userIds, const QStringList &otherStatuses) {
    // All set-up happens in the constructor, so the callback has nothing left to do.
    return main->openChild<TStatusDeleteForm>(
        main->MakeWindowName(kFamily), 2, [](TStatusDeleteForm *) {}, owner, title, userIds, otherStatuses);
}

void TStatusDeleteForm::ReadReplies() {
    ExecuteBtn->setFocus();
}

void TStatusDeleteForm::ExecuteBtnClick() {
    StatusData::Outcome done;
    // The holders are those stored when the deletion is written, not those
    // the dialog counted when it opened.
    if (AssignOption->isChecked()) {
        // Assign without a target does nothing, and the dialog stays open.
        if (StatusBox->currentIndex() < 0)
            return;
        done = StatusData::reassignHoldersAndHide(m_title, StatusBox->currentText());
        // The target has vanished since the list was built. The dialog stays open so the user can
        // pick another one.
        if (done == StatusData::Outcome::TargetGone) {
            Msg::warning(QStringLiteral("Указанный статус не найден в списке существующих."));
            return;
        }
    } else if (DeleteOption->isChecked()) {
        done = StatusData::hideHoldersAndStatus(m_title);
    } else {
        // With neither option chosen, nothing happens.
        return;
    }
    // m_owner is null if the manager window has been closed; the deletion has been written either
    // way.
    if (m_owner)
        m_owner->reloadList();
    closeWindow();
}
