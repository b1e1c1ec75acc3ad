/*
 * Walks the user through launching a process on four pages of one stacked widget. The steps are:
 * pick a launchable scheme, review its elements, give the process a title and, when the scheme
 * needs one, a document, then check and prepare each element. Members carry the state from page to
 * page: the scheme ID and title, whether a document is needed, the chosen document and the launch
 * returned by LaunchData::prepare. The document picker, the element editors and the rename form
 * answer through numbered reply slots, which ReadReplies reads back into the launch and the step 4
 * grid. Finish closes the window only when LaunchData::start reports Started, and Cancel hands the
 * prepared process to LaunchData::cancel.
 */
#include "TProcessMaster.h"

#include "core/ListParts.h"
#include "missions/TMissionEditForm.h"

#include "PlanData.h"
#include "ProcessWindows.h"

#include "TProcessNameForm.h"
#include "core/Msg.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "documents/TSelectDocumentForm.h"
#include "org/OrgCommon.h"

#include <QAction>
#include <QColor>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Family name passed to MakeWindowName in open.
const QString kFamily = QStringLiteral("ProcessMaster");
constexpr int kArchiveType = PlanData::Archive;
constexpr int kMissionType = PlanData::Mission;
constexpr int kExecutionType = PlanData::Execution;
const QColor kNotReadyColor(232, 0, 0); // colour value 232: red

// The column count follows the header list. Grids are read-only with single whole-row selection,
// and the last column is not stretched, so each caller picks the column to stretch.
QTableWidget *makeGrid(QWidget *owner, const char *name, const QStringList &headers) {
    auto *g = new QTableWidget(0, int(headers.size()), owner);
    g->setObjectName(QLatin1String(name));
    g->setHorizontalHeaderLabels(headers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(false);
    return g;
}

// Makes a new item that the table owns once it is set with setItem; it is centred only when asked.
QTableWidgetItem *cell(const QString &text, bool centred = false) {
    auto *item = new QTableWidgetItem(text);
    if (centred)
        item->setTextAlignment(Qt::AlignCenter);
    return item;
}

QPushButton *button(QWidget *owner, const char *name, const QString &text) {
    auto *b = new QPushButton(text, owner);
    b->setObjectName(QLatin1String(name));
    return b;
}

// A red asterisk placed beside the labels of required inputs.
QLabel *requiredMark(QWidget *owner) {
    auto *star = new QLabel(QStringLiteral("<font color=\"#FF0000\">*</font>"), owner);
    return star;
}

// A page with the label over its grid, which the label names.
QVBoxLayout *page(QStackedWidget *pages, const QString &label, QWidget *grid) {
    auto *w = new QWidget(pages);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    // With no grid, the page starts empty and the caller fills the returned layout, as step 3
    // does.
    if (grid) {
        auto *l = new QLabel(label, w);
        l->setBuddy(grid);
        v->addWidget(l);
        v->addWidget(grid, 1);
    }
    pages->addWidget(w);
    return v;
}

// The leading stretch pushes the buttons to the right edge.
QHBoxLayout *buttonRow(QVBoxLayout *v, std::initializer_list<QPushButton *> buttons) {
    auto *h = new QHBoxLayout;
    h->addStretch();
    for (QPushButton *b : buttons)
        h->addWidget(b);
    v->addLayout(h);
    return h;
}

// showStep indexes this array by step minus one, so its order must match the order in which the
// constructor adds the pages.
const char *const kStepTitles[] = {"Шаг 1. Выбор схемы процесса", "Шаг 2. Подтверждение схемы процесса",
                                   "Шаг 3. Подготовка к созданию элементов",
                                   "Шаг 4. Проверка готовности элементов процесса"};

} // namespace

