/*
 * Holds the elements of one scheme in m_rows, shows them in Grid, and lets the user add, reorder,
 * rename and delete them. m_rows is the source of truth: each change edits it, then fillGrid
 * redraws the whole grid, so the place column is always renumbered from list order. An element
 * with ID 0 has not been written yet. Stored elements that get deleted wait in TO_DELETE until the
 * grid is written. Rename dialogs and template editors are separate windows that answer through
 * ReadReplies, either with a row number or in the refresh slot.
 */
#include "TPlanEditForm.h"

#include "core/ListParts.h"
#include "missions/TMissionEditForm.h"

#include "TDocumentWayEditorForm.h"
#include "TElementNameForm.h"
#include "TMemberForm.h"
#include "TRegistratorNameForm.h"
#include "TemplateData.h"

#include "core/Db.h"
#include "core/Msg.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "org/OrgCommon.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kFamily = QStringLiteral("PlanEditForm");
const QString kRenameFamily = QStringLiteral("ElementNameForm");
const QString kReady = QStringLiteral("Готов");
const QString kNotReady = QStringLiteral("Не готов");
// Not-ready rows are drawn in this red.
const QColor kNotReadyColor(232, 0, 0);
} // namespace

TPlanEditForm::TPlanEditForm(TGenMDIForm *main, int planId, const QString &title)
    : TChildForm(main), m_planId(planId), m_title(title) {
    setWindowTitle(QStringLiteral("Формирование схемы процесса: ") + title);

    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, QStringLiteral("Формирование схемы процесса"));
    auto *label = new QLabel(QStringLiteral("Элементы схемы процесса:"), this);
    layout->addWidget(label);

    auto *body = new QHBoxLayout;
    Grid = new QTableWidget(0, 5, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("№ п/п"),
                                     QStringLiteral("Наименование"), QStringLiteral("Состояние"),
                                     QStringLiteral("Тип")});
    // The ID and type columns are hidden, but they still hold those values beside each row's
    // visible cells.
    Grid->setColumnHidden(IdColumn, true);
    Grid->setColumnHidden(TypeColumn, true);
    Grid->setColumnWidth(PlaceColumn, 60);
    Grid->setColumnWidth(TitleColumn, 150);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->horizontalHeader()->setSectionResizeMode(TitleColumn, QHeaderView::Stretch);
    Grid->verticalHeader()->hide();
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    label->setBuddy(Grid);
    body->addWidget(Grid, 1);

    auto *buttons = new QVBoxLayout;
    AddElementBtn = new QToolButton(this);
    AddElementBtn->setObjectName(QStringLiteral("AddElementBtn"));
    AddElementBtn->setText(QStringLiteral("Добавить элемент"));
    AddElementBtn->setPopupMode(QToolButton::InstantPopup);
    AddElementBtn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    AddElementMenu = new QMenu(AddElementBtn);
    AddElementMenu->setObjectName(QStringLiteral("AddElementMenu"));
    // Adds one menu action per type code from kFirstType to kLastType, each calling
    // AddElementClick with its code.
    for (int type = PlanData::kFirstType; type <= PlanData::kLastType; ++type) {
        QAction *a = AddElementMenu->addAction(PlanData::typeName(type));
        a->setData(type);
        connect(a, &QAction::triggered, this, [this, type] { AddElementClick(type); });
    }
    AddElementBtn->setMenu(AddElementMenu);
    buttons->addWidget(AddElementBtn);
    auto button = [this, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    EditBtn = button("EditBtn", QStringLiteral("Редактировать"));
    RenameBtn = button("RenameBtn", QStringLiteral("Переименовать"));
    DeleteBtn = button("DeleteBtn", QStringLiteral("Удалить"));
    UpBtn = button("UpBtn", QStringLiteral("Вверх"));
    DownBtn = button("DownBtn", QStringLiteral("Вниз"));
    buttons->addStretch();
    body->addLayout(buttons);
    layout->addLayout(body, 1);
    layout->addLayout(Org::actionRow(this, SaveBtn, "SaveBtn", QStringLiteral("Сохранить"), CancelBtn));
    StatusBar = addStatusBar(layout, this);
    StatusBar->setText(QStringLiteral("<b>") + title.toHtmlEscaped() + QStringLiteral("</b>"));

    GridMenu = new QMenu(this);
    GridMenu->setObjectName(QStringLiteral("GridMenu"));
    QAction *edit = GridMenu->addAction(QStringLiteral("Редактировать"), this, &TPlanEditForm::EditBtnClick);
    QFont bold = edit->font();
    bold.setBold(true);
    edit->setFont(bold);
    GridMenu->setDefaultAction(edit);
    GridMenu->addAction(QStringLiteral("Переименовать"), this, &TPlanEditForm::RenameBtnClick);
    GridMenu->addAction(QStringLiteral("Удалить"), this, &TPlanEditForm::DeleteBtnClick);

    connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The menu opens only over a cell, so an empty area of the grid shows none.
        if (Grid->itemAt(pos))
            GridMenu->popup(Grid->viewport()->mapToGlobal(pos));
    });
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] { EditBtnClick(); });
    connect(EditBtn, &QPushButton::clicked, this, &TPlanEditForm::EditBtnClick);
    connect(RenameBtn, &QPushButton::clicked, this, &TPlanEditForm::RenameBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TPlanEditForm::DeleteBtnClick);
    connect(UpBtn, &QPushButton::clicked, this, &TPlanEditForm::UpBtnClick);
    connect(DownBtn, &QPushButton::clicked, this, &TPlanEditForm::DownBtnClick);
    connect(SaveBtn, &QPushButton::clicked, this, &TPlanEditForm::SaveBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);

    resize(620, 420);
}

