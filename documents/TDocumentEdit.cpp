/*
 * Implements the document editor window: the constructor builds four tabs, a version spin box in
 * the tab corner, the stage and save/close buttons, and the status line. After that, loadNew fills
 * it for a new document of a card, and loadDocument fills it for a stored one. The static openNew
 * and open create the window through the main form's openChild and load it in the callback. Stage
 * buttons and process links do no work here; passToProcesses hands their object names to the main
 * form's onStageButton. A ChangeWatch and a text snapshot of the field values (fieldsKey) let
 * another user's change be shown without losing typing. Log page sizes persist in settings.ini.
 */
#include "TDocumentEdit.h"

#include "DocumentLogPage.h"
#include "StageImages.h"
#include "cards/FieldSamples.h"
#include "cards/TDocNumberForm.h"
#include "core/ChangedBar.h"
#include "core/LiveUpdates.h"
#include "core/RichEditor.h"
#include "core/Db.h"
#include "core/HtmlGrid.h"
#include "core/Ini.h"
#include "core/Msg.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "org/OrgCommon.h"

#include <QCloseEvent>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
const QString kNewCaption = QStringLiteral("Создание проекта документа");
// Shown in create mode when the card pregenerates the prefix; otherwise kNumberAtRegistration is
// shown.
const QString kNumberAtCreation = QStringLiteral("№ документа будет присвоен при создании");
// Also the fallback showNumber uses for an empty number, so a stored document without a number
// reads the same as a new one.
const QString kNumberAtRegistration = QStringLiteral("№ документа будет присвоен при регистрации");
// Page sizes of both logs are read from this file in the constructor and written back only when a
// close is accepted.
const QString kSettings = QStringLiteral("settings.ini");
const QString kSection = QStringLiteral("TDocumentEdit");
// Window family passed to MakeWindowName by both openNew and open.
const QString kFamily = QStringLiteral("DocumentEdit");
constexpr int kIcon = 17; // document editor
// Background of the rows AddClosingRow appends; ListGridCellClick recognises those rows only by an
// exact match with this colour.
const QColor kClosingRowColor(0xF4, 0xF4, 0xF4);
// Declared here because loadDocument, rememberShown and ChangedRefreshClick use it before its
// definition further down.
QString fieldsKey(const QList<DocumentData::Field> &fields);
} // namespace

// Order matters: the tab builders create the log pages and controls that later lines use
// (setImageList, readPageSizes), and the version panel is attached as a corner widget only after
// PageControl exists.
TDocumentEdit::TDocumentEdit(TGenMDIForm *main) : TChildForm(main) {
    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, QString());
    ChangedLine = new ChangedBar(QStringLiteral("Документ изменен другим пользователем. Обновить?"), this);
    layout->addWidget(ChangedLine);
    // The watch shows ChangedLine when another user's change is detected; loadDocument gives it
    // what to follow, and liveChange asks it.
    m_watch = std::make_unique<ChangeWatch>(this, ChangedLine);
    connect(ChangedLine, &ChangedBar::refreshClicked, this, &TDocumentEdit::ChangedRefreshClick);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    buildDocumentTab();
    buildCommentsTab();
    buildRemarksTab();
    buildProcessTab();

    // The version panel sits at the top right, beside the tabs.
    InfoPanel = new QWidget(this);
    InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
    auto *info = new QHBoxLayout(InfoPanel);
    info->setContentsMargins(0, 0, 0, 0);
    auto *versionLabel = new QLabel(QStringLiteral("Версия"), InfoPanel);
    DocVersion = new QSpinBox(InfoPanel);
    DocVersion->setObjectName(QStringLiteral("DocVersion"));
    // A placeholder range until loadDocument sets it to 1..header version.
    DocVersion->setRange(1, 1);
    DocVersion->setMaximumWidth(60);
    versionLabel->setBuddy(DocVersion);
    info->addWidget(versionLabel);
    info->addWidget(DocVersion);
    PageControl->setCornerWidget(InfoPanel, Qt::TopRightCorner);
    // Stays hidden for a new document; loadDocument shows it.
    InfoPanel->hide();
    // loadDocument blocks this spin box's signals while it sets range and value, so this handler
    // runs only for later changes.
    connect(DocVersion, &QSpinBox::valueChanged, this, &TDocumentEdit::DocVersionChange);
    layout->addWidget(PageControl, 1);

    buildButtons();
    layout->addWidget(ButtonPanel);

    auto *status = new QHBoxLayout;
    StatusPanel0 = new QLabel(this);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel1 = new QLabel(this);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    // loadDocument puts the HTML-escaped document name in bold here, so markup in the name is
    // shown as text.
    StatusPanel1->setTextFormat(Qt::RichText);
    status->addWidget(StatusPanel0);
    status->addWidget(StatusPanel1, 1);
    layout->addLayout(status);

    // The logs' "Этап" column draws the stage pictures.
    ActionLog->Grid->setImageList(Documents::stageImages());
    RemarkLog->Grid->setImageList(Documents::stageImages());
    // Must come after the tab builders, since it calls into both log pages.
    readPageSizes();
    resize(820, 640);
}

