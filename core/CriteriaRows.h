#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QBoxLayout;
class QGridLayout;
class QLineEdit;
class QWidget;

// The condition rows of the search windows: a check box that turns on the
// value beside it. A date box holds noDate(), shown blank, until its check
// box is ticked, and then starts from today; a list starts at its first entry.
namespace CriteriaRows {

// A text box of up to 255 characters under its label.
QLineEdit *addTextBox(QBoxLayout *layout, QWidget *parent, const QString &name, const QString &caption);

// The earliest date stands for "no date".
QDate noDate();
QDateEdit *newDateBox(QWidget *parent, const QString &name, const QString &accessibleName);
QComboBox *newListBox(QWidget *parent, const QString &name, const QStringList &items,
                      const QString &accessibleName);
// The check box turns the boxes on and off as described above.
void switchDates(QCheckBox *use, const QList<QDateEdit *> &dates);
void switchList(QCheckBox *use, QComboBox *list);
// The date a row asks for; invalid when the row is off or holds no date.
QDate chosenDate(const QCheckBox *use, const QDateEdit *edit);

// Rows of a check box and its value, one under another in a grid.
class Grid {
public:
    explicit Grid(QWidget *box);
    QDateEdit *addDate(QCheckBox *&use, const char *useName, const char *editName, const QString &caption);
    // A list whose check box the caller switches itself when it does more.
    QComboBox *addList(QCheckBox *&use, const char *useName, const char *listName, const QString &caption,
                       const QStringList &items, bool switched = true);
    QGridLayout *layout() const { return m_layout; }

private:
    QCheckBox *addCheck(QCheckBox *&use, const char *useName, const QString &caption);
    QWidget *m_box;
    QGridLayout *m_layout;
    int m_row = 0;
};

} // namespace CriteriaRows