TPlanEditForm *TPlanEditForm::open(TGenMDIForm *main, int planId, const QString &title) {
    return main->openChild<TPlanEditForm>(
        main->MakeWindowName(kFamily), 19, [](TPlanEditForm *f) { f->reloadGrid(); }, planId, title);
}

QStringList TPlanEditForm::dependentFamilies() const {
    return {kRenameFamily, QStringLiteral("PlanMissionEditForm"), QStringLiteral("DocumentWayEditorForm"),
            QStringLiteral("MemberForm"), QStringLiteral("RegistratorNameForm")};
}

int TPlanEditForm::selectedRow() const {
    const QList<QTableWidgetItem *> items = Grid->selectedItems();
    return items.isEmpty() ? -1 : items.first()->row();
}

void TPlanEditForm::selectRow(int row) {
    if (row < 0 || row >= Grid->rowCount())
        return;
    Grid->setCurrentCell(row, TitleColumn);
    Grid->selectRow(row);
}

void TPlanEditForm::fillGrid() {
    Grid->setRowCount(int(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i) {
        const PlanData::Element &e = m_rows.at(i);
        // An element whose ID is not above zero shows an empty ID cell. The place column is the
        // 1-based list position, so the third row reads 3 however it got there.
        const QStringList cells = {e.id > 0 ? QString::number(e.id) : QString(), QString::number(i + 1),
                                   e.title, e.ready ? kReady : kNotReady, QString::number(e.type)};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            if (c == PlaceColumn || c == StateColumn)
                item->setTextAlignment(Qt::AlignCenter);
            // Every cell of a not-ready row is drawn red, not just the state cell.
            if (!e.ready)
                item->setForeground(kNotReadyColor);
            Grid->setItem(i, c, item);
        }
    }
}

void TPlanEditForm::reloadGrid() {
    // The selection is kept by index and clamped. With row 4 selected and 3 elements reloaded it
    // becomes min(4, 2) = 2. With no elements it becomes -1, which selectRow ignores.
    const int keep = selectedRow();
    m_rows = PlanData::elements(m_planId);
    // The reloaded rows reflect the database, so pending deletions no longer apply.
    TO_DELETE.clear();
    fillGrid();
    selectRow(keep >= 0 ? std::min(keep, int(m_rows.size()) - 1) : -1);
}

void TPlanEditForm::writeGrid() {
    // m_rows is replaced by what PlanData::writeGrid returns. AddElementClick reads the new
    // element's ID from it straight after.
    m_rows = PlanData::writeGrid(m_planId, TO_DELETE, m_rows);
    TO_DELETE.clear();
}

void TPlanEditForm::closeRenameDialogs() {
    mainForm()->CloseWindowFamily(kRenameFamily);
}

void TPlanEditForm::AddElementClick(int type) {
    if (type < PlanData::kFirstType || type > PlanData::kLastType)
        return;
    // Rename dialogs are closed before the list changes, so no dialog can later answer with a row
    // number that now points to a different element.
    closeRenameDialogs();
    QStringList titles;
    for (const PlanData::Element &e : m_rows) {
        titles << e.title;
        // Every element's title is gathered for defaultTitle to choose the new title against. A
        // single-only type that is already present stops the add with a warning.
        if (e.type == type && PlanData::isSingle(type)) {
            Msg::warning(PlanData::secondElementRefusal(type), QStringLiteral("Сообщение"));
            return;
        }
    }
    PlanData::Element e;
    e.type = type;
    e.title = PlanData::defaultTitle(type, titles);
    // Dispatch to the archive needs no template: it is ready at once.
    e.ready = type == PlanData::Archive;
    m_rows << e;
    const int row = int(m_rows.size()) - 1;
    // An archive element is written at once, together with the grid, inside one transaction and
    // marked ready by its new ID. The grid is then reloaded from the database.
    if (type == PlanData::Archive) {
        Transaction t;
        writeGrid();
        PlanData::markReady(m_rows.at(row).id);
        t.commit();
        fillGrid();
        selectRow(row);
        reloadGrid();
        return;
    }
    fillGrid();
    selectRow(row);
}

