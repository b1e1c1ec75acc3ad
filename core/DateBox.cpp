#include "DateBox.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QSignalBlocker>

void russianCalendar(QCalendarWidget *calendar) {
    calendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(true);
}

DateBox::DateBox(QWidget *parent) : QDateEdit(parent) {
    setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setMinimumDate(noDate());
    setSpecialValueText(QStringLiteral(" "));
    setDate(noDate());
    setCalendarPopup(true);
    QCalendarWidget *calendar = calendarWidget();
    russianCalendar(calendar);
    calendar->installEventFilter(this);
}

void DateBox::keyPressEvent(QKeyEvent *e) {
    // The blank text of the empty value takes no digit: start from today
    // with the day selected, so the typed digits replace it.
    const QString typed = e->text();
    if (isEmpty() && !isReadOnly() && typed.size() == 1 && typed.at(0).isDigit()) {
        setDate(QDate::currentDate());
        setCurrentSection(QDateTimeEdit::DaySection);
        setSelectedSection(QDateTimeEdit::DaySection);
    }
    QDateEdit::keyPressEvent(e);
}

bool DateBox::eventFilter(QObject *watched, QEvent *event) {
    // The pop-up was just given the box's value; an empty box shows today
    // instead of the earliest date. Quietly: only a click chooses a date.
    if (event->type() == QEvent::Show && watched == calendarWidget() && isEmpty()) {
        QCalendarWidget *calendar = calendarWidget();
        const QSignalBlocker quiet(calendar);
        calendar->setSelectedDate(QDate::currentDate());
        calendar->showSelectedDate();
    }
    return QDateEdit::eventFilter(watched, event);
}
