/*
 * Lets the user pick a single employee for a caller. open passes the scope with no post condition,
 * sets an optional caption and loads the tree. fillItems lists names without check boxes.
 * SelectBtnClick runs from the button or a double click. It looks the chosen name up again,
 * replies with the name and ID when the reply kind is one it knows, and closes in every case where
 * something is selected.
 */
#include "TSelectWorkerForm.h"

#include "OrgCommon.h"
#include "PeopleData.h"
#include "core/TGenMDIForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

TSelectWorkerForm::TSelectWorkerForm(TGenMDIForm *main)
    : PeoplePicker(main, QStringLiteral("Выбор сотрудника")) {
    setWindowTitle(QStringLiteral("Выбор сотрудника"));
    SelectBtn = new QPushButton(QStringLiteral("Выбрать"), this);
    SelectBtn->setObjectName(QStringLiteral("SelectBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttonRow()->addWidget(SelectBtn);
    buttonRow()->addWidget(CancelBtn);
    connect(SelectBtn, &QPushButton::clicked, this, &TSelectWorkerForm::SelectBtnClick);
    // A double click acts exactly like "Выбрать", on the current item.
    connect(UserList, &QListWidget::itemDoubleClicked, this, [this] { SelectBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { closeWindow(); });
}

TSelectWorkerForm *TSelectWorkerForm::open(TGenMDIForm *main, int callerNumber, int replyKind,
                                           const QString &scope, const QString &caption,
                                           const QString &family) {
    return main->openChild<TSelectWorkerForm>(main->MakeWindowName(family), 9, [&](TSelectWorkerForm *f) {
        f->setInputs(callerNumber, replyKind, scope, QString());
        if (!caption.isEmpty())
            f->setWindowTitle(caption);
        f->loadTree();
    });
}

// The rows are replaced by plain text items; nothing is checkable here.
void TSelectWorkerForm::fillItems(const QStringList &names) {
    UserList->clear();
    UserList->addItems(names);
}

void TSelectWorkerForm::showCount() {
    // Counts the rows listed now, which depends on the filters.
    StatusBar->setText(Org::countText(QStringLiteral("Количество сотрудников в списке"), UserList->count()));
}

void TSelectWorkerForm::SelectBtnClick() {
    QListWidgetItem *item = UserList->currentItem();
    // With no selected current item, the form stays open and sends nothing.
    if (!item || !item->isSelected())
        return;
    const QString name = item->text();
    // Found again by name, as the list shows names only; a name that no
    // longer matches anybody gives no reply.
    const int id = PeopleData::userIdByName(name);
    // Only the kinds whose callers read a name and an ID; another kind must
    // not write over the caller's other slots.
    const int kind = replyKind();
    // For example, kind 9 writes the name into slot 9 and the ID into slot 10.
    const bool known = kind == 6 || kind == 9 || kind == 11 || kind == 41;
    if (id != 0 && known) {
        replyToCaller(replyKind(), name);
        replyToCaller(replyKind() + 1, QString::number(id));
    }
    // The form closes even when no reply was sent.
    closeWindow();
}