TDocumentEdit::~TDocumentEdit() = default;

void TDocumentEdit::buildDocumentTab() {
    DocumentTab = new QWidget(PageControl);
    DocumentTab->setObjectName(QStringLiteral("DocumentTab"));
    auto *layout = new QVBoxLayout(DocumentTab);
    auto *numbers = new QHBoxLayout;
    PrefixNumber = new QLabel(DocumentTab);
    PrefixNumber->setObjectName(QStringLiteral("PrefixNumber"));
    PrefixNumber->setStyleSheet(QStringLiteral("color: #808080; font-weight: bold;"));
    UseNumber = new QLabel(DocumentTab);
    UseNumber->setObjectName(QStringLiteral("UseNumber"));
    UseNumber->setStyleSheet(QStringLiteral("color: #808080;"));
    UseNumber->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    numbers->addWidget(PrefixNumber, 1);
    numbers->addWidget(UseNumber);
    layout->addLayout(numbers);
    ScrollBox = new QScrollArea(DocumentTab);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    // The field area keeps the size it is given; fields are laid out again on each viewport resize
    // through the event filter.
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FieldArea = new QWidget;
    FieldArea->setObjectName(QStringLiteral("FieldArea"));
    ScrollBox->setWidget(FieldArea);
    // The filter handles viewport resizes (relayout) and wheel turns (fixed-step scrolling); see
    // eventFilter.
    ScrollBox->viewport()->installEventFilter(this);
    layout->addWidget(ScrollBox, 1);
    PageControl->addTab(DocumentTab, QStringLiteral("Документ"));
}

void TDocumentEdit::buildRemarksTab() {
    RemarksTab = new QWidget(PageControl);
    RemarksTab->setObjectName(QStringLiteral("RemarksTab"));
    auto *layout = new QVBoxLayout(RemarksTab);
    RemarkLabel = new QLabel(QStringLiteral("Замечания по документу:"), RemarksTab);
    RemarkLabel->setObjectName(QStringLiteral("RemarkLabel"));
    layout->addWidget(RemarkLabel);
    // Common ending of the four paging buttons' tooltips.
    const QString what = QStringLiteral(" странице действий по поручению.");
    DocumentLogPage::Names n{QStringLiteral("RemarkGrid"),
                             QStringLiteral("RemarkPage"),
                             QStringLiteral("RemarkFirstPageBtn"),
                             QStringLiteral("RemarkPrevPageBtn"),
                             QStringLiteral("RemarkNextPageBtn"),
                             QStringLiteral("RemarkLastPageBtn"),
                             QStringLiteral("RemarksPopupMenu"),
                             QString(),
                             {QStringLiteral("Начало"), QStringLiteral("Перейти к первой") + what},
                             {QStringLiteral("Назад"), QStringLiteral("Перейти к предыдущей") + what},
                             {QStringLiteral("Далее"), QStringLiteral("Перейти к следующей") + what},
                             {QStringLiteral("Конец"), QStringLiteral("Перейти к последней") + what}};
    // The log page reads the remarks table; the Names give its child widgets' object names and the
    // captions and tooltips of its four paging buttons.
    RemarkLog = new DocumentLogPage(DocumentLog::Table::Remarks, n, RemarksTab);
    RemarkLog->setObjectName(QStringLiteral("RemarkLog"));
    layout->addWidget(RemarkLog, 1);
    // Not shown for a new document; loadDocument adds it as a tab, and loadNew removes it.
    RemarksTab->hide();
    // A user id clicked in the log opens that user's information in the main form.
    connect(RemarkLog, &DocumentLogPage::userRequested, this,
            [this](int id) { mainForm()->ShowUserInfo(id); });
}

