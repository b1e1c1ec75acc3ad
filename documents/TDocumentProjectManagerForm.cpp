/*
 * Lists the document projects that ProjectData::projects returns for the session user, in a table
 * whose hidden first column keeps each document ID. Buttons, a context menu and double-clicks all
 * act on the selected row through selectedId: they open the editor or the rename dialog, or cancel
 * the project after confirmation, while New goes to the card chooser. reloadList refills the whole
 * table and puts the selection back on the same ID. open calls it both for a new window and when
 * the one window is already open, and other windows reach it by name after they change a project.
 */
#include "TDocumentProjectManagerForm.h"

#include "DocumentWindows.h"
#include "ProjectData.h"
#include "TDocumentNameForm.h"
#include "core/ListParts.h"
#include "core/ListTime.h"
#include "core/Msg.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "org/OrgCommon.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kName = QStringLiteral("DocumentProjectManagerForm");
constexpr int kIcon = 16; // document projects
const QString kDash = QStringLiteral("—");

// Cells are selectable and enabled but carry no edit flag, and their text is centred vertically
// whatever horizontal alignment is asked.
QTableWidgetItem *cell(const QString &text, Qt::Alignment align) {
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setTextAlignment(align | Qt::AlignVCenter);
    return item;
}
} // namespace

TDocumentProjectManagerForm::TDocumentProjectManagerForm(TGenMDIForm *main) : TChildForm(main) {
    const QString caption = QStringLiteral("Проектирование документов");
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, caption);
    auto *label = new QLabel(QStringLiteral("В системе существуют следующие проекты документов:"), this);
    layout->addWidget(label);

    auto *body = new QHBoxLayout;
    Grid = new QTableWidget(0, ColumnCount, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Наименование"),
                                     QStringLiteral("Тип документа"), QStringLiteral("Создан"),
                                     QStringLiteral("Запущен")});
    Grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { color: #808080; background-color: #F0F0F0; }"));
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(20);
    // Hidden, but it holds the document ID that selectedId reads from the selected row.
    Grid->setColumnHidden(IdColumn, true);
    // The name takes whatever width the fixed-width columns leave.
    Grid->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    Grid->setColumnWidth(CardColumn, 160);
    Grid->setColumnWidth(CreatedColumn, 110);
    Grid->setColumnWidth(LaunchedColumn, 110);
    label->setBuddy(Grid);
    body->addWidget(Grid, 1);

    auto *buttons = new QVBoxLayout;
    // Each button is named, added to the right-hand column in call order and returned, so the
    // order of the calls below is the order on screen; the stretch after Delete pushes Close to
    // the bottom.
    auto button = [this, buttons](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    NewBtn = button("NewBtn", QStringLiteral("Создать"));
    EditBtn = button("EditBtn", QStringLiteral("Редактировать"));
    RenameBtn = button("RenameBtn", QStringLiteral("Переименовать"));
    DeleteBtn = button("DeleteBtn", QStringLiteral("Удалить"));
    buttons->addStretch();
    CloseBtn = button("CloseBtn", QStringLiteral("Закрыть"));
    body->addLayout(buttons);
    layout->addLayout(body, 1);
    StatusBar = addStatusBar(layout, this);

    Org::setHint(
        NewBtn, QStringLiteral("Создание документа"),
        QStringLiteral("Создание проекта документа по шаблонной карточке. Доступ к использованию той "
                       "или иной карточки документа определяется в соответствии с наделенными "
                       "полномочиями."));
    Org::setHint(EditBtn, QStringLiteral("Редактирование документа"),
                 QStringLiteral("Внесение изменений в проект документа."));
    Org::setHint(RenameBtn, QStringLiteral("Переименование документа"),
                 QStringLiteral("Смена наименования проекта документа."));
    Org::setHint(DeleteBtn, QStringLiteral("Удаление документа"),
                 QStringLiteral("Удаление проекта документа."));

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    QAction *edit = PopupMenu->addAction(QStringLiteral("Редактировать"), this,
                                         &TDocumentProjectManagerForm::EditBtnClick);
    // Editing is the default action, the same one a double-click runs.
    PopupMenu->setDefaultAction(edit);
    PopupMenu->addAction(QStringLiteral("Переименовать"), this, &TDocumentProjectManagerForm::RenameBtnClick);
    PopupMenu->addSeparator();
    PopupMenu->addAction(QStringLiteral("Удалить"), this, &TDocumentProjectManagerForm::DeleteBtnClick);

    connect(NewBtn, &QPushButton::clicked, this, &TDocumentProjectManagerForm::NewBtnClick);
    connect(EditBtn, &QPushButton::clicked, this, &TDocumentProjectManagerForm::EditBtnClick);
    connect(RenameBtn, &QPushButton::clicked, this, &TDocumentProjectManagerForm::RenameBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TDocumentProjectManagerForm::DeleteBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);
    connect(Grid, &QTableWidget::cellDoubleClicked, this, &TDocumentProjectManagerForm::EditBtnClick);
    connect(Grid, &QWidget::customContextMenuRequested, this, &TDocumentProjectManagerForm::showMenu);
    resize(720, 420);
}

TDocumentProjectManagerForm *TDocumentProjectManagerForm::open(TGenMDIForm *main) {
    // A second press shows the list as it is now.
    if (auto *w = Org::existing<TDocumentProjectManagerForm>(main, kName)) {
        w->reloadList();
        return w;
    }
    // Otherwise a new window is opened under kName and filled once by the init callback.
    return main->openChild<TDocumentProjectManagerForm>(
        kName, kIcon, [](TDocumentProjectManagerForm *f) { f->reloadList(); });
}

QStringList TDocumentProjectManagerForm::dependentFamilies() const {
    // The name dialog's family here matches kFamily in TDocumentNameForm.cpp.
    return {QStringLiteral("SelectDocumentCardForm"), QStringLiteral("DocumentEdit"),
            QStringLiteral("DocumentNameForm")};
}

void TDocumentProjectManagerForm::reloadList() {
    StatusBar->setText(QStringLiteral("Загрузка списка проектов документов..."));
    // The ID is kept rather than the row, because rows can move or vanish when the list is read
    // again. A project no longer present leaves nothing selected.
    const int keep = selectedId();
    const QList<ProjectData::Project> rows = ProjectData::projects(session().UserId);
    // Setting 0 first empties the table before it is sized for the new rows. An empty result
    // leaves 0 rows and a count of 0 in the status bar.
    Grid->setRowCount(0);
    Grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const ProjectData::Project &p = rows[r];
        Grid->setItem(r, IdColumn, cell(QString::number(p.id), Qt::AlignLeft));
        Grid->setItem(r, NameColumn, cell(p.name, Qt::AlignLeft));
        Grid->setItem(r, CardColumn, cell(p.cardName, Qt::AlignCenter));
        // Missing times are shown as kDash.
        Grid->setItem(r, CreatedColumn, cell(listTime(p.created, kDash), Qt::AlignCenter));
        Grid->setItem(r, LaunchedColumn, cell(listTime(p.launched, kDash), Qt::AlignCenter));
        if (p.id == keep)
            Grid->selectRow(r);
    }
    StatusBar->setText(
        Org::countText(QStringLiteral("Всего доступных проектов документов"), int(rows.size())));
    Grid->setFocus();
}