// Pages are added in order, so each page index is the step minus one; showStep and step rely on
// that.
TProcessMaster::TProcessMaster(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(QStringLiteral("Запуск процесса"));
    auto *layout = new QVBoxLayout(this);
    Org::addCaptionBar(layout, this, QStringLiteral("Запуск процесса"));
    StepLabel = new QLabel(this);
    StepLabel->setObjectName(QStringLiteral("StepLabel"));
    layout->addWidget(StepLabel);
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    layout->addWidget(Pages, 1);

    // Step 1
    Grid = makeGrid(
        this, "Grid",
        {QStringLiteral("ID"), QStringLiteral("Наименование"), QStringLiteral("Количество элементов")});
    // Column 0 holds the scheme ID and column 1 its title, and ToStep2BtnClick reads both back
    // from the current row.
    Grid->setColumnHidden(0, true);
    Grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    QVBoxLayout *p1 = page(Pages, QStringLiteral("Выберите схему процесса:"), Grid);
    ToStep2Btn = button(this, "ToStep2Btn", QStringLiteral("Далее"));
    CloseBtn = button(this, "CloseBtn", QStringLiteral("Отмена"));
    buttonRow(p1, {ToStep2Btn, CloseBtn});

    // Step 2
    PlanElementGrid = makeGrid(this, "PlanElementGrid",
                               {QStringLiteral("ID"), QStringLiteral("№ п/п"), QStringLiteral("Наименование"),
                                QStringLiteral("Тип"), QStringLiteral("Код типа")});
    // Hidden columns 0 and 4 keep each element's ID and type code.
    PlanElementGrid->setColumnHidden(0, true);
    PlanElementGrid->setColumnHidden(4, true);
    PlanElementGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    QVBoxLayout *p2 =
        page(Pages, QStringLiteral("Выбранная схема процесса содержит следующие элементы:"), PlanElementGrid);
    DownToStep1Btn = button(this, "DownToStep1Btn", QStringLiteral("Назад"));
    ToStep3Btn = button(this, "ToStep3Btn", QStringLiteral("Далее"));
    buttonRow(p2, {DownToStep1Btn, ToStep3Btn});

    // Step 3
    QVBoxLayout *p3 = page(Pages, QString(), nullptr);
    // Step 3 has no grid, so its empty page is filled here with the title and document inputs.
    auto *titleLabel = new QLabel(QStringLiteral("Наименование процесса:"), this);
    ProcessTitle = new QLineEdit(this);
    ProcessTitle->setObjectName(QStringLiteral("ProcessTitle"));
    ProcessTitle->setMaxLength(255);
    titleLabel->setBuddy(ProcessTitle);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(requiredMark(this));
    titleRow->addStretch();
    p3->addLayout(titleRow);
    p3->addWidget(ProcessTitle);
    // ToStep2BtnClick shows or hides this panel according to whether the scheme needs a document.
    SelectDocPanel = new QWidget(this);
    SelectDocPanel->setObjectName(QStringLiteral("SelectDocPanel"));
    auto *docLayout = new QVBoxLayout(SelectDocPanel);
    docLayout->setContentsMargins(0, 0, 0, 0);
    auto *docLabel = new QLabel(QStringLiteral("Документ в процессе:"), SelectDocPanel);
    auto *docLabelRow = new QHBoxLayout;
    docLabelRow->addWidget(docLabel);
    docLabelRow->addWidget(requiredMark(SelectDocPanel));
    docLabelRow->addStretch();
    docLayout->addLayout(docLabelRow);
    ProcessDocument = new QLineEdit(SelectDocPanel);
    ProcessDocument->setObjectName(QStringLiteral("ProcessDocument"));
    // The document name can only be set by the picker's reply, never typed in.
    ProcessDocument->setReadOnly(true);
    docLabel->setBuddy(ProcessDocument);
    SelectDocumentBtn = button(SelectDocPanel, "SelectDocumentBtn", QStringLiteral("Выбрать "));
    SelectDocumentBtn->setToolTip(
        QStringLiteral("Выбор заранее подготовленного документа для прохождения по схеме."));
    auto *docRow = new QHBoxLayout;
    docRow->addWidget(ProcessDocument, 1);
    docRow->addWidget(SelectDocumentBtn);
    docLayout->addLayout(docRow);
    p3->addWidget(SelectDocPanel);
    p3->addStretch();
    DownToStep2Btn = button(this, "DownToStep2Btn", QStringLiteral("Назад"));
    ToStep4Btn = button(this, "ToStep4Btn", QStringLiteral("Далее"));
    buttonRow(p3, {DownToStep2Btn, ToStep4Btn});

    // Step 4: no way back from here
    ProcessElementGrid =
        makeGrid(this, "ProcessElementGrid",
                 {QStringLiteral("ID"), QStringLiteral("№ п/п"), QStringLiteral("Наименование"),
                  QStringLiteral("Состояние"), QStringLiteral("Код типа")});
    ProcessElementGrid->setColumnHidden(0, true);
    ProcessElementGrid->setColumnHidden(4, true);
    ProcessElementGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    ProcessElementGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    QVBoxLayout *p4 = page(Pages, QStringLiteral("Готовность элементов процесса:"), ProcessElementGrid);
    SeeBtn = button(this, "SeeBtn", QStringLiteral("Просмотр"));
    SeeBtn->setToolTip(QStringLiteral(
        "Проверка правильности сформированного элемента и внесение изменений при необходимости."));
    RenameBtn = button(this, "RenameBtn", QStringLiteral("Переименовать"));
    RenameBtn->setToolTip(QStringLiteral("Смена наименования элемента процесса. "));
    FinishBtn = button(this, "FinishBtn", QStringLiteral("Готово / Запуск"));
    CancelBtn = button(this, "CancelBtn", QStringLiteral("Отмена"));
    auto *row4 = new QHBoxLayout;
    row4->addWidget(SeeBtn);
    row4->addWidget(RenameBtn);
    row4->addStretch();
    row4->addWidget(FinishBtn);
    row4->addWidget(CancelBtn);
    p4->addLayout(row4);

    StatusBar = addStatusBar(layout, this);

    connect(ToStep2Btn, &QPushButton::clicked, this, &TProcessMaster::ToStep2BtnClick);
    // A double-click on a scheme advances just as the Next button does.
    connect(Grid, &QTableWidget::cellDoubleClicked, this, &TProcessMaster::ToStep2BtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);
    connect(DownToStep1Btn, &QPushButton::clicked, this, &TProcessMaster::DownToStep1BtnClick);
    connect(ToStep3Btn, &QPushButton::clicked, this, &TProcessMaster::ToStep3BtnClick);
    connect(DownToStep2Btn, &QPushButton::clicked, this, &TProcessMaster::DownToStep2BtnClick);
    connect(SelectDocumentBtn, &QPushButton::clicked, this, &TProcessMaster::SelectDocumentBtnClick);
    connect(ToStep4Btn, &QPushButton::clicked, this, &TProcessMaster::ToStep4BtnClick);
    connect(SeeBtn, &QPushButton::clicked, this, &TProcessMaster::SeeBtnClick);
    connect(ProcessElementGrid, &QTableWidget::cellDoubleClicked, this, &TProcessMaster::SeeBtnClick);
    connect(RenameBtn, &QPushButton::clicked, this, &TProcessMaster::RenameBtnClick);
    connect(FinishBtn, &QPushButton::clicked, this, &TProcessMaster::FinishBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TProcessMaster::CancelBtnClick);
    // The menu is built on the stack for each request and runs modally. It appears only over a
    // cell, and its actions work on the current row, as the buttons do.
    connect(ProcessElementGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (!ProcessElementGrid->itemAt(pos))
            return;
        QMenu menu(this);
        QAction *see = menu.addAction(QStringLiteral("Просмотр"));
        connect(see, &QAction::triggered, this, &TProcessMaster::SeeBtnClick);
        QAction *rename = menu.addAction(QStringLiteral("Переименовать"));
        connect(rename, &QAction::triggered, this, &TProcessMaster::RenameBtnClick);
        menu.setDefaultAction(see);
        menu.exec(ProcessElementGrid->viewport()->mapToGlobal(pos));
    });

    showStep(1);
    resize(560, 420);
}

