/*
 * Fills, reads, selects and removes rows of a QListWidget, always matching by the name held in
 * each item's Qt::UserRole data and never by the displayed text.
 */
#include "NameList.h"

#include <QListWidget>

namespace NameList {

void fill(QListWidget *list, const QStringList &names) {
    list->clear();
    for (const QString &name : names) {
        auto *item = new QListWidgetItem(QStringLiteral(" ") + name, list);
        item->setData(Qt::UserRole, name);
    }
}

// Only the first selected item counts. With nothing selected the result is an empty QString, which
// callers read as "no choice".
QString selected(const QListWidget *list) {
    const QList<QListWidgetItem *> items = list->selectedItems();
    return items.isEmpty() ? QString() : items.first()->data(Qt::UserRole).toString();
}

// A linear scan by the stored name in which the first match wins. It makes the item current and
// selected and scrolls it into view. When no name matches it returns false and leaves the
// selection as it was.
bool select(QListWidget *list, const QString &name) {
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        if (item->data(Qt::UserRole).toString() == name) {
            list->setCurrentItem(item);
            item->setSelected(true);
            list->scrollToItem(item);
            return true;
        }
    }
    return false;
}

bool removeSelected(QListWidget *list) {
    const QList<QListWidgetItem *> items = list->selectedItems();
    if (items.isEmpty())
        return false;
    // takeItem only detaches the row from the list, so the item is deleted here to free it.
    delete list->takeItem(list->row(items.first()));
    return true;
}

} // namespace NameList
