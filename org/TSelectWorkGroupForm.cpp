/*
 * Lets the user pick a set of people from the picker's list with check boxes and sends them back
 * to the calling window. open passes the caller's inputs to the base picker, seeds m_members from
 * the caller's list, then loads the tree. fillItems rebuilds the rows for a set of names and
 * checks each name already in m_members. UserListItemChange edits m_members and copies the state
 * to rows of the same name. ReadyBtnClick joins the members, replies to the caller and closes.
 */
#include "TSelectWorkGroupForm.h"

#include "OrgCommon.h"
#include "core/TGenMDIForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

TSelectWorkGroupForm::TSelectWorkGroupForm(TGenMDIForm *main)
    : PeoplePicker(main, QStringLiteral("Рабочая группа")) {
    setWindowTitle(QStringLiteral("Рабочая группа"));
    ReadyBtn = new QPushButton(QStringLiteral("Готово"), this);
    ReadyBtn->setObjectName(QStringLiteral("ReadyBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttonRow()->addWidget(ReadyBtn);
    buttonRow()->addWidget(CancelBtn);
    // itemChanged also fires for check-state changes, which is how every box click reaches
    // m_members.
    connect(UserList, &QListWidget::itemChanged, this, &TSelectWorkGroupForm::UserListItemChange);
    connect(ReadyBtn, &QPushButton::clicked, this, &TSelectWorkGroupForm::ReadyBtnClick);
    // Cancel closes without any reply, so the caller's slots keep their old values.
    connect(CancelBtn, &QPushButton::clicked, this, [this] { closeWindow(); });
}

// Kinds 33, 36 and 50 have their own wording; any other kind falls back to the work-group heading.
QString TSelectWorkGroupForm::headingFor(int replyKind) {
    switch (replyKind) {
    case 33:
        return QStringLiteral("Участники звена");
    case 36:
        return QStringLiteral("Участники");
    case 50:
        return QStringLiteral("Пользователи");
    default:
        return QStringLiteral("Рабочая группа");
    }
}

QString TSelectWorkGroupForm::countLabelFor(int replyKind) {
    switch (replyKind) {
    case 33:
        return QStringLiteral("Количество участников звена");
    case 36:
        return QStringLiteral("Количество участников");
    case 50:
        return QStringLiteral("Количество пользователей");
    default:
        return QStringLiteral("Количество сотрудников в рабочей группе");
    }
}

TSelectWorkGroupForm *TSelectWorkGroupForm::open(TGenMDIForm *main, int callerNumber, int replyKind,
                                                 const QString &scope, const QString &postCondition,
                                                 const QStringList &members, const QString &caption,
                                                 const QString &family, int column, int row) {
    return main->openChild<TSelectWorkGroupForm>(
        main->MakeWindowName(family), 10, [&](TSelectWorkGroupForm *f) {
            f->setInputs(callerNumber, replyKind, scope, postCondition);
            // Empty names and repeats are dropped. For example, {"A", "", "A", "B"} gives
            // m_members {"A", "B"}.
            for (const QString &m : members)
                if (!m.isEmpty() && !f->m_members.contains(m))
                    f->m_members << m;
            f->m_column = column;
            f->m_row = row;
            f->CaptionBar->setText(headingFor(replyKind));
            // An empty caption falls back to the heading for the reply kind.
            f->setWindowTitle(caption.isEmpty() ? headingFor(replyKind) : caption);
            // Members are set before loadTree, so the first filling of the list already shows
            // their boxes checked.
            f->loadTree();
        });
}

void TSelectWorkGroupForm::fillItems(const QStringList &names) {
    // Building the list is no change of the members.
    const QSignalBlocker block(UserList);
    UserList->clear();
    for (const QString &n : names) {
        auto *item = new QListWidgetItem(n);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A name listed twice is checked in both rows, because membership goes by name.
        item->setCheckState(m_members.contains(n) ? Qt::Checked : Qt::Unchecked);
        UserList->addItem(item);
    }
}

void TSelectWorkGroupForm::UserListItemChange(QListWidgetItem *item) {
    if (!item)
        return;
    const QString name = item->text();
    const bool checked = item->checkState() == Qt::Checked;
    // The contains guard keeps a name once; unchecking removes every copy of it.
    if (checked && !m_members.contains(name))
        m_members << name;
    else if (!checked)
        m_members.removeAll(name);
    // Members are names: another entry of the same name follows suit.
    const QSignalBlocker block(UserList);
    // The blocker stops these setCheckState calls from re-entering this slot for each mirrored
    // row.
    for (int i = 0; i < UserList->count(); ++i) {
        QListWidgetItem *other = UserList->item(i);
        if (other != item && other->text() == name)
            other->setCheckState(item->checkState());
    }
    showCount();
}

void TSelectWorkGroupForm::showCount() {
    // Counts m_members, not the listed rows, so members hidden by the filters are still counted.
    StatusBar->setText(Org::countText(countLabelFor(replyKind()), int(m_members.size())));
}

void TSelectWorkGroupForm::ReadyBtnClick() {
    // For example, members {"A", "B"} give "A\nB"; no members give an empty string.
    QString text = m_members.join(QLatin1Char('\n'));
    // Only kind 50 turns an emptied list into "_empty_"; other kinds send the empty string.
    if (text.isEmpty() && replyKind() == kReportKind)
        text = QStringLiteral("_empty_");
    replyToCaller(replyKind(), text);
    // For kind 33, slots 34 and 35 receive the column and row given to open, after the members are
    // written.
    if (replyKind() == kRouteCellKind) {
        replyToCaller(34, QString::number(m_column));
        replyToCaller(35, QString::number(m_row));
    }
    closeWindow();
}
