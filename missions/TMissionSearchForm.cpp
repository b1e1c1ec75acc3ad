/*
 * Builds the mission search window: a phrase box, dated and status conditions each behind its own
 * check box, and two tabs for the people. The people's names and IDs come back from picker windows
 * through reply slots, which ReadReplies reads. FindBtnClick checks the input, takes the criteria
 * from criteria(), writes them as text and the current tab index to the caller's slots 4 and 5,
 * and closes. The caller number is set once, by open.
 */
#include "TMissionSearchForm.h"

#include "core/CriteriaRows.h"
#include "core/ListParts.h"
#include "core/Msg.h"
#include "core/TGenMDIForm.h"
#include "org/Pickers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Status codes by position in the Status list: criteria() uses the chosen index as the position,
// so the fourth entry, «Завершенное» at index 3, gives status 5. The order must match the five
// captions given to Status below.
const int kStatusCodes[] = {1, 2, 3, 5, 7};
} // namespace

TMissionSearchForm::TMissionSearchForm(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(QStringLiteral("Поиск поручения"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("<b>Поиск поручения</b>"), this);
    heading->setObjectName(QStringLiteral("Heading"));
    layout->addWidget(heading);

    FindText =
        CriteriaRows::addTextBox(layout, this, QStringLiteral("FindText"), QStringLiteral("Ключевая фраза:"));
    // The phrase box is watched by this form's eventFilter, which selects its text whenever it
    // gains focus.
    FindText->installEventFilter(this);

    auto *events = new QGroupBox(QStringLiteral("Событийные условия"), this);
    CriteriaRows::Grid rows(events);
    // Each row gets the member that then holds its check box and returns its date edit; criteria()
    // reads both of them together.
    CreateDate = rows.addDate(UseCreateDate, "UseCreateDate", "CreateDate", QStringLiteral("Дата создания:"));
    FinishNeedDate = rows.addDate(UseFinishNeedDate, "UseFinishNeedDate", "FinishNeedDate",
                                  QStringLiteral("Дата окончания:"));
    AcceptDate = rows.addDate(UseAcceptDate, "UseAcceptDate", "AcceptDate", QStringLiteral("Дата принятия:"));
    DiscardDate =
        rows.addDate(UseDiscardDate, "UseDiscardDate", "DiscardDate", QStringLiteral("Дата отклонения:"));
    FinishDate =
        rows.addDate(UseFinishDate, "UseFinishDate", "FinishDate", QStringLiteral("Дата завершения:"));
    ShelveDate = rows.addDate(UseShelveDate, "UseShelveDate", "ShelveDate",
                              QStringLiteral("Дата отправления в архив:"));
    Status = rows.addList(UseStatus, "UseStatus", "Status", QStringLiteral("Статус:"),
                          {QStringLiteral("Новое"), QStringLiteral("Принятое"), QStringLiteral("Отклоненное"),
                           QStringLiteral("Завершенное"), QStringLiteral("Архив")});
    layout->addWidget(events);

    SearchType = new QTabWidget(this);
    SearchType->setObjectName(QStringLiteral("SearchType"));
    // Builds one tab page: a check box, a read-only edit for the chosen name and a button that
    // opens the picker. The pointer parameters are references, so the new widgets land straight in
    // the members passed in. Because the edit is read-only, the name changes only through
    // ReadReplies, which sets it together with the ID.
    auto personTab = [&](QCheckBox *&use, const char *useName, const QString &caption, QLineEdit *&edit,
                         const char *editName, QPushButton *&button, const char *buttonName) {
        auto *page = new QWidget(SearchType);
        auto *h = new QHBoxLayout(page);
        use = new QCheckBox(caption, page);
        use->setObjectName(QString::fromLatin1(useName));
        edit = new QLineEdit(page);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setReadOnly(true);
        edit->setAccessibleName(caption);
        button = new QPushButton(QStringLiteral("Выбрать..."), page);
        button->setObjectName(QString::fromLatin1(buttonName));
        button->setAccessibleName(caption + QStringLiteral(" выбрать"));
        h->addWidget(use);
        h->addWidget(edit, 1);
        h->addWidget(button);
        return page;
    };
    // Tab 0 holds the creator and tab 1 the worker. FindBtnClick sends the current index to the
    // caller, while criteria() takes each person whenever that person's box is ticked, whichever
    // tab is shown.
    SearchType->addTab(personTab(UseCreator, "UseCreator", QStringLiteral("От кого:"), Creator, "Creator",
                                 SelectCreatorBtn, "SelectCreatorBtn"),
                       QStringLiteral("Мне"));
    SearchType->addTab(personTab(UseWorker, "UseWorker", QStringLiteral("Кому:"), Worker, "Worker",
                                 SelectWorkerBtn, "SelectWorkerBtn"),
                       QStringLiteral("От меня"));
    layout->addWidget(SearchType);
    layout->addStretch();

    const QList<QPushButton *> buttons = addButtonRow(
        layout, this, {{"FindBtn", QStringLiteral("Найти")}, {"CancelBtn", QStringLiteral("Закрыть")}});
    FindBtn = buttons[0];
    CancelBtn = buttons[1];

    connect(FindBtn, &QPushButton::clicked, this, &TMissionSearchForm::FindBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { closeWindow(); });
    connect(SelectCreatorBtn, &QPushButton::clicked, this, &TMissionSearchForm::SelectCreatorBtnClick);
    connect(SelectWorkerBtn, &QPushButton::clicked, this, &TMissionSearchForm::SelectWorkerBtnClick);
    // The window keys run FindBtnClick, so they pass the same checks as the Найти button.
    setWindowKeys([this] { FindBtnClick(); });
    resize(440, 480);
}

// Opens the search through the main window under a name made by MakeWindowName. The callback hands
// the caller's window number to setCaller, and replyToCaller later answers that window.
TMissionSearchForm *TMissionSearchForm::open(TGenMDIForm *main, int caller) {
    return main->openChild<TMissionSearchForm>(main->MakeWindowName(QStringLiteral("MissionSearchForm")), 7,
                                               [caller](TMissionSearchForm *f) { f->setCaller(caller); });
}

QStringList TMissionSearchForm::dependentFamilies() const {
    return {QStringLiteral("MissionSearchSelectWorkerForm")};
}

// The zero timer defers the selection until after the focus event and any mouse press that gave
// the focus. Without it, the press would place the cursor and drop the selection. With FindText as
// the context object, the call is dropped if the box is gone.
bool TMissionSearchForm::eventFilter(QObject *watched, QEvent *event) {
    // Coming back to the phrase selects it whole, so a new phrase replaces
    // the old one as it is typed, and nothing typed is lost on the way.
    if (watched == FindText && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, FindText, &QLineEdit::selectAll);
    return TChildForm::eventFilter(watched, event);
}

// Slots 9 and 10 hold the creator's name and ID, and 11 and 12 the worker's. A pair counts only
// with a non-empty name and an ID above zero. toInt gives 0 for text that is not a number, so an
// empty or broken ID leaves the previous choice and its check box as they were.
void TMissionSearchForm::ReadReplies() {
    const QString creatorName = takeReply(9);
    const QString creatorId = takeReply(10);
    if (!creatorName.isEmpty() && creatorId.toInt() > 0) {
        Creator->setText(creatorName);
        m_creatorId = creatorId.toInt();
        UseCreator->setChecked(true);
    }
    const QString workerName = takeReply(11);
    const QString workerId = takeReply(12);
    if (!workerName.isEmpty() && workerId.toInt() > 0) {
        Worker->setText(workerName);
        m_workerId = workerId.toInt();
        UseWorker->setChecked(true);
    }
}

void TMissionSearchForm::SelectCreatorBtnClick() {
    Pickers::missionSearchAuthor(mainForm(), windowNumber());
}

void TMissionSearchForm::SelectWorkerBtnClick() {
    Pickers::missionSearchWorker(mainForm(), windowNumber());
}

// The phrase is always taken. Each person and the status are taken only while ticked, and each
// date goes through CriteriaRows::chosenDate with its check box. A ticked Status with no current
// entry (index -1) adds no status, which also keeps the index inside kStatusCodes.
MissionList::SearchCriteria TMissionSearchForm::criteria() const {
    MissionList::SearchCriteria c;
    c.phrase = FindText->text();
    if (UseCreator->isChecked())
        c.creatorId = m_creatorId;
    if (UseWorker->isChecked())
        c.workerId = m_workerId;
    if (UseStatus->isChecked() && Status->currentIndex() >= 0)
        c.status = kStatusCodes[Status->currentIndex()];
    c.created = CriteriaRows::chosenDate(UseCreateDate, CreateDate);
    c.finishNeed = CriteriaRows::chosenDate(UseFinishNeedDate, FinishNeedDate);
    c.accepted = CriteriaRows::chosenDate(UseAcceptDate, AcceptDate);
    c.discarded = CriteriaRows::chosenDate(UseDiscardDate, DiscardDate);
    c.finished = CriteriaRows::chosenDate(UseFinishDate, FinishDate);
    c.shelved = CriteriaRows::chosenDate(UseShelveDate, ShelveDate);
    return c;
}

// Refuses a ticked person who has no ID yet, since criteria() would carry ID 0, and then refuses
// criteria that report isEmpty(). Only when every check passes are both replies written and the
// window closed; each refusal leaves the window open with its input.
void TMissionSearchForm::FindBtnClick() {
    if (UseCreator->isChecked() && m_creatorId == 0) {
        Msg::warning(QStringLiteral("Не задан автор."));
        return;
    }
    if (UseWorker->isChecked() && m_workerId == 0) {
        Msg::warning(QStringLiteral("Не задан ответственный исполнитель."));
        return;
    }
    const MissionList::SearchCriteria c = criteria();
    if (c.isEmpty()) {
        Msg::warning(QStringLiteral("Условия поиска не заданы."));
        return;
    }
    replyToCaller(4, c.toText());
    replyToCaller(5, QString::number(SearchType->currentIndex()));
    closeWindow();
}
