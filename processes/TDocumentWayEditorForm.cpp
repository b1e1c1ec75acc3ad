/*
 * An MDI child edits a route held in m_route as a grid, with steps as rows and sections as
 * columns, each cell holding a set of participants. open creates the form and has load read the
 * route for the call's mode, type and id. Cells are edited through picker windows. In template
 * mode GroupBtnClick opens a post picker and in live mode an employee picker, and their answers
 * come back through numbered slots in ReadReplies, which writes them with fillCell. Each change
 * sets m_changed and rebuilds the whole table from m_route while keeping the selection. OK checks
 * the route, saves it by mode and replies to the caller.
 */
#include "TDocumentWayEditorForm.h"

#include "HtmlCellDelegate.h"
#include "PlanData.h"
#include "core/ListParts.h"
#include "org/TSelectPostWorkGroupForm.h"

#include "core/Msg.h"
#include "core/TGenMDIForm.h"
#include "org/OrgCommon.h"
#include "org/Pickers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Window families of the two pickers this editor opens; dependentFamilies returns them.
const QString kPostPickerFamily = QStringLiteral("WayEditorSelectPostWorkGroupForm");
const QString kUserPickerFamily = QStringLiteral("ProcessSelectWorkGroupForm");
// Names and ids in picker answers come joined by this separator.
const QString kNameSeparator = QStringLiteral("\n");

// Empty pieces are skipped and a non-numeric piece becomes 0 through toInt; "5\n\n7" gives [5, 7].
QList<int> idsOf(const QString &text) {
    QList<int> ids;
    for (const QString &s : text.split(kNameSeparator, Qt::SkipEmptyParts))
        ids << s.toInt();
    return ids;
}
} // namespace

TDocumentWayEditorForm::TDocumentWayEditorForm(TGenMDIForm *main, const TemplateData::EditorCall &call)
    : TChildForm(main), m_call(call) {
    setCaller(call.caller);
    const bool live = call.mode == TemplateData::Mode::Live;
    // The default heading depends on type and mode. A caller's caption replaces only the window
    // title, not the heading.
    if (m_call.heading.isEmpty())
        m_call.heading = TemplateData::headingFor(call.type, call.mode);
    setWindowTitle(call.caption.isEmpty() ? m_call.heading : call.caption);

    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, m_call.heading);
    // The caller's label wins; otherwise the text depends on whether the route is live or a
    // template.
    TitleLabel = new QLabel(!call.label.isEmpty() ? call.label
                            : live ? QStringLiteral("Участники прохождения документа:")
                                   : QStringLiteral("Штатные должности участников прохождения "
                                                    "документа:"),
                            this);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    layout->addWidget(TitleLabel);

    auto *body = new QHBoxLayout;
    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    // Cells hold the text from m_route.markup, which this delegate draws.
    Grid->setItemDelegate(new HtmlCellDelegate(Grid));
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // No in-place editing: every change goes through the pickers, the clear button or the arrows.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    Grid->horizontalHeader()->setDefaultSectionSize(170);
    TitleLabel->setBuddy(Grid);
    body->addWidget(Grid, 1);

    auto *tools = new QVBoxLayout;
    GroupBtn = new QPushButton(QStringLiteral("Редактировать"), this);
    GroupBtn->setObjectName(QStringLiteral("GroupBtn"));
    GroupBtn->setToolTip(QStringLiteral("Выбрать ответственного участника (или несколько уполномоченных "
                                        "участников) звена для совершения операции с документом в момент "
                                        "прохождения по данной ступени."));
    DelObjectBtn = new QPushButton(QStringLiteral("Очистить"), this);
    DelObjectBtn->setObjectName(QStringLiteral("DelObjectBtn"));
    DelObjectBtn->setToolTip(QStringLiteral("Очистить выделенное звено, убрать участников."));
    tools->addWidget(GroupBtn);
    tools->addWidget(DelObjectBtn);
    auto *arrows = new QGridLayout;
    // The glyphs say little, so the hint is also used as the accessible name.
    auto arrow = [this](const char *name, const QString &text, const QString &hint) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        return b;
    };
    MoveUpBtn = arrow("MoveUpBtn", QStringLiteral("▲"),
                      QStringLiteral("Передвинуть выделенное звено вверх по таблице."));
    MoveDownBtn = arrow("MoveDownBtn", QStringLiteral("▼"),
                        QStringLiteral("Передвинуть выделенное звено вниз по таблице."));
    MoveLeftBtn = arrow("MoveLeftBtn", QStringLiteral("◀"),
                        QStringLiteral("Передвинуть выделенное звено влево по таблице."));
    MoveRightBtn = arrow("MoveRightBtn", QStringLiteral("▶"),
                         QStringLiteral("Передвинуть выделенное звено вправо по таблице."));
    // The arrows form a cross in a 3x3 grid, with the middle and the corners left empty.
    arrows->addWidget(MoveUpBtn, 0, 1);
    arrows->addWidget(MoveLeftBtn, 1, 0);
    arrows->addWidget(MoveRightBtn, 1, 2);
    arrows->addWidget(MoveDownBtn, 2, 1);
    tools->addLayout(arrows);
    tools->addStretch();
    body->addLayout(tools);
    layout->addLayout(body, 1);
    layout->addLayout(Org::actionRow(this, OKBtn, "OKBtn", QStringLiteral("Сохранить"), CancelBtn));
    StatusBar = addStatusBar(layout, this);
    StatusBar->setText(call.statusText);

    GridMenu = new QMenu(this);
    GridMenu->setObjectName(QStringLiteral("GridMenu"));
    // The menu actions call the same handlers as the buttons. The bold default matches what a
    // double-click does.
    EditSectionBtn =
        GridMenu->addAction(QStringLiteral("Редактировать"), this, &TDocumentWayEditorForm::GroupBtnClick);
    EditSectionBtn->setObjectName(QStringLiteral("EditSectionBtn"));
    QFont bold = EditSectionBtn->font();
    bold.setBold(true);
    EditSectionBtn->setFont(bold);
    GridMenu->setDefaultAction(EditSectionBtn);
    DeleteSectionBtn =
        GridMenu->addAction(QStringLiteral("Очистить"), this, &TDocumentWayEditorForm::DelObjectBtnClick);
    DeleteSectionBtn->setObjectName(QStringLiteral("DeleteSectionBtn"));

    connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The menu opens only over a cell and only while GroupBtn is enabled.
        if (Grid->itemAt(pos) && GroupBtn->isEnabled())
            GridMenu->popup(Grid->viewport()->mapToGlobal(pos));
    });
    // GroupBtnClick checks GroupBtn itself, so a disabled button also blocks double-click editing.
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] { GroupBtnClick(); });
    connect(GroupBtn, &QPushButton::clicked, this, &TDocumentWayEditorForm::GroupBtnClick);
    connect(DelObjectBtn, &QPushButton::clicked, this, &TDocumentWayEditorForm::DelObjectBtnClick);
    connect(MoveUpBtn, &QPushButton::clicked, this, &TDocumentWayEditorForm::MoveUpBtnClick);
    connect(MoveDownBtn, &QPushButton::clicked, this, &TDocumentWayEditorForm::MoveDownBtnClick);
    connect(MoveLeftBtn, &QPushButton::clicked, this, &TDocumentWayEditorForm::MoveLeftBtnClick);
    connect(MoveRightBtn, &QPushButton::clicked, this, &TDocumentWayEditorForm::MoveRightBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &TDocumentWayEditorForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);

    // Renders m_route as it stands at construction; load renders again once the route is read.
    render();
    resize(720, 440);
}