void TDocumentEdit::buildProcessTab() {
    ProcessTab = new QWidget(PageControl);
    ProcessTab->setObjectName(QStringLiteral("ProcessTab"));
    auto *layout = new QVBoxLayout(ProcessTab);
    auto *top = new QHBoxLayout;
    ProcessLabel = new QLabel(QStringLiteral("Участники процесса:"), ProcessTab);
    // The handler takes no argument, so the href text of either link is never read.
    OpenProcessLink = new QLabel(QStringLiteral("<A href=\"open\">Открыть процесс</A>"), ProcessTab);
    OpenProcessLink->setObjectName(QStringLiteral("OpenProcessLink"));
    EditProcessLink = new QLabel(QStringLiteral("<A href=\"edit\">Редактировать</A>"), ProcessTab);
    EditProcessLink->setObjectName(QStringLiteral("EditProcessLink"));
    ProcessNameLabel = new QLabel(ProcessTab);
    ProcessNameLabel->setObjectName(QStringLiteral("ProcessNameLabel"));
    // Plain text, so a process name containing markup is displayed literally.
    ProcessNameLabel->setTextFormat(Qt::PlainText);
    top->addWidget(ProcessLabel);
    top->addWidget(ProcessNameLabel, 1);
    top->addWidget(OpenProcessLink);
    top->addWidget(EditProcessLink);
    layout->addLayout(top);
    ListGrid = new HtmlGrid(ProcessTab);
    ListGrid->setObjectName(QStringLiteral("ListGrid"));
    // Six columns; a click selects columns 3 to 5 of a row, and AddClosingRow merges all six.
    ListGrid->setColumnCount(6);
    ListGrid->verticalHeader()->hide();
    ListGrid->horizontalHeader()->hide();
    ListGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Multiple selection lets a click select three cells of one row; the click handler clears the
    // selection first, so only one row is ever selected.
    ListGrid->setSelectionMode(QAbstractItemView::MultiSelection);
    ListGrid->setFocusPolicy(Qt::NoFocus);
    // Reacts on press, before the mouse is released.
    connect(ListGrid, &QTableWidget::cellPressed, this, &TDocumentEdit::ListGridCellClick);
    connect(OpenProcessLink, &QLabel::linkActivated, this, &TDocumentEdit::OpenProcessLinkClick);
    connect(EditProcessLink, &QLabel::linkActivated, this, &TDocumentEdit::EditProcessLinkClick);
    layout->addWidget(ListGrid, 1);
    ProcessTab->hide();
}

// Clears any selection, then selects the clicked row's columns 3 to 5, unless the row is a closing
// row.
void TDocumentEdit::ListGridCellClick(int row, int column) {
    Q_UNUSED(column);
    ListGrid->clearSelection();
    const QTableWidgetItem *first = ListGrid->item(row, 0);
    // Rows drawn in the closing colour are captions, not elements.
    if (first && first->background().color() == kClosingRowColor)
        return;
    ListGrid->setRangeSelected(QTableWidgetSelectionRange(row, 3, row, 5), true);
}

// Does nothing on an empty grid. Otherwise it appends one row at the end, writes the caption in
// the given text colour, and merges it over all columns.
void TDocumentEdit::AddClosingRow(const QColor &textColor) {
    const int row = ListGrid->rowCount();
    if (row == 0)
        return;
    ListGrid->insertRow(row);
    ListGrid->setHtml(
        row, 0,
        QStringLiteral("<b><font color=\"%1\">Отправка документа в архив</font></b>").arg(textColor.name()));
    ListGrid->mergeCells(row, 0, 1, ListGrid->columnCount());
    ListGrid->setCellBackground(row, 0, kClosingRowColor);
}

// Each stage button starts hidden with the common fixed width; buildButtons then moves it into the
// stage area.
QPushButton *TDocumentEdit::stageButton(const char *name, const QString &caption) {
    auto *b = new QPushButton(caption, ButtonPanel);
    // The object name is what buttonByName looks up from DocumentModes' stage list and what
    // passToProcesses sends to the processes, so it must match both.
    b->setObjectName(QLatin1String(name));
    b->setFixedWidth(DocumentModes::kButtonWidth);
    b->hide();
    return b;
}

