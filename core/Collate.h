#pragma once
#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

// Names shown to a user are ordered as a Russian reader expects: letter
// case does not count and "Ё" stands beside "Е", not after "Я".
namespace Collate {
bool less(const QString &a, const QString &b);
// Sorts in place; equal names keep their order.
void sort(QStringList &names);
QStringList sorted(QStringList names);
// Sorts the children of every node of the tree by their first column.
void sortTree(QTreeWidget *tree);
// The same for nodes not (yet) in a tree: the list itself and every node below.
void sortItems(QList<QTreeWidgetItem *> &items);
} // namespace Collate
