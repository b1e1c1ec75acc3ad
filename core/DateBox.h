#pragma once
#include <QDate>
#include <QDateEdit>

class QCalendarWidget;

// Every calendar of the program: Russian names, weeks from Monday.
void russianCalendar(QCalendarWidget *calendar);

// A date box that may hold no date: the earliest date stands for it and is
// shown blank. An empty box still takes typing (the first digit starts from
// today's date) and its calendar opens at today, not at the empty value.
class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget *parent = nullptr);
    static QDate noDate() { return QDate(1900, 1, 1); }
    bool isEmpty() const { return date() == noDate(); }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