void TDocumentEdit::buildButtons() {
    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    auto *row = new QHBoxLayout(ButtonPanel);
    row->setContentsMargins(0, 0, 0, 0);
    // The stage buttons take fixed places from the left; the area keeps room for five.
    auto *stageArea = new QWidget(ButtonPanel);
    stageArea->setObjectName(QStringLiteral("StageButtons"));
    // Width for five slots: slot 4's left edge plus one button width.
    stageArea->setMinimumSize(DocumentModes::kSlots[4] + DocumentModes::kButtonWidth, 30);
    ButtonPanel->setMinimumHeight(30);
    row->addWidget(stageArea, 1);
    // Reparents a button into the stage area at slot 0; applyButtons later moves the shown ones to
    // their own slots.
    auto place = [stageArea](QPushButton *b) {
        b->setParent(stageArea);
        b->move(DocumentModes::kSlots[0], 2);
    };
    ConsiderToWorkBtn = stageButton("ConsiderToWorkBtn", QStringLiteral("В работу"));
    ConsiderToArchiveBtn = stageButton("ConsiderToArchiveBtn", QStringLiteral("В архив"));
    AgreeBtn = stageButton("AgreeBtn", QStringLiteral("Согласовано"));
    NoAgreeBtn = stageButton("NoAgreeBtn", QStringLiteral("На доработку"));
    RemarkAgreeBtn = stageButton("RemarkAgreeBtn", QStringLiteral("Замечания"));
    SignatureBtn = stageButton("SignatureBtn", QStringLiteral("Подписано"));
    NoSignatureBtn = stageButton("NoSignatureBtn", QStringLiteral("На доработку"));
    RemarkSignatureBtn = stageButton("RemarkSignatureBtn", QStringLiteral("Замечания"));
    RegisterBtn = stageButton("RegisterBtn", QStringLiteral("Регистрировать"));
    EditPrefixNumberBtn = stageButton("EditPrefixNumberBtn", QStringLiteral("Править номер"));
    ExaminationBtn = stageButton("ExaminationBtn", QStringLiteral("Ознакомлен"));
    ShelveBtn = stageButton("ShelveBtn", QStringLiteral("Отменить"));
    ReturnToWorkBtn = stageButton("ReturnToWorkBtn", QStringLiteral("Вернуть в работу"));
    NewVersionBtn = stageButton("NewVersionBtn", QStringLiteral("Новая версия"));
    RunNewVersionBtn = stageButton("RunNewVersionBtn", QStringLiteral("Запустить"));
    for (QPushButton *b : {ConsiderToWorkBtn, ConsiderToArchiveBtn, AgreeBtn, NoAgreeBtn, RemarkAgreeBtn,
                           SignatureBtn, NoSignatureBtn, RemarkSignatureBtn, RegisterBtn, EditPrefixNumberBtn,
                           ExaminationBtn, ShelveBtn, ReturnToWorkBtn, NewVersionBtn, RunNewVersionBtn})
        place(b);
    // What a stage button does belongs to the processes; the editor only passes the click on.
    for (QPushButton *b : {ConsiderToWorkBtn, ConsiderToArchiveBtn, AgreeBtn, NoAgreeBtn, RemarkAgreeBtn,
                           SignatureBtn, NoSignatureBtn, RemarkSignatureBtn, RegisterBtn, ExaminationBtn,
                           ShelveBtn, ReturnToWorkBtn, RunNewVersionBtn})
        connect(b, &QPushButton::clicked, this, [this, b] { passToProcesses(b->objectName()); });
    // NewVersionBtn and EditPrefixNumberBtn are the two not forwarded to the processes; they have
    // handlers of their own.
    connect(NewVersionBtn, &QPushButton::clicked, this, &TDocumentEdit::NewVersionBtnClick);
    connect(EditPrefixNumberBtn, &QPushButton::clicked, this, &TDocumentEdit::EditPrefixNumberBtnClick);
    const QString remark =
        QStringLiteral("Добавить замечания по проекту документа, которые будут отображаться в "
                       "закладке замечаний. При этом процесс документа не прерывается.");
    // Appended to the tooltips of the buttons that take the document out of the user's working
    // folder.
    const QString gone = QStringLiteral(" При этом документ пропадет из рабочей папки.");
    ConsiderToWorkBtn->setToolTip(
        QStringLiteral("При отправке документа в работу процесс переходит к следующему этапу."));
    ConsiderToArchiveBtn->setToolTip(QStringLiteral(
        "При отправке документа в архив текущий процесс прерывается, и документ закрывается."));
    AgreeBtn->setToolTip(QStringLiteral("Подтвердить факт согласования документа.") + gone);
    NoAgreeBtn->setToolTip(
        QStringLiteral("Прервать согласование и вернуть документ на доработку автору. После "
                       "доработки процесс начнется с самого начала!"));
    RemarkAgreeBtn->setToolTip(remark);
    SignatureBtn->setToolTip(QStringLiteral("Подтвердить факт утверждения документа.") + gone);
    NoSignatureBtn->setToolTip(
        QStringLiteral("Прервать подписание и вернуть документ на доработку автору. После "
                       "доработки процесс начнется с самого начала!"));
    RemarkSignatureBtn->setToolTip(remark);
    RegisterBtn->setToolTip(
        QStringLiteral("Присвоить документу регистрационный номер (автоматически или вручную - "
                       "зависит от параметров карточки).") +
        gone);
    ExaminationBtn->setToolTip(QStringLiteral("Подтвердить факт ознакомления с документом.") + gone);
    ShelveBtn->setToolTip(QStringLiteral("Прервать текущий процесс и отправить документ в архив."));
    ReturnToWorkBtn->setToolTip(
        QStringLiteral("Возврат документа в работу после внесения новой версии (добавления "
                       "новых файлов документа). При этом процесс начнется с начала."));
    NewVersionBtn->setToolTip(
        QStringLiteral("Добавить файлы новой версии документов. Внимание! Процесс документа "
                       "начнется с самого начала."));
    RunNewVersionBtn->setToolTip(QStringLiteral("Сохранить новую версию документа. Предварительно необходимо "
                                                "прикрепить новые версии файлов."));

    // Hidden until a load decides: loadNew shows it as "Создать", and loadDocument leaves it to
    // applyButtons.
    OKBtn = new QPushButton(QStringLiteral("Сохранить"), ButtonPanel);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setFixedWidth(DocumentModes::kButtonWidth);
    OKBtn->hide();
    CancelBtn = new QPushButton(QStringLiteral("Закрыть"), ButtonPanel);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setFixedWidth(DocumentModes::kButtonWidth);
    Org::setHint(CancelBtn, QStringLiteral("Закрыть окно"),
                 QStringLiteral("Закрыть текущее окно документа."));
    row->addWidget(OKBtn);
    row->addWidget(CancelBtn);
    connect(OKBtn, &QPushButton::clicked, this, &TDocumentEdit::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TDocumentEdit::CancelBtnClick);
}

