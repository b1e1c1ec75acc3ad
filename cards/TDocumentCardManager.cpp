/*
 * Lists the visible document cards and opens, from the selected one, the name, designer and
 * options forms. The constructor builds the list and buttons through the Org helpers and wires
 * each click to its handler, while open() either returns the window already open or creates one
 * and then applies rights and fills the list. Each list row carries its card's ID under
 * Qt::UserRole, and most actions start from that ID. Editing and options first re-read the card
 * through liveSelected, so a card hidden at another workplace reloads the list instead of opening.
 * Deletion hides the card through CardData and removes only its row, without reloading.
 */
#include "TDocumentCardManager.h"

#include "CardData.h"
#include "TDocCardNameForm.h"
#include "TDocumentCardEditor.h"
#include "TDocumentCardParamForm.h"

#include "core/Msg.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "org/OrgCommon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// kName is the window name open() looks up, so a second call finds the first window; kRight is the
// rights key applyRights checks.
const QString kName = QStringLiteral("DocumentCardManager");
const QString kRight = QStringLiteral("DocCardManager");
} // namespace

TDocumentCardManager::TDocumentCardManager(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(QStringLiteral("Карточки документов"));
    auto *layout = new QVBoxLayout(this);
    Org::addCaptionBar(layout, this, QStringLiteral("Карточки документов"));
    // The only extra button requested here is "Параметры", so it is m.extra[0] below.
    const Org::ManagerBody m = Org::addManagerBody(
        layout, this, QStringLiteral("В системе существуют следующие карточки документов:"),
        "DocumentCardList", {{"ParamsBtn", QStringLiteral("Параметры")}});
    DocumentCardList = m.list;
    NewBtn = m.newBtn;
    EditBtn = m.editBtn;
    RenameBtn = m.renameBtn;
    DeleteBtn = m.deleteBtn;
    ParamsBtn = m.extra[0];
    CloseBtn = m.closeBtn;
    StatusBar = m.statusBar;

    Org::setHint(
        NewBtn, QStringLiteral("Создание карточки документа"),
        QStringLiteral("Формирование именованной шаблонной карточки для определенного вида документа "
                       "с необходимыми полями и параметрами."));
    Org::setHint(EditBtn, QStringLiteral("Редактирование карточки документа"),
                 QStringLiteral("Внесение изменений в карточку документа. Изменения проявляются при "
                                "проектировании новых документов по данной карточке, но не сказываются на "
                                "существующих документах."));
    Org::setHint(RenameBtn, QStringLiteral("Переименование карточки документа"),
                 QStringLiteral("Смена названия карточки документа."));
    Org::setHint(DeleteBtn, QStringLiteral("Удаление карточки документа"),
                 QStringLiteral("Удаляемая карточка документа перестанет быть доступной при проектировании "
                                "новых документов, но это никак не отразится на существующих документах."));
    Org::setHint(
        ParamsBtn, QStringLiteral("Параметры карточки документа"),
        QStringLiteral("Внесение изменений в параметры карточки документа. Изменения проявляются при "
                       "проектировании новых документов по данной карточке, но не сказываются на "
                       "существующих документах."));

    connect(NewBtn, &QPushButton::clicked, this, &TDocumentCardManager::NewBtnClick);
    connect(EditBtn, &QPushButton::clicked, this, &TDocumentCardManager::EditBtnClick);
    connect(RenameBtn, &QPushButton::clicked, this, &TDocumentCardManager::RenameBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TDocumentCardManager::DeleteBtnClick);
    connect(ParamsBtn, &QPushButton::clicked, this, &TDocumentCardManager::ParamsBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);
    // A double-click goes through EditBtnClick, so it obeys the same enabled check as the button.
    connect(DocumentCardList, &QListWidget::itemDoubleClicked, this, [this] { EditBtnClick(); });
    resize(520, 380);
}

// When a window named kName exists it is returned as it is, with neither rights nor list
// refreshed; only a newly made window runs the callback that applies rights and loads the list.
TDocumentCardManager *TDocumentCardManager::open(TGenMDIForm *main) {
    if (auto *w = Org::existing<TDocumentCardManager>(main, kName))
        return w;
    return main->openChild<TDocumentCardManager>(kName, 14, [](TDocumentCardManager *f) {
        f->applyRights();
        f->reloadList();
    });
}

QStringList TDocumentCardManager::dependentFamilies() const {
    return {QStringLiteral("DocCardNameForm"), QStringLiteral("DocumentCardEditor"),
            QStringLiteral("DocumentCardParamForm")};
}

// Rights are reloaded from the session on each call; NewBtn is not touched, and the write right
// alone governs edit, options and rename, while delete has its own right.
void TDocumentCardManager::applyRights() {
    session().LoadRights();
    EditBtn->setEnabled(session().canWrite(kRight));
    ParamsBtn->setEnabled(session().canWrite(kRight));
    RenameBtn->setEnabled(session().canWrite(kRight));
    DeleteBtn->setEnabled(session().canDelete(kRight));
}

