/*
 * Builds the condition rows of the search windows. Grid puts each row's check box in column 0 and
 * its value in column 1, then advances to the next row. Value widgets start disabled and empty;
 * switchDates and switchList connect the check box so ticking enables them with a starting value
 * and unticking empties them again. chosenDate reads a row back as a date, or an invalid date when
 * the row does not apply.
 */
#include "CriteriaRows.h"

#include "DateBox.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace CriteriaRows {

QLineEdit *addTextBox(QBoxLayout *layout, QWidget *parent, const QString &name, const QString &caption) {
    auto *label = new QLabel(caption, parent);
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // The line edit refuses input past 255 characters.
    edit->setMaxLength(255);
    // The label's shortcut moves focus to the box.
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit);
    return edit;
}

QDate noDate() {
    return DateBox::noDate();
}

QDateEdit *newDateBox(QWidget *parent, const QString &name, const QString &accessibleName) {
    auto *e = new DateBox(parent);
    e->setObjectName(name);
    // A DateBox starts at noDate(), shown blank; it stays disabled until its check box is ticked.
    e->setEnabled(false);
    e->setAccessibleName(accessibleName);
    return e;
}

QComboBox *newListBox(QWidget *parent, const QString &name, const QStringList &items,
                      const QString &accessibleName) {
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    // Index -1 shows no entry chosen until the row is switched on.
    box->setCurrentIndex(-1);
    box->setEnabled(false);
    box->setAccessibleName(accessibleName);
    return box;
}

void switchDates(QCheckBox *use, const QList<QDateEdit *> &dates) {
    // The check box is the connection's context, so the connection ends when the check box is
    // destroyed. Ticking sets every box to today; unticking puts noDate() back, which DateBox
    // shows blank.
    QObject::connect(use, &QCheckBox::toggled, use, [dates](bool on) {
        for (QDateEdit *e : dates) {
            e->setEnabled(on);
            e->setDate(on ? QDate::currentDate() : noDate());
        }
    });
}

void switchList(QCheckBox *use, QComboBox *list) {
    // The list is the context here, so the connection ends when the list is destroyed.
    QObject::connect(use, &QCheckBox::toggled, list, [list](bool on) {
        list->setEnabled(on);
        list->setCurrentIndex(on ? 0 : -1);
    });
}

QDate chosenDate(const QCheckBox *use, const QDateEdit *edit) {
    // Example: a ticked row whose box still holds noDate(), or any unticked row, gives QDate(),
    // which callers read as "no condition".
    return use->isChecked() && edit->date() != noDate() ? edit->date() : QDate();
}

Grid::Grid(QWidget *box) : m_box(box), m_layout(new QGridLayout(box)) {}

// The new check box is stored through the caller's pointer reference and placed at the current
// row; m_row is not advanced here, so its value goes beside it.
QCheckBox *Grid::addCheck(QCheckBox *&use, const char *useName, const QString &caption) {
    use = new QCheckBox(caption, m_box);
    use->setObjectName(QString::fromLatin1(useName));
    m_layout->addWidget(use, m_row, 0);
    return use;
}

QDateEdit *Grid::addDate(QCheckBox *&use, const char *useName, const char *editName, const QString &caption) {
    addCheck(use, useName, caption);
    QDateEdit *e = newDateBox(m_box, QString::fromLatin1(editName), caption);
    // The date box takes column 1 of the same row, then m_row moves on to the next row.
    m_layout->addWidget(e, m_row++, 1);
    switchDates(use, {e});
    return e;
}

QComboBox *Grid::addList(QCheckBox *&use, const char *useName, const char *listName, const QString &caption,
                         const QStringList &items, bool switched) {
    addCheck(use, useName, caption);
    QComboBox *box = newListBox(m_box, QString::fromLatin1(listName), items, caption);
    m_layout->addWidget(box, m_row++, 1);
    // With switched false the caller connects the check box itself, so the list stays disabled
    // until it does.
    if (switched)
        switchList(use, box);
    return box;
}

} // namespace CriteriaRows