TDocumentWayEditorForm *TDocumentWayEditorForm::open(TGenMDIForm *main, const QString &family,
                                                     const TemplateData::EditorCall &call) {
    // Consideration and any live route share one icon, a template agreement route has its own.
    const int icon = call.mode == TemplateData::Mode::Template && call.type == PlanData::Agree ? 22 : 20;
    return main->openChild<TDocumentWayEditorForm>(
        main->MakeWindowName(family), icon, [](TDocumentWayEditorForm *f) { f->load(); }, call);
}

QStringList TDocumentWayEditorForm::dependentFamilies() const {
    return {kPostPickerFamily, kUserPickerFamily};
}

void TDocumentWayEditorForm::load() {
    // A freshly loaded route counts as unchanged, and the top-left cell is selected.
    m_route.load(TemplateData::loadRoute(m_call.mode, m_call.type, m_call.id));
    m_changed = false;
    render();
    setCurrentCell(1, 1);
}

void TDocumentWayEditorForm::render() {
    int section = 0;
    int step = 0;
    // The selection is read before clear so it can be restored. It is clamped to the new size:
    // with section 4 selected and the route down to 3 sections, section 3 is selected.
    const bool had = currentCell(section, step);
    Grid->clear();
    // Rows are steps and columns are sections; the grid counts from 0, while m_route and the
    // selection count from 1.
    Grid->setRowCount(m_route.steps());
    Grid->setColumnCount(m_route.sections());
    QStringList steps;
    QStringList sections;
    for (int i = 1; i <= m_route.steps(); ++i)
        steps << QStringLiteral("Шаг %1").arg(i);
    for (int i = 1; i <= m_route.sections(); ++i)
        sections << QStringLiteral("Звено %1").arg(i);
    Grid->setVerticalHeaderLabels(steps);
    Grid->setHorizontalHeaderLabels(sections);
    for (int st = 1; st <= m_route.steps(); ++st)
        for (int se = 1; se <= m_route.sections(); ++se)
            Grid->setItem(st - 1, se - 1, new QTableWidgetItem(m_route.markup(se, st)));
    Grid->resizeRowsToContents();
    // With no previous selection, none is set.
    if (had)
        setCurrentCell(std::min(section, m_route.sections()), std::min(step, m_route.steps()));
}

bool TDocumentWayEditorForm::currentCell(int &section, int &step) const {
    const QModelIndex i = Grid->currentIndex();
    if (!i.isValid())
        return false;
    section = i.column() + 1;
    step = i.row() + 1;
    return true;
}