// The selected ID is taken before the list is cleared, so after refilling the same card is
// selected again if it is still visible; otherwise nothing is selected.
void TDocumentCardManager::reloadList() {
    StatusBar->setText(QStringLiteral("Загрузка списка карточек документов..."));
    const int keep = selectedId();
    DocumentCardList->clear();
    // Each item carries its card's ID: the buttons act on that card, not on
    // whatever row happens to bear its name.
    for (const CardData::Card &c : CardData::visibleCards()) {
        auto *item = new QListWidgetItem(c.name, DocumentCardList);
        item->setData(Qt::UserRole, c.id);
    }
    // Zero means no row was selected, so there is nothing to restore.
    if (keep != 0)
        selectId(keep);
    showCount();
}

void TDocumentCardManager::showCount() {
    StatusBar->setText(
        Org::countText(QStringLiteral("Всего карточек документов"), DocumentCardList->count()));
}

QString TDocumentCardManager::selectedName() const {
    const QList<QListWidgetItem *> items = DocumentCardList->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

int TDocumentCardManager::selectedId() const {
    const QList<QListWidgetItem *> items = DocumentCardList->selectedItems();
    return items.isEmpty() ? 0 : items.first()->data(Qt::UserRole).toInt();
}

// Only the first matching row becomes current, selected and scrolled to; when none matches the
// selection is left as it was and false is returned.
bool TDocumentCardManager::selectItem(const std::function<bool(const QListWidgetItem *)> &match) {
    for (int i = 0; i < DocumentCardList->count(); ++i) {
        QListWidgetItem *item = DocumentCardList->item(i);
        if (match(item)) {
            DocumentCardList->setCurrentItem(item);
            item->setSelected(true);
            DocumentCardList->scrollToItem(item);
            return true;
        }
    }
    return false;
}

// With two cards of the same name the upper row wins; selectId has no such ambiguity.
bool TDocumentCardManager::selectName(const QString &name) {
    return selectItem([&](const QListWidgetItem *item) { return item->text() == name; });
}

bool TDocumentCardManager::selectId(int id) {
    return selectItem([&](const QListWidgetItem *item) { return item->data(Qt::UserRole).toInt() == id; });
}

void TDocumentCardManager::selectAndEdit(const QString &name) {
    if (selectName(name))
        EditBtnClick();
}

void TDocumentCardManager::selectAndEdit(int id) {
    if (selectId(id))
        EditBtnClick();
}

// The name is read again by ID, so a card renamed elsewhere opens under its stored name; an empty
// name means the card is no longer visible.
CardData::Card TDocumentCardManager::liveSelected() {
    const int id = selectedId();
    if (id == 0)
        return {};
    const QString name = CardData::visibleName(id);
    if (name.isEmpty()) {
        // Deleted meanwhile at another workplace.
        reloadList();
        // Callers check the returned card's ID against 0 and do nothing in that case.
        return {};
    }
    return {id, name};
}

void TDocumentCardManager::NewBtnClick() {
    TDocCardNameForm::openCreate(mainForm(), this);
}

void TDocumentCardManager::EditBtnClick() {
    // Each handler checks its button itself because it is also called directly, by double-click
    // and selectAndEdit, where a disabled button would not stop it.
    if (!EditBtn->isEnabled())
        return;
    if (const CardData::Card c = liveSelected(); c.id != 0)
        TDocumentCardEditor::open(mainForm(), c.id, c.name);
}

void TDocumentCardManager::RenameBtnClick() {
    if (!RenameBtn->isEnabled())
        return;
    // Rename takes the name shown in the list rather than re-reading it, and does not go through
    // liveSelected.
    if (const int id = selectedId())
        TDocCardNameForm::openRename(mainForm(), this, id, selectedName());
}

void TDocumentCardManager::DeleteBtnClick() {
    if (!DeleteBtn->isEnabled())
        return;
    const int id = selectedId();
    if (id == 0)
        return;
    if (!Msg::confirmDelete(QStringLiteral("Внимание! Вы действительно хотите удалить карточку документа?")))
        return;
    // The card is hidden through CardData and only its row is removed, then freed after takeItem;
    // the list is not reloaded, so other changes made meanwhile appear only on the next reload.
    CardData::hide(id);
    const QList<QListWidgetItem *> items = DocumentCardList->selectedItems();
    if (!items.isEmpty())
        delete DocumentCardList->takeItem(DocumentCardList->row(items.first()));
    showCount();
}

void TDocumentCardManager::ParamsBtnClick() {
    if (!ParamsBtn->isEnabled())
        return;
    if (const CardData::Card c = liveSelected(); c.id != 0)
        TDocumentCardParamForm::open(mainForm(), c.id, c.name);
}
