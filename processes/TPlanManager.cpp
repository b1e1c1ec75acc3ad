/*
 * Lists the titles of all visible schemes, sorted with Collate, and sends each button's action to
 * the scheme it concerns. New and Rename open a name dialog, Edit opens the scheme editor using
 * the ID found for the title, and Delete hides the scheme. Schemes are identified by title
 * throughout, so the selection is saved and restored by title when the list reloads. Rights are
 * loaded when the window first opens and decide which buttons are enabled.
 */
#include "TPlanManager.h"

#include "PlanData.h"
#include "TPlanEditForm.h"
#include "TPlanNameForm.h"

#include "core/Collate.h"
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
const QString kName = QStringLiteral("PlanManager");
const QString kRight = QStringLiteral("PlanManager");
} // namespace

TPlanManager::TPlanManager(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(QStringLiteral("Схемы процессов"));

    auto *layout = new QVBoxLayout(this);
    const Org::ManagerBody m = Org::addManagerBody(
        layout, this, QStringLiteral("В системе существуют следующие схемы процессов:"), "PlanList");
    PlanList = m.list;
    NewBtn = m.newBtn;
    EditBtn = m.editBtn;
    RenameBtn = m.renameBtn;
    DeleteBtn = m.deleteBtn;
    CloseBtn = m.closeBtn;
    StatusBar = m.statusBar;

    NewBtn->setToolTip(
        QStringLiteral("Формирование именованной схемы процесса с последующей настройкой каждого "
                       "элемента в отдельности."));
    EditBtn->setToolTip(QStringLiteral("Внесение изменений в схему процесса, настройка элементов. Изменения "
                                       "проявляются при запуске новых процессов по данной схеме, но не "
                                       "сказываются на существующих процессах."));
    RenameBtn->setToolTip(QStringLiteral("Смена названия схемы процесса."));
    DeleteBtn->setToolTip(
        QStringLiteral("Удаляемая схема процесса перестанет быть доступной при запуске новых "
                       "процессов, но это никак не отразится на существующих процессах."));

    connect(NewBtn, &QPushButton::clicked, this, &TPlanManager::NewBtnClick);
    connect(EditBtn, &QPushButton::clicked, this, &TPlanManager::EditBtnClick);
    connect(RenameBtn, &QPushButton::clicked, this, &TPlanManager::RenameBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TPlanManager::DeleteBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);
    connect(PlanList, &QListWidget::itemDoubleClicked, this, [this] { EditBtnClick(); });

    resize(520, 360);
}

TPlanManager *TPlanManager::open(TGenMDIForm *main) {
    // An already open manager is returned as it is, without reloading its list or rights.
    if (auto *w = Org::existing<TPlanManager>(main, kName))
        return w;
    return main->openChild<TPlanManager>(kName, 19, [](TPlanManager *f) {
        f->applyRights();
        f->reloadList();
    });
}

QStringList TPlanManager::dependentFamilies() const {
    return {QStringLiteral("PlanNameForm"), QStringLiteral("PlanEditForm")};
}

void TPlanManager::applyRights() {
    // Rights are reloaded before they are checked. Write rights govern Edit and Rename, delete
    // rights govern Delete, and New is never disabled here.
    session().LoadRights();
    EditBtn->setEnabled(session().canWrite(kRight));
    RenameBtn->setEnabled(session().canWrite(kRight));
    DeleteBtn->setEnabled(session().canDelete(kRight));
}

void TPlanManager::reloadList() {
    const QString keep = selectedTitle();
    StatusBar->setText(QStringLiteral("Загрузка списка схем процессов..."));
    QStringList titles = PlanData::visibleTitles();
    // Reselecting by title rather than by index keeps the same scheme selected even when sorting
    // moves it.
    Collate::sort(titles);
    PlanList->clear();
    PlanList->addItems(titles);
    if (!keep.isEmpty())
        selectTitle(keep);
    // The loading text shown above is replaced by the count once the list is filled.
    showCount();
}

void TPlanManager::showCount() {
    StatusBar->setText(Org::countText(QStringLiteral("Всего схем процессов в системе"), PlanList->count()));
}

QString TPlanManager::selectedTitle() const {
    const QList<QListWidgetItem *> items = PlanList->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

bool TPlanManager::selectTitle(const QString &title) {
    // A linear search: the first item with exactly this title is made current, selected and
    // scrolled to. The result tells TPlanNameForm whether its new scheme is in the list.
    for (int i = 0; i < PlanList->count(); ++i) {
        QListWidgetItem *item = PlanList->item(i);
        if (item->text() == title) {
            PlanList->setCurrentItem(item);
            item->setSelected(true);
            PlanList->scrollToItem(item);
            return true;
        }
    }
    return false;
}

void TPlanManager::NewBtnClick() {
    TPlanNameForm::openCreate(mainForm(), this);
}

void TPlanManager::RenameBtnClick() {
    if (!RenameBtn->isEnabled())
        return;
    const QString title = selectedTitle();
    // Rename opens only for a selected scheme and passes its current title.
    if (!title.isEmpty())
        TPlanNameForm::openRename(mainForm(), this, title);
}

void TPlanManager::EditBtnClick() {
    // Each handler checks its button's state itself, because a double-click and TPlanNameForm call
    // EditBtnClick directly and would otherwise get past a disabled button.
    if (!EditBtn->isEnabled())
        return;
    const QString title = selectedTitle();
    if (title.isEmpty())
        return;
    const int id = PlanData::idByTitle(title);
    if (id == 0) {
        // Deleted or renamed meanwhile at another workplace.
        reloadList();
        return;
    }
    TPlanEditForm::open(mainForm(), id, title);
}

void TPlanManager::DeleteBtnClick() {
    if (!DeleteBtn->isEnabled())
        return;
    const QString title = selectedTitle();
    if (title.isEmpty())
        return;
    if (!Msg::confirmDelete(QStringLiteral("Вы действительно хотите удалить схему процесса")))
        return;
    // The scheme is hidden by title. Its item is then removed from the list directly instead of
    // reloading, and the count is refreshed.
    PlanData::hide(title);
    const QList<QListWidgetItem *> items = PlanList->selectedItems();
    if (!items.isEmpty())
        delete PlanList->takeItem(PlanList->row(items.first()));
    showCount();
}
