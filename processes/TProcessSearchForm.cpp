/*
 * Builds the process search window: a phrase box, a status choice switched on by its checkbox, and
 * creation and completion periods each switched on by their own checkbox. On Find, criteria()
 * reads the widgets into a SearchCriteria. Empty criteria are refused with a warning; otherwise
 * the criteria are sent to the calling viewer as text and the window closes. An event filter on
 * the phrase box selects its text whenever it regains focus.
 */
#include "TProcessSearchForm.h"

#include "core/CriteriaRows.h"
#include "core/ListParts.h"
#include "core/Msg.h"
#include "core/TGenMDIForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

QDate TProcessSearchForm::noDate() {
    return CriteriaRows::noDate();
}

TProcessSearchForm::TProcessSearchForm(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(QStringLiteral("Поиск процесса"));
    auto *layout = new QVBoxLayout(this);

    FindText =
        CriteriaRows::addTextBox(layout, this, QStringLiteral("FindText"), QStringLiteral("Ключевая фраза:"));
    // Needed so that eventFilter below receives the phrase box's focus events.
    FindText->installEventFilter(this);

    auto *events = new QGroupBox(QStringLiteral("Событийные условия"), this);
    auto *grid = new QGridLayout(events);
    UseStatus = new QCheckBox(QStringLiteral("Статус:"), events);
    UseStatus->setObjectName(QStringLiteral("UseStatus"));
    Status = CriteriaRows::newListBox(events, QStringLiteral("Status"),
                                      {QStringLiteral("Текущий"), QStringLiteral("Завершенный")},
                                      QStringLiteral("Статус:"));
    grid->addWidget(UseStatus, 0, 0);
    // The list spans columns 1 to 4, the same width as a period's two labels and two date boxes.
    grid->addWidget(Status, 0, 1, 1, 4);
    CriteriaRows::switchList(UseStatus, Status);

    // Builds one period row: the checkbox in column 0, the "с" label and from-box in columns 1 and
    // 2, and the "по" label and to-box in columns 3 and 4; each date box gets the period caption
    // joined to its label, for example "Период создания: с".
    auto period = [&](int row, QCheckBox *&use, const char *useName, const QString &caption, QDateEdit *&from,
                      const char *fromName, QDateEdit *&to, const char *toName) {
        use = new QCheckBox(caption, events);
        use->setObjectName(QString::fromLatin1(useName));
        grid->addWidget(use, row, 0);
        QDateEdit *edits[2];
        const char *names[] = {fromName, toName};
        const char *labels[] = {"с", "по"};
        for (int i = 0; i < 2; ++i) {
            auto *label = new QLabel(QString::fromUtf8(labels[i]), events);
            edits[i] = CriteriaRows::newDateBox(events, QString::fromLatin1(names[i]),
                                                caption + QLatin1Char(' ') + QString::fromUtf8(labels[i]));
            label->setBuddy(edits[i]);
            grid->addWidget(label, row, 1 + 2 * i);
            grid->addWidget(edits[i], row, 2 + 2 * i);
        }
        from = edits[0];
        to = edits[1];
        // A checked period starts from today; an unchecked one holds no dates.
        CriteriaRows::switchDates(use, {from, to});
    };
    period(1, UseCreateDate, "UseCreateDate", QStringLiteral("Период создания:"), CreateDateFrom,
           "CreateDateFrom", CreateDateTo, "CreateDateTo");
    period(2, UseFinishDate, "UseFinishDate", QStringLiteral("Период завершения:"), FinishDateFrom,
           "FinishDateFrom", FinishDateTo, "FinishDateTo");
    layout->addWidget(events);
    layout->addStretch();

    const QList<QPushButton *> buttons = addButtonRow(
        layout, this, {{"FindBtn", QStringLiteral("Найти")}, {"CancelBtn", QStringLiteral("Закрыть")}});
    FindBtn = buttons[0];
    CancelBtn = buttons[1];

    connect(FindBtn, &QPushButton::clicked, this, &TProcessSearchForm::FindBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { closeWindow(); });
    setWindowKeys([this] { FindBtnClick(); });
    resize(480, 260);
}

TProcessSearchForm *TProcessSearchForm::open(TGenMDIForm *main, int caller) {
    return main->openChild<TProcessSearchForm>(main->MakeWindowName(QStringLiteral("ProcessSearchForm")), 7,
                                               [caller](TProcessSearchForm *f) { f->setCaller(caller); });
}

// The phrase box's focus-in is answered with a zero timer, so selectAll runs after the focus event
// has been handled rather than inside it; every event then goes on to the base filter.
bool TProcessSearchForm::eventFilter(QObject *watched, QEvent *event) {
    // Coming back to the phrase selects it whole, so a new phrase replaces
    // the old one as it is typed, and nothing typed is lost on the way.
    if (watched == FindText && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, FindText, &QLineEdit::selectAll);
    return TChildForm::eventFilter(watched, event);
}

ViewerData::SearchCriteria TProcessSearchForm::criteria() const {
    ViewerData::SearchCriteria c;
    c.phrase = FindText->text();
    // Status is set only when its checkbox is on and the list has a selection; index 0 maps to
    // Current and any other index to Finished, and otherwise c.status keeps its default.
    if (UseStatus->isChecked() && Status->currentIndex() >= 0)
        c.status = Status->currentIndex() == 0 ? ViewerData::SearchCriteria::Current
                                               : ViewerData::SearchCriteria::Finished;
    // Each bound goes through chosenDate together with its period's checkbox.
    c.createdFrom = CriteriaRows::chosenDate(UseCreateDate, CreateDateFrom);
    c.createdTo = CriteriaRows::chosenDate(UseCreateDate, CreateDateTo);
    c.finishedFrom = CriteriaRows::chosenDate(UseFinishDate, FinishDateFrom);
    c.finishedTo = CriteriaRows::chosenDate(UseFinishDate, FinishDateTo);
    return c;
}

void TProcessSearchForm::FindBtnClick() {
    const ViewerData::SearchCriteria c = criteria();
    // With nothing to search for, the window stays open after the warning.
    if (c.isEmpty()) {
        Msg::warning(QStringLiteral("Условия поиска не заданы."));
        return;
    }
    // The criteria travel as text; the viewer turns them back into criteria with fromText.
    replyToCaller(38, c.toText());
    closeWindow();
}
