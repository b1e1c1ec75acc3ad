// The controls of the mission editor and their places.
#include "TMissionEditForm.h"

#include "MissionFiles.h"
#include "MissionLogPage.h"
#include "core/ChangedBar.h"
#include "core/DateBox.h"
#include "core/FileList.h"
#include "core/Widgets.h"
#include "org/OrgCommon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Returns a bold dark-red "*" label owned by owner. It gets an object name only when one is
// passed: the stars that are created hidden and shown later get names, while the title and worker
// stars stay unnamed.
QLabel *redStar(QWidget *owner, const char *name = nullptr) {
    auto *star = new QLabel(QStringLiteral("*"), owner);
    star->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    if (name)
        star->setObjectName(QString::fromLatin1(name));
    return star;
}

// Makes a named push button. A non-empty hint becomes a bold tooltip, escaped first so its text
// shows literally rather than as markup, and also the accessible description as plain text. An
// empty hint leaves both unset.
QPushButton *button(QWidget *owner, const char *name, const QString &text, const QString &hint = {}) {
    auto *b = new QPushButton(text, owner);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) {
        b->setToolTip(QStringLiteral("<b>") + hint.toHtmlEscaped() + QStringLiteral("</b>"));
        b->setAccessibleDescription(hint);
    }
    return b;
}

} // namespace

// Builds the blank-options group. Row 0 of its grid holds the headers over column 1 ("*") and
// column 2 ("Ред."). Each item then gets a row from 1 onward: label, mandatory box, editable box.
// The twelve member pointers are assigned only here, so this must run before buildLayout connects
// them.
void TMissionEditForm::buildBlankOptions(QWidget *owner) {
    auto *box = new QGroupBox(QStringLiteral("Параметры бланка"), owner);
    BlankOptions = box;
    BlankOptions->setObjectName(QStringLiteral("BlankOptions"));
    auto *grid = new QGridLayout(box);
    auto *starHead = new QLabel(QStringLiteral("*"), box);
    starHead->setToolTip(QStringLiteral("Обязательное поле"));
    auto *editHead = new QLabel(QStringLiteral("Ред."), box);
    editHead->setToolTip(QStringLiteral("Редактируемое поле"));
    grid->addWidget(starHead, 0, 1, Qt::AlignHCenter);
    grid->addWidget(editHead, 0, 2, Qt::AlignHCenter);
    int row = 1;
    // The star and edit pointers are taken by reference so each call fills the members themselves.
    // The row counter is captured by reference, so the six calls give rows 1 to 6 in call order.
    auto pair = [&](const QString &item, QCheckBox *&star, const char *starName, QCheckBox *&edit,
                    const char *editName) {
        auto *label = new QLabel(item, box);
        star = new QCheckBox(box);
        star->setObjectName(QString::fromLatin1(starName));
        star->setToolTip(QStringLiteral("Обязательное поле"));
        star->setAccessibleName(item + QStringLiteral(": обязательное поле"));
        edit = new QCheckBox(box);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setToolTip(QStringLiteral("Редактируемое поле"));
        edit->setAccessibleName(item + QStringLiteral(": редактируемое поле"));
        // The label's buddy is the mandatory box, so the label's shortcut moves focus to that box
        // and not to the editable one.
        label->setBuddy(star);
        grid->addWidget(label, row, 0);
        grid->addWidget(star, row, 1, Qt::AlignHCenter);
        grid->addWidget(edit, row, 2, Qt::AlignHCenter);
        ++row;
    };
    pair(QStringLiteral("Заголовок"), TitleStar, "TitleStar", TitleEdit, "TitleEdit");
    pair(QStringLiteral("Описание"), DescriptionStar, "DescriptionStar", DescriptionEdit, "DescriptionEdit");
    pair(QStringLiteral("Файлы"), AttachmentStar, "AttachmentStar", AttachmentEdit, "AttachmentEdit");
    pair(QStringLiteral("Кому"), PostStar, "PostStar", PostEdit, "PostEdit");
    pair(QStringLiteral("Рабочая группа"), WorkgroupStar, "WorkgroupStar", WorkgroupEdit, "WorkgroupEdit");
    pair(QStringLiteral("Окончание"), FinishStar, "FinishStar", FinishEdit, "FinishEdit");
    // Title and worker are always mandatory.
    TitleStar->setChecked(true);
    PostStar->setChecked(true);
    // The group starts hidden, but buildLayout still reserves its place in column 4 of the first
    // tab's grid.
    BlankOptions->hide();
}

