/*
 * Lists the visible statuses in a single window that is reused, with create, edit, rename and
 * delete. open returns the existing window, or creates one that applies the user's rights and
 * fills the list. A requester, given by window number, receives the title of each status opened
 * for editing in kRequesterSlot. Deleting a status nobody holds hides it after a confirmation. A
 * status with holders goes to TStatusDeleteForm, along with the other titles, and that dialog
 * calls reloadList when it is done.
 */
#include "TStatusManagerForm.h"

#include "OrgCommon.h"
#include "StatusData.h"
#include "TStatusDeleteForm.h"
#include "TStatusEditForm.h"
#include "TStatusNameForm.h"

#include "core/Msg.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// kName names the single manager window; kRight is the rights keyword that gates the buttons.
const QString kName = QStringLiteral("StatusManagerForm");
const QString kRight = QStringLiteral("StatusManager");
} // namespace

TStatusManagerForm::TStatusManagerForm(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(QStringLiteral("Статусы полномочий"));

    auto *layout = new QVBoxLayout(this);
    const Org::ManagerBody m = Org::addManagerBody(
        layout, this, QStringLiteral("В системе существуют следующие статусы полномочий:"), "StatusList");
    StatusList = m.list;
    NewBtn = m.newBtn;
    EditBtn = m.editBtn;
    RenameBtn = m.renameBtn;
    DeleteBtn = m.deleteBtn;
    CloseBtn = m.closeBtn;
    StatusBar = m.statusBar;

    Org::setHint(NewBtn, QStringLiteral("Создание статуса полномочий"),
                 QStringLiteral("Формирование совокупности прав и полномочий, закрепляемых за "
                                "определенным названием статуса."));
    Org::setHint(EditBtn, QStringLiteral("Редактирование статуса полномочий"),
                 QStringLiteral("Внесение изменений в права и полномочия статуса."));
    Org::setHint(RenameBtn, QStringLiteral("Переименование статуса полномочий"),
                 QStringLiteral("Смена названия статуса."));
    Org::setHint(DeleteBtn, QStringLiteral("Удаление статуса полномочий"),
                 QStringLiteral("Удаление действующего статуса, который назначен пользователям, "
                                "сопровождается диалоговым окном с предлагаемыми вариантами действий "
                                "в таком случае."));

    connect(NewBtn, &QPushButton::clicked, this, &TStatusManagerForm::NewBtnClick);
    connect(EditBtn, &QPushButton::clicked, this, &TStatusManagerForm::EditBtnClick);
    connect(RenameBtn, &QPushButton::clicked, this, &TStatusManagerForm::RenameBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TStatusManagerForm::DeleteBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);
    // A double click goes through EditBtnClick, which checks itself whether editing is allowed.
    connect(StatusList, &QListWidget::itemDoubleClicked, this, [this] { EditBtnClick(); });

    resize(520, 360);
}

TStatusManagerForm *TStatusManagerForm::open(TGenMDIForm *main) {
    // A reused window keeps its rights and list as they were; neither is refreshed here.
    if (auto *w = Org::existing<TStatusManagerForm>(main, kName))
        return w;
    return main->openChild<TStatusManagerForm>(kName, 2, [](TStatusManagerForm *f) {
        f->applyRights();
        f->reloadList();
    });
}

TStatusManagerForm *TStatusManagerForm::openForRequester(TGenMDIForm *main, int requesterNumber,
                                                         const QString &status) {
    TStatusManagerForm *f = open(main);
    if (!f)
        return nullptr;
    // An empty status leaves the current selection as it is.
    if (!status.isEmpty())
        f->selectTitle(status);
    f->setRequester(requesterNumber);
    return f;
}

// Window families of the dialogs this manager opens.
QStringList TStatusManagerForm::dependentFamilies() const {
    return {QStringLiteral("StatusNameForm"), QStringLiteral("StatusEditForm"),
            QStringLiteral("StatusDeleteForm")};
}

// Rights are reloaded first, so the buttons reflect the current grants. New is never disabled
// here.
void TStatusManagerForm::applyRights() {
    session().LoadRights();
    EditBtn->setEnabled(session().canWrite(kRight));
    RenameBtn->setEnabled(session().canWrite(kRight));
    DeleteBtn->setEnabled(session().canDelete(kRight));
}

