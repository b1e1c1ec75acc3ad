#pragma once
#include <QString>
#include <QStringList>

class QListWidget;

// A list of names drawn with one leading blank; the name itself travels in
// the item's user data, so the blank never reaches a statement.
namespace NameList {
void fill(QListWidget *list, const QStringList &names);
QString selected(const QListWidget *list);
bool select(QListWidget *list, const QString &name);
// Takes the selected item away; false when none is selected.
bool removeSelected(QListWidget *list);
} // namespace NameList