// findChild searches recursively, so it also finds the stage buttons inside the stage area; it
// returns nullptr for an unknown name, and applyButtons skips those.
QPushButton *TDocumentEdit::buttonByName(const QString &name) const {
    return ButtonPanel->findChild<QPushButton *>(name);
}

// The callback sets the project-list flag before loadNew runs, because the created window reads it
// after creation.
TDocumentEdit *TDocumentEdit::openNew(TGenMDIForm *main, int cardId, bool fromProjectList) {
    return main->openChild<TDocumentEdit>(main->MakeWindowName(kFamily), kIcon,
                                          [cardId, fromProjectList](TDocumentEdit *f) {
                                              f->m_fromProjectList = fromProjectList;
                                              f->loadNew(cardId);
                                          });
}

// The header is read once here and handed to loadDocument, so the window does not read it again.
TDocumentEdit *TDocumentEdit::open(TGenMDIForm *main, int documentId, bool openMission) {
    const DocumentData::Header h = DocumentData::header(documentId);
    if (openMission) {
        // A document in execution is worked on in its mission.
        if (h.found && h.status == 6) {
            // With no active mission, only a warning is shown. In both branches no editor window
            // is opened, and nullptr is returned.
            if (const int mission = DocumentData::activeMission(documentId))
                main->OpenMission(mission, documentId);
            else
                Msg::warning(QStringLiteral("Исполнение документа уже завершено."),
                             QStringLiteral("Сообщение"));
            return nullptr;
        }
    }
    return main->openChild<TDocumentEdit>(
        main->MakeWindowName(kFamily), kIcon,
        [documentId, &h](TDocumentEdit *f) { f->loadDocument(documentId, &h); });
}

// Returns the window to a blank state before a load: deletes the field widgets, hides every stage
// button and clears a pending new version. It re-enables RegisterBtn, which RegistrationDone may
// have disabled, and shows the comment editor panel again. OKBtn is left to the caller.
void TDocumentEdit::Reset() {
    qDeleteAll(m_widgets);
    m_widgets.clear();
    m_fields.clear();
    for (QPushButton *b : {ConsiderToWorkBtn, ConsiderToArchiveBtn, AgreeBtn, NoAgreeBtn, RemarkAgreeBtn,
                           SignatureBtn, NoSignatureBtn, RemarkSignatureBtn, RegisterBtn, ExaminationBtn,
                           ShelveBtn, EditPrefixNumberBtn, ReturnToWorkBtn, NewVersionBtn, RunNewVersionBtn})
        b->hide();
    RegisterBtn->setEnabled(true);
    m_pendingVersion = 0;
    m_pendingFiles.clear();
    // loadDocument hides the panel again for closed statuses.
    setEditorPanelVisible(true);
    m_messagePosted = false;
}

// A hidden panel also gets fixed height 0, so the layout leaves no gap; visible, it is
// kEditorPanelHeight (210) tall.
void TDocumentEdit::setEditorPanelVisible(bool on) {
    EditorPanel->setFixedHeight(on ? kEditorPanelHeight : 0);
    EditorPanel->setVisible(on);
}

// Prepares creation: stage 0, card data from the database, and Reset before buildFields so that
// old widgets go first. Only the Document tab remains.
void TDocumentEdit::loadNew(int cardId) {
    m_cardId = cardId;
    m_card = DocumentData::card(cardId);
    m_createMode = true;
    m_stage = 0;
    Reset();
    setWindowTitle(kNewCaption);
    CaptionBar->setText(kNewCaption);
    OKBtn->setText(QStringLiteral("Создать"));
    OKBtn->show();
    StatusPanel0->setText(m_card.name);
    StatusPanel1->clear();
    UseNumber->setText(QString());
    UseNumber->setVisible(m_card.showNumber);
    PrefixNumber->setVisible(m_card.usePrefix);
    // Tells the user when the number will appear, depending on the card's pregenerate flag.
    PrefixNumber->setText(m_card.pregenPrefix ? kNumberAtCreation : kNumberAtRegistration);
    buildFields(DocumentData::cardFields(cardId));
    for (QWidget *tab : {CommentsTab, RemarksTab, ProcessTab}) {
        const int i = PageControl->indexOf(tab);
        // indexOf gives -1 for a tab that is not in the widget, so removing is skipped then.
        if (i >= 0)
            PageControl->removeTab(i);
    }
    InfoPanel->hide();
}

