#include "Collate.h"

#include <QCollator>
#include <QTreeWidget>
#include <algorithm>

namespace {
const QCollator &collator() {
    static const QCollator c = [] {
        QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return c;
}

void sortChildren(QTreeWidgetItem *node) {
    QList<QTreeWidgetItem *> kids = node->takeChildren();
    std::stable_sort(kids.begin(), kids.end(), [](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        return Collate::less(a->text(0), b->text(0));
    });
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
    std::stable_sort(items.begin(), items.end(), [](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        return less(a->text(0), b->text(0));
    });
    for (QTreeWidgetItem *item : std::as_const(items))
        sortChildren(item);
}
