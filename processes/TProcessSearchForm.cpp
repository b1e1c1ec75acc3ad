#include "TProcessSearchForm.h"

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

namespace {
// The earliest date stands for "no date": the box shows it as blank.
const QDate kNoDate(1900, 1, 1);

QDate dateOf(const QCheckBox *use, const QDateEdit *edit) {
    return use->isChecked() && edit->date() != kNoDate ? edit->date() : QDate();
}
} // namespace

QDate TProcessSearchForm::noDate() {
    return kNoDate;
}

TProcessSearchForm::TProcessSearchForm(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(QStringLiteral("Поиск процесса"));
    auto *layout = new QVBoxLayout(this);

    auto *phraseLabel = new QLabel(QStringLiteral("Ключевая фраза:"), this);
    FindText = new QLineEdit(this);
    FindText->setObjectName(QStringLiteral("FindText"));
    FindText->setMaxLength(255);
    FindText->installEventFilter(this);
    phraseLabel->setBuddy(FindText);
    layout->addWidget(phraseLabel);
    layout->addWidget(FindText);

    auto *events = new QGroupBox(QStringLiteral("Событийные условия"), this);
    auto *grid = new QGridLayout(events);
    UseStatus = new QCheckBox(QStringLiteral("Статус:"), events);
    UseStatus->setObjectName(QStringLiteral("UseStatus"));
    Status = new QComboBox(events);
    Status->setObjectName(QStringLiteral("Status"));
    Status->addItems({QStringLiteral("Текущий"), QStringLiteral("Завершенный")});
    Status->setCurrentIndex(-1);
    Status->setEnabled(false);
    Status->setAccessibleName(QStringLiteral("Статус:"));
    grid->addWidget(UseStatus, 0, 0);
    grid->addWidget(Status, 0, 1, 1, 4);
    connect(UseStatus, &QCheckBox::toggled, this, [this](bool on) {
        Status->setEnabled(on);
        Status->setCurrentIndex(on ? 0 : -1);
    });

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
            auto *e = new QDateEdit(events);
            e->setObjectName(QString::fromLatin1(names[i]));
            e->setCalendarPopup(true);
            e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
            e->setMinimumDate(kNoDate);
            e->setSpecialValueText(QStringLiteral(" "));
            e->setDate(kNoDate);
            e->setEnabled(false);
            e->setAccessibleName(caption + QLatin1Char(' ') + QString::fromUtf8(labels[i]));
            label->setBuddy(e);
            grid->addWidget(label, row, 1 + 2 * i);
            grid->addWidget(e, row, 2 + 2 * i);
            edits[i] = e;
        }
        from = edits[0];
        to = edits[1];
        QDateEdit *a = from, *b = to;
        connect(use, &QCheckBox::toggled, this, [a, b](bool on) {
            a->setEnabled(on);
            b->setEnabled(on);
            // A checked period starts from today; an unchecked one holds no dates.
            const QDate d = on ? QDate::currentDate() : kNoDate;
            a->setDate(d);
            b->setDate(d);
        });
    };
    period(1, UseCreateDate, "UseCreateDate", QStringLiteral("Период создания:"), CreateDateFrom,
           "CreateDateFrom", CreateDateTo, "CreateDateTo");
    period(2, UseFinishDate, "UseFinishDate", QStringLiteral("Период завершения:"), FinishDateFrom,
           "FinishDateFrom", FinishDateTo, "FinishDateTo");
    layout->addWidget(events);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    FindBtn = new QPushButton(QStringLiteral("Найти"), this);
    FindBtn->setObjectName(QStringLiteral("FindBtn"));
    FindBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(FindBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    connect(FindBtn, &QPushButton::clicked, this, &TProcessSearchForm::FindBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { closeWindow(); });
    setWindowKeys([this] { FindBtnClick(); });
    resize(480, 260);
}

TProcessSearchForm *TProcessSearchForm::open(TGenMDIForm *main, int caller) {
    return main->openChild<TProcessSearchForm>(main->MakeWindowName(QStringLiteral("ProcessSearchForm")), 7,
                                               [caller](TProcessSearchForm *f) { f->setCaller(caller); });
}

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
    if (UseStatus->isChecked() && Status->currentIndex() >= 0)
        c.status = Status->currentIndex() == 0 ? ViewerData::SearchCriteria::Current
                                               : ViewerData::SearchCriteria::Finished;
    c.createdFrom = dateOf(UseCreateDate, CreateDateFrom);
    c.createdTo = dateOf(UseCreateDate, CreateDateTo);
    c.finishedFrom = dateOf(UseFinishDate, FinishDateFrom);
    c.finishedTo = dateOf(UseFinishDate, FinishDateTo);
    return c;
}

void TProcessSearchForm::FindBtnClick() {
    const ViewerData::SearchCriteria c = criteria();
    if (c.isEmpty()) {
        Msg::warning(QStringLiteral("Условия поиска не заданы."));
        return;
    }
    replyToCaller(38, c.toText());
    closeWindow();
}
