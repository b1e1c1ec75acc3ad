#include "Collate.h"

#include <QCollator>
#include <QTreeWidget>
#include <algorithm>
#include <utility>
#include <vector>

namespace {
const QCollator &collator() {
    static const QCollator c = [] {
        QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return c;
}

// Sorts nodes by their first column. Each name's sort key is made once:
// comparing keys is far cheaper than comparing names, which a tree of
// thousands of nodes does many times over.
void sortNodes(QList<QTreeWidgetItem *> &nodes) {
    if (nodes.size() < 2)
        return;
    std::vector<std::pair<QCollatorSortKey, QTreeWidgetItem *>> keyed;
    keyed.reserve(size_t(nodes.size()));
    for (QTreeWidgetItem *n : std::as_const(nodes))
        keyed.emplace_back(collator().sortKey(n->text(0)), n);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    for (qsizetype i = 0; i < nodes.size(); ++i)
        nodes[i] = keyed[size_t(i)].second;
}

void sortChildren(QTreeWidgetItem *node) {
    if (node->childCount() == 0)
        return;
    QList<QTreeWidgetItem *> kids = node->takeChildren();
    sortNodes(kids);
    node->addChildren(kids);
    for (QTreeWidgetItem *k : kids)
        sortChildren(k);
}
} // namespace

bool Collate::less(const QString &a, const QString &b) {
    return collator().compare(a, b) < 0;
}

void Collate::sort(QStringList &names) {
    std::stable_sort(names.begin(), names.end(), less);
}

QStringList Collate::sorted(QStringList names) {
    sort(names);
    return names;
}

void Collate::sortTree(QTreeWidget *tree) {
    // The invisible root holds the top-level nodes as its children.
    sortChildren(tree->invisibleRootItem());
}

void Collate::sortItems(QList<QTreeWidgetItem *> &items) {
    sortNodes(items);
    for (QTreeWidgetItem *item : std::as_const(items))
        sortChildren(item);
}