void TPlanEditForm::RenameBtnClick() {
    const int row = selectedRow();
    if (row < 0)
        return;
    // The row is sent 1-based, so row 0 goes out as 1. ReadReplies subtracts one again.
    TElementNameForm::open(mainForm(), windowNumber(), row + 1, m_rows.at(row).title);
}

void TPlanEditForm::moveRow(int delta) {
    closeRenameDialogs();
    const int row = selectedRow();
    const int to = row + delta;
    // Moves past either end do nothing: Up on row 0 gives to = -1, and Down on the last row gives
    // to = size.
    if (row < 0 || to < 0 || to >= m_rows.size())
        return;
    m_rows.swapItemsAt(row, to);
    fillGrid();
    selectRow(to);
}

void TPlanEditForm::UpBtnClick() {
    moveRow(-1);
}

void TPlanEditForm::DownBtnClick() {
    moveRow(1);
}

void TPlanEditForm::DeleteBtnClick() {
    closeRenameDialogs();
    const int row = selectedRow();
    if (row < 0)
        return;
    if (!Msg::confirmDelete(QStringLiteral("Вы действительно хотите удалить элемент из схемы?")))
        return;
    // Only stored elements need deleting in the database. An unsaved one simply leaves the list.
    if (m_rows.at(row).id > 0)
        TO_DELETE << m_rows.at(row).id;
    m_rows.removeAt(row);
    fillGrid();
    // The selection stays at the same index or moves to the new last row. For example, deleting
    // row 3 of 4 selects min(3, 2) = 2.
    selectRow(std::min(row, int(m_rows.size()) - 1));
}

void TPlanEditForm::EditBtnClick() {
    int row = selectedRow();
    if (row < 0)
        return;
    // After writing and reloading, the same index is reselected and read back, because the reload
    // may leave fewer rows.
    if (m_rows.at(row).id == 0) {
        // The template editor needs the element's ID: the grid is written first.
        writeGrid();
        reloadGrid();
        selectRow(row);
        row = selectedRow();
        if (row < 0)
            return;
    }
    openTemplateEditor(m_rows.at(row));
}

void TPlanEditForm::openTemplateEditor(const PlanData::Element &e) {
    TemplateData::EditorCall call;
    call.mode = TemplateData::Mode::Template;
    call.id = e.id;
    call.type = e.type;
    call.caller = windowNumber();
    call.replyKind = TemplateData::kPlanRefreshKind;
    call.caption = QStringLiteral("Схема процесса: ") + e.title;
    call.statusText = QStringLiteral("<b>") + e.title.toHtmlEscaped() + QStringLiteral("</b>");
    // The element type picks the editor. Registration, route, member and mission editors each
    // receive the element's ID. Archive has no settings, and unknown types do nothing.
    switch (e.type) {
    case PlanData::Registration:
        TRegistratorNameForm::open(mainForm(), QStringLiteral("RegistratorNameForm"), call);
        break;
    case PlanData::Consider:
    case PlanData::Agree:
        TDocumentWayEditorForm::open(mainForm(), QStringLiteral("DocumentWayEditorForm"), call);
        break;
    case PlanData::Signature:
    case PlanData::Examination:
        TMemberForm::open(mainForm(), QStringLiteral("MemberForm"), call);
        break;
    case PlanData::Archive:
        Msg::info(QStringLiteral("Отправка документа в архив не предусматривает специальные настройки."));
        break;
    case PlanData::Mission:
    case PlanData::Execution:
        TMissionEditForm::openBlank(mainForm(), e.id, e.type, e.title, windowNumber());
        break;
    default:
        break;
    }
}

void TPlanEditForm::SaveBtnClick() {
    const QString refusal = PlanData::saveRefusal(m_rows);
    // A non-empty refusal from saveRefusal blocks saving and keeps the window open.
    if (!refusal.isEmpty()) {
        Msg::warning(refusal, QStringLiteral("Сообщение"));
        return;
    }
    PlanData::save(m_planId, TO_DELETE, m_rows, session().StatusId.toInt());
    TO_DELETE.clear();
    closeWindow();
}

void TPlanEditForm::ReadReplies() {
    const QString title = takeReply(TElementNameForm::kTitleSlot);
    const QString row = takeReply(TElementNameForm::kRowSlot);
    if (!title.isEmpty() && !row.isEmpty()) {
        // The row came 1-based from the rename dialog. An index outside m_rows is ignored.
        const int i = row.toInt() - 1;
        if (i >= 0 && i < m_rows.size()) {
            // Both m_rows and the visible cell are updated, so no full redraw is needed.
            m_rows[i].title = title;
            if (QTableWidgetItem *item = Grid->item(i, TitleColumn))
                item->setText(title);
        }
    }
    // Any non-empty text in kRefreshSlot reloads the grid from the database.
    if (!takeReply(kRefreshSlot).isEmpty())
        reloadGrid();
}