TProcessMaster *TProcessMaster::open(TGenMDIForm *main) {
    // Plans are loaded by the open callback rather than by the constructor, so the first page is
    // filled once the window is open.
    return main->openChild<TProcessMaster>(main->MakeWindowName(kFamily), 24,
                                           [](TProcessMaster *f) { f->LoadPlans(); });
}

// Derived from the page index, where index 0 is step 1.
int TProcessMaster::step() const {
    return Pages->currentIndex() + 1;
}

// step must be 1 to 4, matching both the pages and kStepTitles.
void TProcessMaster::showStep(int step) {
    Pages->setCurrentIndex(step - 1);
    StepLabel->setText(QStringLiteral("<b>%1</b>").arg(QString::fromUtf8(kStepTitles[step - 1])));
}

QStringList TProcessMaster::dependentFamilies() const {
    return {QStringLiteral("SelectDocumentForm"),     QStringLiteral("ProcessNameForm"),
            QStringLiteral("ProcessMissionEditForm"), QStringLiteral("ProcessDocumentWayEditorForm"),
            QStringLiteral("ProcessMemberForm"),      QStringLiteral("ProcessRegistratorNameForm")};
}

// Refills the scheme list from LaunchData::launchableSchemes, selects the first row when there is
// one, and ends with the count in the status bar. The loading message is replaced as soon as the
// call returns.
void TProcessMaster::LoadPlans() {
    StatusBar->setText(QStringLiteral("Загрузка списка схем процессов..."));
    const QList<LaunchData::Scheme> schemes = LaunchData::launchableSchemes();
    Grid->setRowCount(0);
    for (const LaunchData::Scheme &s : schemes) {
        const int r = Grid->rowCount();
        Grid->insertRow(r);
        Grid->setItem(r, 0, cell(QString::number(s.id)));
        Grid->setItem(r, 1, cell(s.title));
        Grid->setItem(r, 2, cell(QString::number(s.elements), true));
    }
    if (Grid->rowCount() > 0)
        Grid->selectRow(0);
    StatusBar->setText(Org::countText(QStringLiteral("Всего доступных схем"), int(schemes.size())));
}