void TDocumentWayEditorForm::setCurrentCell(int section, int step) {
    // A zero or out-of-range cell is ignored quietly, leaving the current selection as it was.
    if (section >= 1 && step >= 1 && section <= Grid->columnCount() && step <= Grid->rowCount())
        Grid->setCurrentCell(step - 1, section - 1);
}

void TDocumentWayEditorForm::fillCell(int section, int step, const QStringList &names,
                                      const QList<int> &ids) {
    // After the fill, render rebuilds the table and the filled cell is then selected, whatever was
    // selected before.
    m_changed = true;
    m_route.fill(section, step, names, ids);
    render();
    setCurrentCell(section, step);
}

void TDocumentWayEditorForm::GroupBtnClick() {
    int section = 0;
    int step = 0;
    // Double-click and the context menu also come here, so a disabled GroupBtn blocks them too.
    if (!GroupBtn->isEnabled() || !currentCell(section, step))
        return;
    const RouteGrid::Cell &c = m_route.cell(section, step);
    const QString caption = m_call.heading + QStringLiteral(": Редактирование звена");
    // The post picker gets both names and ids and answers into the post slots. The employee picker
    // gets names only. Section and step come back as the answer's column and row.
    if (m_call.mode == TemplateData::Mode::Template)
        TSelectPostWorkGroupForm::open(mainForm(), kPostPickerFamily, windowNumber(), kPostNamesSlot, c.names,
                                       c.ids, caption, QStringLiteral("Должности участников звена"), section,
                                       step);
    else
        Pickers::routeCell(mainForm(), windowNumber(), c.names, m_call.heading, section, step);
}

void TDocumentWayEditorForm::ReadReplies() {
    // The column and row tell that an answer came; its names may be none.
    const QString postColumn = takeReply(kPostColumnSlot);
    // All four post slots are read each time, whether or not an answer came.
    const QString postRow = takeReply(kPostRowSlot);
    const QString postNames = takeReply(kPostNamesSlot);
    const QString postIds = takeReply(kPostIdsSlot);
    // For example, column "2", row "3", names "A\nB" and ids "5\n7" fill section 2, step 3 with A
    // and B and ids 5 and 7.
    if (!postColumn.isEmpty() && !postRow.isEmpty())
        fillCell(postColumn.toInt(), postRow.toInt(), postNames.split(kNameSeparator, Qt::SkipEmptyParts),
                 idsOf(postIds));
    const QString userColumn = takeReply(kUserColumnSlot);
    const QString userRow = takeReply(kUserRowSlot);
    const QString userNames = takeReply(kUserNamesSlot);
    if (!userColumn.isEmpty() && !userRow.isEmpty())
        fillCell(userColumn.toInt(), userRow.toInt(), userNames.split(kNameSeparator, Qt::SkipEmptyParts));
}

void TDocumentWayEditorForm::DelObjectBtnClick() {
    int section = 0;
    int step = 0;
    if (!currentCell(section, step))
        return;
    // A refusal leaves the route and m_changed untouched.
    if (!Msg::confirmDelete(QStringLiteral("Вы действительно хотите удалить звено?")))
        return;
    m_changed = true;
    // render keeps the selection on the cleared cell.
    m_route.clear(section, step);
    render();
}

void TDocumentWayEditorForm::move(int dSection, int dStep) {
    int section = 0;
    int step = 0;
    // m_route.move decides whether the move is possible; false leaves the route, m_changed and the
    // table untouched.
    if (!currentCell(section, step) || !m_route.move(section, step, dSection, dStep))
        return;
    m_changed = true;
    render();
    setCurrentCell(section, step);
}

void TDocumentWayEditorForm::MoveUpBtnClick() {
    // Up is one step back, the row above; left and right change the section.
    move(0, -1);
}

void TDocumentWayEditorForm::MoveDownBtnClick() {
    move(0, 1);
}

void TDocumentWayEditorForm::MoveLeftBtnClick() {
    move(-1, 0);
}

void TDocumentWayEditorForm::MoveRightBtnClick() {
    move(1, 0);
}

void TDocumentWayEditorForm::OKBtnClick() {
    // Only cell section 1, step 1 is checked.
    if (m_route.isEmpty(1, 1)) {
        Msg::warning(QStringLiteral("Должно быть заполнено хотя бы одно звено."));
        return;
    }
    if (m_call.mode == TemplateData::Mode::Template) {
        // Saved unchanged too: the element becomes ready and the scheme editor reloads.
        TemplateData::saveTemplateRoute(m_call.id, m_route, m_changed);
        replyToCaller(m_call.replyKind, TemplateData::replyText(m_call.replyKind, m_call.row));
    } else if (m_changed) {
        TemplateData::saveLiveRoute(m_call.type, m_call.id, m_route);
        replyToCaller(m_call.replyKind, TemplateData::replyText(m_call.replyKind, m_call.row));
    }
    m_changed = false;
    closeWindow();
}