void TStatusManagerForm::reloadList() {
    // Selection is kept by title; a title that no longer exists leaves nothing selected.
    const QString keep = selectedTitle();
    StatusList->clear();
    StatusList->addItems(StatusData::visibleTitles());
    if (!keep.isEmpty())
        selectTitle(keep);
    showCount();
}

void TStatusManagerForm::showCount() {
    StatusBar->setText(Org::countText(QStringLiteral("Всего статусов"), StatusList->count()));
}

QString TStatusManagerForm::selectedTitle() const {
    const QList<QListWidgetItem *> items = StatusList->selectedItems();
    // Only the first selected item counts; with none, the result is empty.
    return items.isEmpty() ? QString() : items.first()->text();
}

// Selects and scrolls to the first item with that exact title.
bool TStatusManagerForm::selectTitle(const QString &title) {
    for (int i = 0; i < StatusList->count(); ++i) {
        QListWidgetItem *item = StatusList->item(i);
        if (item->text() == title) {
            StatusList->setCurrentItem(item);
            item->setSelected(true);
            StatusList->scrollToItem(item);
            return true;
        }
    }
    return false;
}

// If no open window has that number, the requester is not tracked and replies go to the number as
// given. If several match, the last one wins.
void TStatusManagerForm::setRequester(int windowNumber) {
    m_requester = windowNumber;
    m_requesterWindow = nullptr;
    m_requesterTracked = false;
    for (TChildForm *w : mainForm()->childWindows())
        if (w->windowNumber() == windowNumber) {
            m_requesterWindow = w;
            m_requesterTracked = true;
        }
}

void TStatusManagerForm::notifyRequester(const QString &title) {
    if (m_requester == 0)
        return;
    // The tracked window has closed: the requester is dropped, so no later edit replies to it.
    if (m_requesterTracked &&
        (!m_requesterWindow || !mainForm()->childWindows().contains(m_requesterWindow.data()))) {
        m_requester = 0;
        m_requesterTracked = false;
        return;
    }
    mainForm()->setReply(m_requester, kRequesterSlot, title);
}

void TStatusManagerForm::NewBtnClick() {
    TStatusNameForm::openCreate(mainForm(), this);
}

void TStatusManagerForm::EditBtnClick() {
    // Needed because a double click reaches this method even when the button is disabled.
    if (!EditBtn->isEnabled())
        return;
    const QString title = selectedTitle();
    if (title.isEmpty())
        return;
    // 0 means no stored status has this title any more.
    const int id = StatusData::idByTitle(title);
    if (id == 0) {
        // Deleted meanwhile from another workplace.
        reloadList();
        return;
    }
    TStatusEditForm::open(mainForm(), id, title);
    // The requester learns the title only after the editor has been opened.
    notifyRequester(title);
}

void TStatusManagerForm::RenameBtnClick() {
    if (!RenameBtn->isEnabled())
        return;
    const QString title = selectedTitle();
    if (!title.isEmpty())
        TStatusNameForm::openRename(mainForm(), this, title);
}

void TStatusManagerForm::DeleteBtnClick() {
    if (!DeleteBtn->isEnabled())
        return;
    const QString title = selectedTitle();
    if (title.isEmpty())
        return;
    const QList<int> users = StatusData::holders(title);
    if (users.isEmpty()) {
        if (!Msg::confirmDelete(
                QStringLiteral("Внимание! Вы действительно хотите удалить статус полномочий?")))
            return;
        // Someone may have been given the status since the question.
        if (StatusData::hideIfFree(title) == StatusData::Outcome::HasHolders) {
            DeleteBtnClick();
            return;
        }
        const QList<QListWidgetItem *> items = StatusList->selectedItems();
        if (!items.isEmpty())
            delete StatusList->takeItem(StatusList->row(items.first()));
        showCount();
        return;
    }
    QStringList others;
    // Other targets are taken from the list as shown, minus the status being deleted.
    for (int i = 0; i < StatusList->count(); ++i)
        if (StatusList->item(i)->text() != title)
            others << StatusList->item(i)->text();
    TStatusDeleteForm::open(mainForm(), this, title, users, others);
}