// Needs a current row with an ID item; otherwise the click is ignored and step 1 stays. The chosen
// scheme's ID, title, elements and need for a document are kept for the later steps.
void TProcessMaster::ToStep2BtnClick() {
    const int r = Grid->currentRow();
    if (r < 0 || !Grid->item(r, 0))
        return;
    m_planId = Grid->item(r, 0)->text().toInt();
    m_planTitle = Grid->item(r, 1)->text();
    m_scheme = LaunchData::schemeElements(m_planId);
    m_needsDocument = LaunchData::needsDocument(m_scheme);
    PlanElementGrid->setRowCount(0);
    for (const LaunchData::SchemeElement &e : m_scheme) {
        const int row = PlanElementGrid->rowCount();
        PlanElementGrid->insertRow(row);
        PlanElementGrid->setItem(row, 0, cell(QString::number(e.id)));
        PlanElementGrid->setItem(row, 1, cell(QString::number(row + 1), true));
        PlanElementGrid->setItem(row, 2, cell(e.title));
        QTableWidgetItem *type = cell(PlanData::typeName(e.type), true);
        type->setToolTip(PlanData::typeName(e.type));
        PlanElementGrid->setItem(row, 3, type);
        PlanElementGrid->setItem(row, 4, cell(QString::number(e.type)));
    }
    // Schemes that need no document hide the picker, and ToStep4BtnClick then skips the document
    // check.
    SelectDocPanel->setVisible(m_needsDocument);
    // The title is escaped because it is wrapped in bold markup.
    StatusBar->setText(QStringLiteral("<b>%1</b>").arg(m_planTitle.toHtmlEscaped()));
    showStep(2);
}

void TProcessMaster::DownToStep1BtnClick() {
    // Going back reloads the list, so schemes changed in the meantime show up, and the selection
    // returns to the first row.
    LoadPlans();
    showStep(1);
}

void TProcessMaster::ToStep3BtnClick() {
    // Each entry to step 3 resets the title to the scheme title, " от " and today's date as
    // dd.MM.yy. It also drops any document chosen earlier, so going back and forward again loses
    // what was entered before.
    ProcessTitle->setText(m_planTitle + QStringLiteral(" от ") +
                          QDate::currentDate().toString(QStringLiteral("dd.MM.yy")));
    m_documentId = -1;
    ProcessDocument->clear();
    showStep(3);
    ProcessTitle->setFocus();
    // The cursor goes to the end so the user can append to the default title.
    ProcessTitle->setCursorPosition(int(ProcessTitle->text().size()));
}

void TProcessMaster::DownToStep2BtnClick() {
    showStep(2);
}