// Throws DbError if the document is not found. It sets number, caption, buttons, fields, files,
// logs and tabs from the header, then starts watching for changes and snapshots the field values.
void TDocumentEdit::loadDocument(int documentId, const DocumentData::Header *known) {
    m_documentId = documentId;
    m_header = known ? *known : DocumentData::header(documentId);
    if (!m_header.found)
        throw DbError(QStringLiteral("Документ не найден."));
    m_cardId = m_header.cardId;
    m_createMode = false;
    OKBtn->setText(QStringLiteral("Сохранить"));
    OKBtn->hide();
    // Reset runs after OKBtn is hidden; applyButtons below decides OKBtn's visibility.
    Reset();

    m_shownVersion = m_header.version;
    {
        // Without the blocker, setting range and value would call DocVersionChange during the
        // load.
        const QSignalBlocker block(DocVersion);
        DocVersion->setRange(1, m_header.version);
        DocVersion->setValue(m_header.version);
    }
    InfoPanel->show();
    // With a single version there is nothing to choose, so the panel is shown but disabled.
    InfoPanel->setEnabled(m_header.version > 1);

    // m_card is not read from the card on this path; its name and the flags below are copied from
    // the header instead.
    StatusPanel0->setText(m_card.name = m_header.cardName);
    StatusPanel1->setText(QStringLiteral("<b>") + m_header.name.toHtmlEscaped() + QStringLiteral("</b>"));
    UseNumber->setVisible(m_header.showNumber);
    UseNumber->setText(QString::number(m_header.cardNumber));
    m_number = m_header.prefixNumber;
    PrefixNumber->show();
    showNumber(m_number);
    m_card.usePrefix = m_header.usePrefix;
    m_card.prefixFormat = m_header.prefixFormat;
    m_card.prefixEdit = m_header.prefixEdit;
    m_card.filesEdit = m_header.filesEdit;
    m_card.remarkType = m_header.remarkType;

    // remarkType 2 switches the label and tab caption to "Резолюции"; every other value uses
    // "Замечания".
    const bool remarks = m_header.remarkType != 2;
    RemarkLabel->setText(remarks ? QStringLiteral("Замечания по документу:")
                                 : QStringLiteral("Резолюции по документу:"));

    const QString caption = DocumentModes::stageCaption(m_header.status, m_header.returnToImprove);
    m_stage = DocumentModes::stageNumber(m_header.status);
    CaptionBar->setText(caption);
    // Example: caption "Согласование" and name "Приказ" give "Согласование: Приказ"; an empty
    // caption gives just "Приказ".
    setWindowTitle(caption.isEmpty() ? m_header.name : caption + QStringLiteral(": ") + m_header.name);
    if (DocumentModes::isClosed(m_header.status))
        setEditorPanelVisible(false);

    const int user = session().UserId;
    const bool creator = user == m_header.creatorId;
    // Only the creator is ever asked about pending; for anyone else pending is false without a
    // database call.
    const bool pending = creator && DocumentData::isPending(documentId, m_header.status, user);
    applyButtons(DocumentModes::buttons(m_header.status, m_header.returnToImprove, creator, pending));
    m_editable = DocumentModes::isEditable(m_header.status, creator);

    buildFields(DocumentData::fields(documentId));
    // OKBtn's visibility, set by applyButtons, is what decides between editable files and a
    // read-only window.
    fillFiles(m_shownVersion);
    if (!OKBtn->isHidden())
        EnableFileEditing(m_header.filesEdit);
    else
        MakeReadOnly();

    ActionLog->setDocument(documentId);
    RemarkLog->setDocument(documentId);
    LoadActionPage();
    LoadRemarkPage();
    PageControl->addTab(CommentsTab, QStringLiteral("Комментарии"));
    PageControl->addTab(RemarksTab, remarks ? QStringLiteral("Замечания") : QStringLiteral("Резолюции"));
    PageControl->addTab(ProcessTab, QStringLiteral("Процесс"));
    // Rights are loaded again before canRead decides whether the edit link is shown.
    session().LoadRights();
    EditProcessLink->setVisible(session().canRead(QStringLiteral("ProcessMemberEdit")));
    ReloadProcessTab();
    ChangedLine->hide();
    // The stamp function captures the id and user by value, so it stays valid for the life of the
    // watch.
    m_watch->follow(LiveUpdates::documentEvent(documentId),
                    [documentId, user] { return DocumentData::changeStamp(documentId, user); });
    // Taken after the fields are built, so ChangedRefreshClick can tell typed values from none.
    m_loadedFields = fieldsKey(collectFields());
}