int TDocumentProjectManagerForm::selectedId() const {
    // With single selection, every selected item lies in one row, so the first item's row is the
    // selected row.
    const QList<QTableWidgetItem *> chosen = Grid->selectedItems();
    if (chosen.isEmpty())
        return 0;
    const QTableWidgetItem *id = Grid->item(chosen.first()->row(), IdColumn);
    // It also returns 0 when the ID cell is missing, and every caller below treats 0 as no
    // selection.
    return id ? id->text().toInt() : 0;
}

void TDocumentProjectManagerForm::showMenu(const QPoint &pos) {
    // rowAt gives -1 below the last row, so right-clicking empty space opens no menu.
    const int row = Grid->rowAt(pos.y());
    if (row < 0)
        return;
    // Selecting first makes the menu actions, which read selectedId, act on the clicked row.
    Grid->selectRow(row);
    PopupMenu->popup(Grid->viewport()->mapToGlobal(pos));
}

void TDocumentProjectManagerForm::NewBtnClick() {
    DocumentWindows::chooseCardForNewDocument(mainForm(), true);
}

void TDocumentProjectManagerForm::EditBtnClick() {
    // This also runs on a double-click, which has selected the row by then; the signal's row and
    // column are not used.
    if (const int id = selectedId())
        mainForm()->OpenDocument(id, false);
}

void TDocumentProjectManagerForm::RenameBtnClick() {
    const int id = selectedId();
    if (!id)
        return;
    // The name is read from the same selected row that gave the ID.
    const int row = Grid->selectedItems().first()->row();
    // The dialog starts with the current name and, on save, calls reloadList here by window name.
    TDocumentNameForm::openRename(mainForm(), id, Grid->item(row, NameColumn)->text());
}

void TDocumentProjectManagerForm::DeleteBtnClick() {
    const int id = selectedId();
    if (!id)
        return;
    if (!Msg::confirmDelete(QStringLiteral("Внимание! Вы действительно хотите удалить проект документа?")))
        return;
    // cancel returns false when the project can no longer be cancelled; the message puts that down
    // to another user having handled it.
    if (!ProjectData::cancel(id))
        Msg::warning(QStringLiteral("Документ уже был обработан другим пользователем."));
    // The table is reloaded in both cases, so it shows the projects as they are now.
    reloadList();
}
