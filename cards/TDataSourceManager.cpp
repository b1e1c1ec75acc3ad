/*
 * An MDI child window listing the visible reference lists by name, with buttons to create one,
 * edit its values, rename it or delete it. open either reuses the single window or creates it,
 * applies rights and loads the list. Creating and renaming happen in separate name forms that call
 * reloadList back. Values are edited in TDataStringsEditForm. The service list kResolutions is
 * refused for rename and delete.
 */
#include "TDataSourceManager.h"

#include "DataSourceData.h"
#include "NameList.h"
#include "TDataSourceNameForm.h"
#include "TDataStringsEditForm.h"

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
// kName finds the one open instance, and kRight is the rights key. They share the same text but
// are used separately.
const QString kName = QStringLiteral("DataSourceManager");
const QString kRight = QStringLiteral("DataSourceManager");
constexpr int kIcon = 11;
} // namespace

TDataSourceManager::TDataSourceManager(TGenMDIForm *main) : TChildForm(main) {
    const QString caption = QStringLiteral("Справочники значений");
    setWindowTitle(caption);

    auto *layout = new QVBoxLayout(this);
    Org::addCaptionBar(layout, this, caption);
    const Org::ManagerBody m = Org::addManagerBody(
        layout, this, QStringLiteral("В системе существуют следующие справочники:"), "DataSourceList");
    DataSourceList = m.list;
    NewBtn = m.newBtn;
    EditBtn = m.editBtn;
    RenameBtn = m.renameBtn;
    DeleteBtn = m.deleteBtn;
    CloseBtn = m.closeBtn;
    StatusBar = m.statusBar;

    Org::setHint(NewBtn, QStringLiteral("Создание справочника"),
                 QStringLiteral("Формирование списка вариационных текстовых значений, закрепляемых за "
                                "определенным наименованием справочника."));
    Org::setHint(EditBtn, QStringLiteral("Редактирование справочника"),
                 QStringLiteral("Внесение изменений в список справочника."));
    Org::setHint(RenameBtn, QStringLiteral("Переименование справочника"),
                 QStringLiteral("Смена названия справочника значений."));
    Org::setHint(
        DeleteBtn, QStringLiteral("Удаление справочника"),
        QStringLiteral("Удаленный справочник значений перестанет быть доступным при формировании "
                       "новых элементов, но останется в существующих элементах, где он установлен."));

    connect(NewBtn, &QPushButton::clicked, this, &TDataSourceManager::NewBtnClick);
    connect(EditBtn, &QPushButton::clicked, this, &TDataSourceManager::EditBtnClick);
    connect(RenameBtn, &QPushButton::clicked, this, &TDataSourceManager::RenameBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TDataSourceManager::DeleteBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);
    // A double-click goes through EditBtnClick, so it obeys the same enabled check as the button.
    connect(DataSourceList, &QListWidget::itemDoubleClicked, this, [this] { EditBtnClick(); });

    resize(520, 360);
}

TDataSourceManager *TDataSourceManager::open(TGenMDIForm *main) {
    // An already open window is returned as it is, without reloading its rights or its list.
    if (auto *w = Org::existing<TDataSourceManager>(main, kName))
        return w;
    return main->openChild<TDataSourceManager>(kName, kIcon, [](TDataSourceManager *f) {
        // Rights are applied first, so the button states are set before the list appears.
        f->applyRights();
        f->reloadList();
    });
}

QStringList TDataSourceManager::dependentFamilies() const {
    // These are the window families of the name form and the values form that this manager opens.
    return {QStringLiteral("DataSourceNameForm"), QStringLiteral("DataStringsEditForm")};
}

void TDataSourceManager::applyRights() {
    // Rights are reloaded from the session on every call. NewBtn is not gated by any right here.
    session().LoadRights();
    EditBtn->setEnabled(session().canWrite(kRight));
    RenameBtn->setEnabled(session().canWrite(kRight));
    DeleteBtn->setEnabled(session().canDelete(kRight));
}

void TDataSourceManager::reloadList() {
    // The selection is remembered by name because fill clears the list. A name that is still
    // listed is selected again; one that has gone leaves nothing selected.
    const QString keep = selectedName();
    StatusBar->setText(QStringLiteral("Загрузка списка справочников..."));
    NameList::fill(DataSourceList, DataSourceData::visibleNames());
    if (!keep.isEmpty())
        selectName(keep);
    // The count replaces the loading text.
    showCount();
}

void TDataSourceManager::showCount() {
    StatusBar->setText(Org::countText(QStringLiteral("Всего справочников"), DataSourceList->count()));
}

QString TDataSourceManager::selectedName() const {
    return NameList::selected(DataSourceList);
}

bool TDataSourceManager::selectName(const QString &name) {
    return NameList::select(DataSourceList, name);
}

TDataStringsEditForm *TDataSourceManager::openValues(const QString &name) {
    // Selecting first checks that the name is listed and shows it as the current row. An unlisted
    // name returns nullptr without touching the database.
    if (!selectName(name))
        return nullptr;
    const int id = DataSourceData::idByName(name);
    if (id == 0) {
        // Renamed or deleted meanwhile from another workplace.
        reloadList();
        return nullptr;
    }
    // This returns whatever the values form's open yields for the found ID.
    return TDataStringsEditForm::open(mainForm(), id, name);
}

void TDataSourceManager::NewBtnClick() {
    TDataSourceNameForm::openCreate(mainForm(), this);
}

void TDataSourceManager::EditBtnClick() {
    // A double-click arrives here even when the button is disabled, so the button's state stands
    // in for the rights check.
    if (!EditBtn->isEnabled())
        return;
    const QString name = selectedName();
    if (!name.isEmpty())
        openValues(name);
}

void TDataSourceManager::RenameBtnClick() {
    if (!RenameBtn->isEnabled())
        return;
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    // Renaming the service list would leave the resolution dialog without
    // its list, exactly as deleting it would.
    if (name == DataSourceData::kResolutions) {
        Msg::warning(QStringLiteral("Данный справочник является служебным и не подлежит переименованию."),
                     QStringLiteral("Уведомление"));
        return;
    }
    TDataSourceNameForm::openRename(mainForm(), this, name);
}

void TDataSourceManager::DeleteBtnClick() {
    if (!DeleteBtn->isEnabled())
        return;
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    if (name == DataSourceData::kResolutions) {
        Msg::warning(QStringLiteral("Данный справочник является служебным и не подлежит удалению."),
                     QStringLiteral("Уведомление"));
        return;
    }
    // Declining the confirmation leaves the list and the database untouched.
    if (!Msg::confirmDelete(QStringLiteral("Внимание! Вы действительно хотите удалить справочник?")))
        return;
    // Already gone elsewhere: it leaves this list all the same.
    DataSourceData::hide(name);
    // Only the selected row leaves the list; the rest is not reloaded.
    NameList::removeSelected(DataSourceList);
    showCount();
}