// The i-th name of the stage list goes to slot i, keeping its y. Example: {AgreeBtn, NoAgreeBtn,
// RemarkAgreeBtn} go to slots 0, 1 and 2. ShelveBtn and NewVersionBtn get explicit left edges.
// RunNewVersionBtn is moved to NewVersionBtn's place but not shown here.
void TDocumentEdit::applyButtons(const DocumentModes::Buttons &b) {
    for (int i = 0; i < b.stage.size(); ++i) {
        if (QPushButton *btn = buttonByName(b.stage[i])) {
            btn->move(DocumentModes::kSlots[i], btn->y());
            btn->show();
        }
    }
    OKBtn->setVisible(b.ok);
    if (b.shelve) {
        ShelveBtn->move(b.shelveLeft, ShelveBtn->y());
        ShelveBtn->show();
    }
    if (b.newVersion) {
        NewVersionBtn->move(b.newVersionLeft, NewVersionBtn->y());
        NewVersionBtn->show();
        RunNewVersionBtn->move(b.newVersionLeft, RunNewVersionBtn->y());
    }
}

// Shows kNumberAtRegistration when there is no number yet.
void TDocumentEdit::showNumber(const QString &number) {
    PrefixNumber->setText(number.isEmpty() ? kNumberAtRegistration : number);
}

QStringList TDocumentEdit::dependentFamilies() const {
    return {QStringLiteral("DocNumberForm"), QStringLiteral("DocProcessViewForm")};
}

// Nothing happens when there is no main form or no handler has been set.
void TDocumentEdit::passToProcesses(const QString &name) {
    if (mainForm() && mainForm()->onStageButton)
        mainForm()->onStageButton(this, name);
}

namespace {
// The values a user can type, as one text: equal texts, nothing typed.
QString fieldsKey(const QList<DocumentData::Field> &fields) {
    // Parts of a field are joined with char 1, new file names with char 2 and fields with char 3.
    // Example: text "A", itemIndex 0, no typed text, refId 5, removed files 7 and 8, no new files
    // give "A␁0␁␁5␁7,8␁".
    QStringList parts;
    for (const DocumentData::Field &f : fields) {
        QStringList removed;
        for (int id : f.removedFiles)
            removed << QString::number(id);
        parts << f.text + QChar(1) + QString::number(f.itemIndex) + QChar(1) + f.typedText + QChar(1) +
                     QString::number(f.refId) + QChar(1) + removed.join(QLatin1Char(',')) + QChar(1) +
                     f.newFiles.join(QChar(2));
    }
    return parts.join(QChar(3));
}
} // namespace

// Resets both the field snapshot and the watch's stamp, so neither the refresh question nor the
// changed line reacts to what is now shown.
void TDocumentEdit::rememberShown() {
    m_loadedFields = fieldsKey(collectFields());
    m_watch->remember();
}

// A new or unsaved document is never checked and returns true; otherwise the watch decides from
// the changed names.
bool TDocumentEdit::liveChange(const QSet<QString> &names) {
    if (m_createMode || m_documentId == 0)
        return true;
    return m_watch->check(names);
}