void TProcessMaster::SelectDocumentBtnClick() {
    // The document picker of the user's projects answers in slots 28 (ID),
    // 29 (status) and 30 (name); ReadReplies takes the answer.
    TSelectDocumentForm::open(mainForm(), windowNumber(), TSelectDocumentForm::kLaunchReply,
                              QStringLiteral("Запуск процесса: Выбор документа"));
}

void TProcessMaster::ToStep4BtnClick() {
    // A title is required, and the document check comes only after it.
    if (ProcessTitle->text().isEmpty()) {
        Msg::warning(QStringLiteral("Не определено наименование процесса."));
        return;
    }
    // Without a chosen document, the picker opens instead of the wizard advancing. Its reply in
    // slot 28 sets m_documentId, and the user then presses Next again.
    if (m_needsDocument && m_documentId <= 0) {
        SelectDocumentBtnClick();
        return;
    }
    // A document ID of -1 goes to prepare when the scheme needs none. The returned launch holds
    // the new process ID and its elements with their ready flags.
    m_launch = LaunchData::prepare(m_planId, ProcessTitle->text(), m_needsDocument ? m_documentId : -1,
                                   session().UserId);
    if (m_launch.processId == 0)
        return; // the scheme lost its elements meanwhile
    fillProcessGrid();
    showStep(4);
}

void TProcessMaster::fillProcessGrid() {
    // The current row index is kept across the refill, so the same position stays selected. An
    // index past the new end falls back to row 0.
    const int selected = ProcessElementGrid->currentRow();
    ProcessElementGrid->setRowCount(0);
    for (const LaunchData::Element &e : m_launch.elements) {
        const int r = ProcessElementGrid->rowCount();
        ProcessElementGrid->insertRow(r);
        // A live ID of 0 shows as an empty cell.
        ProcessElementGrid->setItem(r, 0, cell(e.liveId ? QString::number(e.liveId) : QString()));
        ProcessElementGrid->setItem(r, 1, cell(QString::number(e.place), true));
        ProcessElementGrid->setItem(r, 2, cell(e.title));
        ProcessElementGrid->setItem(
            r, 3, cell(e.ready ? QStringLiteral("Готов") : QStringLiteral("Не готов"), true));
        ProcessElementGrid->setItem(r, 4, cell(QString::number(e.type)));
        // For an element that is not ready, only the visible columns 1 to 3 are coloured red.
        if (!e.ready)
            for (int c = 1; c < 4; ++c)
                ProcessElementGrid->item(r, c)->setForeground(kNotReadyColor);
    }
    if (ProcessElementGrid->rowCount() > 0)
        ProcessElementGrid->selectRow(selected >= 0 && selected < ProcessElementGrid->rowCount() ? selected
                                                                                                 : 0);
}

// Returns a 1-based element number, with 0 meaning none; for example, current row 2 gives 3.
// Callers index m_launch.elements with the result minus one.
int TProcessMaster::selectedElement() const {
    const int r = ProcessElementGrid->currentRow();
    return r >= 0 && r < m_launch.elements.size() ? r + 1 : 0;
}

void TProcessMaster::SeeBtnClick() {
    const int row = selectedElement();
    if (row == 0)
        return;
    const LaunchData::Element &e = m_launch.elements[row - 1];
    // Archive elements have no settings to edit, so nothing opens.
    if (e.type == kArchiveType) {
        Msg::info(QStringLiteral("Отправка документа в архив не предусматривает специальные настройки."));
        return;
    }
    // The live editors answer with this row in slot 37, a new mission with
    // its ID in slot 47 and the row in slot 48; ReadReplies takes them.
    if (e.type == kMissionType || e.type == kExecutionType) {
        // Missions and executions go to the mission editor with the element, the process, the
        // document and the wizard row. An element with a live ID opens that mission, and the reply
        // kind tells the editor whether the mission already exists.
        TMissionEditForm::ProcessCall call;
        call.elementId = e.planElementId;
        call.elementType = e.type;
        call.elementTitle = e.title;
        call.processId = m_launch.processId;
        call.documentId = m_launch.documentId;
        call.missionId = e.liveId;
        call.wizardRow = row;
        call.caller = windowNumber();
        call.replyKind =
            e.liveId ? TMissionEditForm::kWizardExistingReply : TMissionEditForm::kWizardNewReply;
        TMissionEditForm::openProcessMission(mainForm(), call);
        return;
    }
    // Every other type opens its live editor through ProcessWindows under the Process family. The
    // call carries the element's live ID, the wizard row for the reply and the element title as
    // caption.
    TemplateData::EditorCall call;
    call.id = e.liveId;
    call.type = e.type;
    call.caller = windowNumber();
    call.replyKind = TemplateData::kWizardRowKind;
    call.row = row;
    call.caption = QStringLiteral("Запуск процесса: ") + e.title;
    call.statusText = QStringLiteral("<b>") + e.title.toHtmlEscaped() + QStringLiteral("</b>");
    ProcessWindows::openLiveEditor(mainForm(), QStringLiteral("Process"), call);
}