// Stacks the window vertically: caption bar, changed line, tabs, button row, status row. The first
// tab's grid uses column 0 for labels, 1 for red stars, 2 for fields, 3 for side buttons and 4 for
// the blank options.
void TMissionEditForm::buildLayout() {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    CaptionBar = Org::addCaptionBar(layout, this, QString());
    ChangedLine = new ChangedBar(QStringLiteral("Поручение изменено другим пользователем. Обновить?"), this);
    layout->addWidget(ChangedLine);
    // The watcher is given the changed line, so the line has to exist before this call.
    m_watch = std::make_unique<ChangeWatch>(this, ChangedLine);
    connect(ChangedLine, &ChangedBar::refreshClicked, this, &TMissionEditForm::ChangedRefreshClick);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TabSheet1 = new QWidget(PageControl);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget(PageControl);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl->addTab(TabSheet1, QStringLiteral("Суть поручения"));
    PageControl->addTab(TabSheet2, QStringLiteral("Действия"));
    // Only the first tab is visible at the start; the "Действия" page stays hidden until made
    // visible again.
    PageControl->setTabVisible(1, false);
    layout->addWidget(PageControl, 1);

    auto *grid = new QGridLayout(TabSheet1);
    // The shared row counter: label() places its label in the current row, so each label() call
    // comes before that row's ++row.
    int row = 0;
    auto label = [&](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, TabSheet1);
        l->setBuddy(buddy);
        grid->addWidget(l, row, 0, Qt::AlignTop);
        return l;
    };

    MissionTitle = new QLineEdit(TabSheet1);
    MissionTitle->setObjectName(QStringLiteral("MissionTitle"));
    MissionTitle->setMaxLength(255);
    label(QStringLiteral("Заголовок:"), MissionTitle);
    // The unnamed star is never hidden here, because the title always counts as mandatory.
    grid->addWidget(redStar(TabSheet1), row, 1, Qt::AlignTop);
    grid->addWidget(MissionTitle, row, 2, 1, 2);
    ++row;

    MissionDescription = new QPlainTextEdit(TabSheet1);
    MissionDescription->setObjectName(QStringLiteral("MissionDescription"));
    // Tab moves focus out of the memo instead of inserting a tab character.
    MissionDescription->setTabChangesFocus(true);
    label(QStringLiteral("Описание:"), MissionDescription);
    RedDescription = redStar(TabSheet1, "RedDescription");
    RedDescription->hide();
    grid->addWidget(RedDescription, row, 1, Qt::AlignTop);
    grid->addWidget(MissionDescription, row, 2, 1, 2);
    // With the work-group row at stretch 1, the description gets two shares of any extra height
    // for every one share of the work group.
    grid->setRowStretch(row, 2);
    ++row;

    MissionAttachment = new FileList(TabSheet1);
    MissionAttachment->setObjectName(QStringLiteral("MissionAttachment"));
    // The lambda decides the file source each time it runs, from the mode at that moment. A mode
    // set after the layout is built therefore still takes effect.
    MissionFiles::wireFileList(MissionAttachment, [this] {
        return isBlankMode() ? MissionFiles::Source::Blank : MissionFiles::Source::Mission;
    });
    MissionAttachment->setMaximumHeight(90);
    tieLabel(label(QStringLiteral("Прикрепленные файлы:"), MissionAttachment), MissionAttachment,
             QStringLiteral("Прикрепленные файлы"));
    RedAttachment = redStar(TabSheet1, "RedAttachment");
    RedAttachment->hide();
    grid->addWidget(RedAttachment, row, 1, Qt::AlignTop);
    // The list uses column 2 only, so the attach button can sit in column 3 of the same row.
    grid->addWidget(MissionAttachment, row, 2);
    AddMissionAttachmentBtn = button(TabSheet1, "AddMissionAttachmentBtn", QStringLiteral("Прикрепить..."),
                                     QStringLiteral("Прикрепить файл"));
    grid->addWidget(AddMissionAttachmentBtn, row, 3, Qt::AlignTop);
    ++row;

    Worker = new QLineEdit(TabSheet1);
    Worker->setObjectName(QStringLiteral("Worker"));
    // The edit is read-only, so the worker can only be filled in by code and not typed in.
    Worker->setReadOnly(true);
    QLabel *workerLabel = label(QStringLiteral("Кому:"), Worker);
    workerLabel->setToolTip(QStringLiteral("Ответственный исполнитель"));
    Worker->setAccessibleDescription(QStringLiteral("Ответственный исполнитель"));
    // This star is also unnamed and always shown: the worker counts as always mandatory, like the
    // title.
    grid->addWidget(redStar(TabSheet1), row, 1, Qt::AlignTop);
    grid->addWidget(Worker, row, 2);
    SelectWorkerBtn = button(TabSheet1, "SelectWorkerBtn", QStringLiteral("Выбрать..."),
                             QStringLiteral("Выбрать ответственного исполнителя"));
    grid->addWidget(SelectWorkerBtn, row, 3);
    ++row;

    WorkGroup = new QListWidget(TabSheet1);
    WorkGroup->setObjectName(QStringLiteral("WorkGroup"));
    tieLabel(label(QStringLiteral("Рабочая группа:"), WorkGroup), WorkGroup,
             QStringLiteral("Рабочая группа"));
    RedWorkGroup = redStar(TabSheet1, "RedWorkGroup");
    RedWorkGroup->hide();
    grid->addWidget(RedWorkGroup, row, 1, Qt::AlignTop);
    grid->addWidget(WorkGroup, row, 2);
    // The stretch at the bottom keeps both work-group buttons at the top of the tall list row.
    auto *groupButtons = new QVBoxLayout;
    WorkGroupManagerBtn = button(TabSheet1, "WorkGroupManagerBtn", QStringLiteral("Изменить..."),
                                 QStringLiteral("Редактировать рабочую группу"));
    DelUserBtn = button(TabSheet1, "DelUserBtn", QStringLiteral("Удалить"),
                        QStringLiteral("Удалить из рабочей группы"));
    groupButtons->addWidget(WorkGroupManagerBtn);
    groupButtons->addWidget(DelUserBtn);
    groupButtons->addStretch();
    grid->addLayout(groupButtons, row, 3);
    grid->setRowStretch(row, 1);
    ++row;

    // The deadline row.
    auto *deadline = new QHBoxLayout;
    FinishDateTime = new QCheckBox(QStringLiteral("Окончание:"), TabSheet1);
    FinishDateTime->setObjectName(QStringLiteral("FinishDateTime"));
    FinishNeedDate = new DateBox(TabSheet1);
    FinishNeedDate->setObjectName(QStringLiteral("FinishNeedDate"));
    // Sets up an editable hour or minute box. The validator and the length limit both allow only
    // zero to two digits, and NoInsert keeps typed values out of the item list. Index -1 makes the
    // box start empty rather than on its first item. The box and its line edit both get this
    // window's event filter.
    auto timeBox = [&](QComboBox *&box, const char *name, const QStringList &items) {
        box = new QComboBox(TabSheet1);
        box->setObjectName(QString::fromLatin1(name));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr); // "5" stays "5" until the box is left
        box->addItems(items);
        box->setCurrentIndex(-1);
        box->lineEdit()->setMaxLength(2);
        box->lineEdit()->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), box));
        // The box passes its own focus and keys on to its line edit.
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
        box->setMinimumContentsLength(3);
    };
    // The hour list offers 8 to 23, which is 16 items. Any other hour of up to two digits can
    // still be typed.
    QStringList hours;
    for (int h = 8; h <= 23; ++h)
        hours << QString::number(h);
    timeBox(FinishNeedTime_h, "FinishNeedTime_h", hours);
    // Minutes are offered in steps of ten, but any two digits can be typed, for example "05".
    timeBox(FinishNeedTime_m, "FinishNeedTime_m",
            {QStringLiteral("00"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"),
             QStringLiteral("40"), QStringLiteral("50")});
    auto *dateLabel = new QLabel(QStringLiteral("Дата:"), TabSheet1);
    dateLabel->setBuddy(FinishNeedDate);
    auto *timeLabel = new QLabel(QStringLiteral("Время:"), TabSheet1);
    timeLabel->setBuddy(FinishNeedTime_h);
    auto *hourLabel = new QLabel(QStringLiteral("часов"), TabSheet1);
    hourLabel->setBuddy(FinishNeedTime_h);
    auto *minuteLabel = new QLabel(QStringLiteral("минут"), TabSheet1);
    minuteLabel->setBuddy(FinishNeedTime_m);
    deadline->addWidget(FinishDateTime);
    deadline->addSpacing(12);
    deadline->addWidget(dateLabel);
    deadline->addWidget(FinishNeedDate);
    deadline->addSpacing(12);
    deadline->addWidget(timeLabel);
    deadline->addWidget(FinishNeedTime_h);
    deadline->addWidget(hourLabel);
    deadline->addWidget(FinishNeedTime_m);
    deadline->addWidget(minuteLabel);
    deadline->addStretch();
    grid->addLayout(deadline, row, 0, 1, 4);
    buildBlankOptions(TabSheet1);
    // At this point row is 5, the deadline row, so the group spans six rows, 0 to 5, in column 4
    // beside all of the fields.
    grid->addWidget(BlankOptions, 0, 4, row + 1, 1, Qt::AlignTop);
    ++row;

    auto *processRow = new QHBoxLayout;
    ProcessNameLabel = new QLabel(TabSheet1);
    ProcessNameLabel->setObjectName(QStringLiteral("ProcessNameLabel"));
    ProcessNameLabel->setTextFormat(Qt::PlainText);
    // The link's target "doc" is only a marker in the markup. The label starts hidden and reacts
    // to both mouse and keyboard.
    OpenDocumentLink = new QLabel(QStringLiteral("<a href=\"doc\">Открыть документ</a>"), TabSheet1);
    OpenDocumentLink->setObjectName(QStringLiteral("OpenDocumentLink"));
    OpenDocumentLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    OpenDocumentLink->hide();
    processRow->addWidget(ProcessNameLabel, 1);
    processRow->addWidget(OpenDocumentLink);
    grid->addLayout(processRow, row, 0, 1, 4);
    // Only the field column stretches, so extra width goes to the edits and lists rather than to
    // the labels or buttons.
    grid->setColumnStretch(2, 1);

    // The discussion page.
    auto *actions = new QVBoxLayout(TabSheet2);
    actions->setContentsMargins(0, 0, 0, 0);
    // In a scroll area: the tabs take the height of their tallest page, and
    // the log with its message editor would make the whole window tall.
    auto *scroll = new QScrollArea(TabSheet2);
    scroll->setObjectName(QStringLiteral("LogScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // setWidget moves the log page into the scroll area's viewport. EditorPanel can only be copied
    // after the page has been built, and its page size is read once the page is in place.
    LogPage = new MissionLogPage(scroll);
    scroll->setWidget(LogPage);
    EditorPanel = LogPage->EditorPanel;
    actions->addWidget(scroll);
    LogPage->readPageSize();

    auto *buttons = new QHBoxLayout;
    // The five transition buttons and OKBtn are created hidden, so at first only "Закрыть" shows
    // in the row. NeedSaveLabel sits just left of OKBtn.
    FinishBtn = button(this, "FinishBtn", QStringLiteral("Завершить"));
    ShelveBtn = button(this, "ShelveBtn", QStringLiteral("В архив"));
    ReturnBtn = button(this, "ReturnBtn", QStringLiteral("На исполнение"));
    AcceptBtn = button(this, "AcceptBtn", QStringLiteral("Принять"));
    DiscardBtn = button(this, "DiscardBtn", QStringLiteral("Отклонить"));
    NeedSaveLabel = redStar(this, "NeedSaveLabel");
    NeedSaveLabel->hide();
    OKBtn = button(this, "OKBtn", QStringLiteral("Создать"), QStringLiteral("Сохранение поручения"));
    CancelBtn = button(this, "CancelBtn", QStringLiteral("Закрыть"));
    // A hidden button leaves no gap: "В архив" takes the place of "Завершить".
    for (QPushButton *b : {FinishBtn, ShelveBtn, ReturnBtn, AcceptBtn, DiscardBtn}) {
        buttons->addWidget(b);
        b->hide();
    }
    buttons->addStretch();
    buttons->addWidget(NeedSaveLabel);
    buttons->addWidget(OKBtn);
    OKBtn->hide();
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    auto *status = new QHBoxLayout;
    // A width of 0 means no minimum and stretch 1. StatusPanel2 therefore takes all remaining
    // width, while panels 0 and 1 keep at least 280 and 200 pixels and do not stretch.
    auto panel = [&](QLabel *&l, const char *name, int width) {
        l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::RichText);
        l->setFrameShape(QFrame::StyledPanel);
        l->setContentsMargins(4, 1, 4, 1);
        if (width)
            l->setMinimumWidth(width);
        status->addWidget(l, width ? 0 : 1);
    };
    panel(StatusPanel0, "StatusPanel0", 280);
    panel(StatusPanel1, "StatusPanel1", 200);
    panel(StatusPanel2, "StatusPanel2", 0);
    status->setSpacing(2);
    layout->addLayout(status);

    // Each of the twelve boxes reports itself to BlankBoxClick. QCheckBox::clicked fires on user
    // clicks but not on setChecked, so the default checks set in buildBlankOptions do not call the
    // handler.
    for (QCheckBox *box : {TitleStar, TitleEdit, PostStar, PostEdit, FinishStar, FinishEdit, DescriptionStar,
                           DescriptionEdit, AttachmentStar, AttachmentEdit, WorkgroupStar, WorkgroupEdit})
        connect(box, &QCheckBox::clicked, this, [this, box] { BlankBoxClick(box); });

    // The timer ticks once a second but is not started here.
    CountdownTimer = new QTimer(this);
    CountdownTimer->setObjectName(QStringLiteral("CountdownTimer"));
    CountdownTimer->setInterval(1000);
}