void TDocumentEdit::ChangedRefreshClick() {
    // The question is asked only when the fields differ from the snapshot; any answer but Yes
    // leaves everything as it is.
    if (fieldsKey(collectFields()) != m_loadedFields &&
        Msg::show(QMessageBox::Question, QStringLiteral("Обновление документа"),
                  QStringLiteral("Введённые и не сохранённые значения полей будут заменены сохранёнными "
                                 "другим пользователем. Обновить документ?"),
                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // The comment being written belongs to no stored value: it stays.
    const QString comment = RichEditor->editor()->toHtml();
    const bool typing = !RichEditor->isEmpty();
    // Kept so the reload returns the user to the same tab.
    const int tab = PageControl->currentIndex();
    loadDocument(m_documentId);
    if (typing)
        RichEditor->editor()->setHtml(comment);
    PageControl->setCurrentIndex(tab);
}

void TDocumentEdit::RefreshOtherWindows() {
    // What this window just did is no change by another user.
    m_watch->remember();
    TGenMDIForm *main = mainForm();
    if (!main)
        return;
    // Other windows' lists are theirs to get right; a failure there must not
    // undo or interrupt what this window has done.
    try {
        main->RefreshSummaries();
    } catch (const std::exception &) {
    }
    if (TChildForm *list = main->findChildWindow(QStringLiteral("DocumentForm"))) {
        try {
            // Called by name through the meta-object system, so the list window's reloadList must
            // be invokable.
            QMetaObject::invokeMethod(list, "reloadList");
        } catch (const std::exception &) {
        }
    }
}

void TDocumentEdit::ReloadProcessTab() {
    // Only a stored document has a process tab to fill.
    if (m_documentId != 0 && !m_createMode)
        passToProcesses(QStringLiteral("ProcessTab"));
}

void TDocumentEdit::OpenProcessLinkClick() {
    passToProcesses(QStringLiteral("OpenProcessLink"));
}

void TDocumentEdit::EditProcessLinkClick() {
    passToProcesses(QStringLiteral("EditProcessLink"));
}

void TDocumentEdit::EditPrefixNumberBtnClick() {
    // The corrected number comes back as a Correction reply, which ReadReplies handles.
    TDocNumberForm::open(mainForm(), m_documentId, m_number, windowNumber(),
                         TDocNumberForm::Reply::Correction, StatusPanel0->text());
}

// With an editable prefix, "Править номер" takes RegisterBtn's place; otherwise RegisterBtn stays
// but is disabled until the next Reset.
void TDocumentEdit::RegistrationDone(const QString &number) {
    m_number = number;
    showNumber(m_number);
    if (m_card.prefixEdit) {
        EditPrefixNumberBtn->move(RegisterBtn->pos());
        RegisterBtn->hide();
        EditPrefixNumberBtn->show();
    } else {
        RegisterBtn->setEnabled(false);
    }
}

// Each reply is taken once. A correction refreshes other windows; a registration number goes on to
// the processes as "RegisterNumber"; reply 46 reloads the process tab; a number entered after
// creation is only shown.
void TDocumentEdit::ReadReplies() {
    const QString corrected = takeReply(int(TDocNumberForm::Reply::Correction));
    if (!corrected.isEmpty()) {
        m_number = corrected;
        showNumber(m_number);
        RefreshOtherWindows();
    }
    const QString registered = takeReply(int(TDocNumberForm::Reply::Registration));
    if (!registered.isEmpty()) {
        // The typed number is written by the registration itself, together
        // with the rest of it.
        m_number = registered;
        showNumber(m_number);
        passToProcesses(QStringLiteral("RegisterNumber"));
    }
    // Written by the live route and participant editors.
    if (!takeReply(46).isEmpty())
        ReloadProcessTab();
    const QString entered = takeReply(int(TDocNumberForm::Reply::AfterCreation));
    if (!entered.isEmpty()) {
        m_number = entered;
        showNumber(m_number);
    }
}

int TDocumentEdit::actionPageSize() const {
    return ActionLog->pageSize();
}
int TDocumentEdit::remarkPageSize() const {
    return RemarkLog->pageSize();
}

// A missing key gives DocumentLog::kDefaultPageSize.
void TDocumentEdit::readPageSizes() {
    const IniFile ini(kSettings);
    ActionLog->setPageSize(
        ini.readInt(kSection, QStringLiteral("ActionsCount"), DocumentLog::kDefaultPageSize));
    RemarkLog->setPageSize(
        ini.readInt(kSection, QStringLiteral("RemarksCount"), DocumentLog::kDefaultPageSize));
}

void TDocumentEdit::writePageSizes() const {
    IniFile ini(kSettings);
    ini.writeInt(kSection, QStringLiteral("ActionsCount"), ActionLog->pageSize());
    ini.writeInt(kSection, QStringLiteral("RemarksCount"), RemarkLog->pageSize());
}

void TDocumentEdit::closeEvent(QCloseEvent *e) {
    TChildForm::closeEvent(e);
    // A close refused by the base class writes nothing.
    if (e->isAccepted())
        writePageSizes();
}

void TDocumentEdit::CancelBtnClick() {
    closeWindow();
}

// A viewport resize lays the fields out again and still passes on to the base filter. A wheel turn
// moves the scroll bar by kWheelStep in its direction and is consumed: +120 moves 50 up, and 0
// does not move but is still consumed.
bool TDocumentEdit::eventFilter(QObject *watched, QEvent *event) {
    if (watched == ScrollBox->viewport()) {
        if (event->type() == QEvent::Resize) {
            layoutFields();
        } else if (event->type() == QEvent::Wheel) {
            // One step per wheel message, whatever its size.
            const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
            QScrollBar *bar = ScrollBox->verticalScrollBar();
            if (delta > 0)
                bar->setValue(bar->value() - kWheelStep);
            else if (delta < 0)
                bar->setValue(bar->value() + kWheelStep);
            return true;
        }
    }
    return TChildForm::eventFilter(watched, event);
}