void TProcessMaster::RenameBtnClick() {
    const int row = selectedElement();
    if (row == 0)
        return;
    // The name form gets the wizard row and the current title; ReadReplies takes the new title
    // from slot 31 and its row from slot 32.
    TProcessNameForm::open(mainForm(), windowNumber(), row, m_launch.elements[row - 1].title);
}

// Reads every reply slot this wizard uses in one pass. Each slot is read on every call, whether or
// not its partner slot holds a value, and the grid is refilled only when an element changed.
void TProcessMaster::ReadReplies() {
    const QString docId = takeReply(28);
    takeReply(29);
    const QString docName = takeReply(30);
    // An empty document ID means the picker did not answer, so the current document stays.
    if (!docId.isEmpty()) {
        m_documentId = docId.toInt();
        ProcessDocument->setText(docName);
    }

    // Turns a reply into a valid 1-based row, or 0. With five elements, "3" gives 3, while "0",
    // "6" or text that is not a number gives 0.
    auto rowOf = [this](const QString &text) {
        bool ok = false;
        const int row = text.toInt(&ok);
        return ok && row >= 1 && row <= m_launch.elements.size() ? row : 0;
    };
    bool changed = false;
    const QString title = takeReply(31);
    // A rename needs both a valid row and a non-empty title.
    if (const int row = rowOf(takeReply(32)); row && !title.isEmpty()) {
        m_launch.elements[row - 1].title = title;
        changed = true;
    }
    // An editor's answer for a row only marks that row ready; its live ID is left as it is.
    if (const int row = rowOf(takeReply(37))) {
        m_launch.elements[row - 1].ready = true;
        changed = true;
    }
    const QString mission = takeReply(47);
    // A new mission needs a positive ID. It becomes the element's live ID and marks the element
    // ready, so a later view opens that mission with the existing-mission reply kind.
    if (const int row = rowOf(takeReply(48)); row && mission.toInt() > 0) {
        m_launch.elements[row - 1].liveId = mission.toInt();
        m_launch.elements[row - 1].ready = true;
        changed = true;
    }
    if (changed)
        fillProcessGrid();
}

void TProcessMaster::FinishBtnClick() {
    // The start outcome decides whether the window closes. Each refusal shows its warning and
    // leaves step 4 open with the prepared launch; only Started closes the window.
    switch (LaunchData::start(m_launch.processId, m_launch.elements)) {
    case LaunchData::StartOutcome::NotReady:
        Msg::warning(QStringLiteral("Не все элементы процесса готовы."));
        return;
    case LaunchData::StartOutcome::NotProject:
        Msg::warning(
            QStringLiteral("Документ больше не является проектом: он был удалён, зарегистрирован или "
                           "отправлен в архив на другом рабочем месте. Процесс не запущен."));
        return;
    case LaunchData::StartOutcome::AlreadyRunning:
        Msg::warning(QStringLiteral("По документу уже запущен процесс на другом рабочем месте. Процесс не "
                                    "запущен."));
        return;
    case LaunchData::StartOutcome::Started:
        break;
    }
    closeWindow();
}

void TProcessMaster::CancelBtnClick() {
    // The prepared process goes to LaunchData::cancel only after confirmation. CancelBtn sits on
    // the step 4 page alone, so a launch has always been prepared by then.
    if (Msg::show(QMessageBox::Question, QStringLiteral("Подтверждение отмены"),
                  QStringLiteral("Вы действительно хотите отменить запуск процесса?"),
                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    LaunchData::cancel(m_launch.processId);
    closeWindow();
}
