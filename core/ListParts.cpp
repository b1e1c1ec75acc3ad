/*
 * Builds the pieces the list windows share: labels and a button row added to a caller's box
 * layout, the row menu and the header menu, and helpers that read a QTableWidget row's ID and its
 * bold mark. Every widget, layout and menu gets `owner` as parent, so it is deleted with it, and
 * gets an object name to be found by. Menu actions run the std::function values passed in, copied
 * into the connections. popupReadMarkMenu expects a ReadMarkMenu made by newReadMarkMenu and
 * enables only the read mark the clicked row lacks.
 */
#include "ListParts.h"

#include <QAction>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

// The label starts empty and takes rich text, so the caller can later set a heading with markup.
QLabel *addHeading(QBoxLayout *layout, QWidget *owner, const QString &name) {
    auto *l = new QLabel(owner);
    l->setObjectName(name);
    l->setTextFormat(Qt::RichText);
    l->setMinimumHeight(24);
    layout->addWidget(l);
    return l;
}

// A styled panel frame and small margins make a plain label inside the layout look like a status
// bar.
QLabel *addStatusBar(QBoxLayout *layout, QWidget *owner, const QString &name) {
    auto *l = new QLabel(owner);
    l->setObjectName(name);
    l->setTextFormat(Qt::RichText);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumHeight(20);
    l->setContentsMargins(4, 1, 4, 1);
    layout->addWidget(l);
    return l;
}

QList<QPushButton *> addButtonRow(QBoxLayout *layout, QWidget *owner,
                                  std::initializer_list<std::pair<const char *, QString>> buttons,
                                  bool firstIsDefault) {
    QList<QPushButton *> out;
    auto *row = new QHBoxLayout;
    // The stretch comes before the buttons, so they all sit at the right edge.
    row->addStretch();
    for (const auto &[name, caption] : buttons) {
        auto *b = new QPushButton(caption, owner);
        b->setObjectName(QString::fromLatin1(name));
        // `out` is empty only on the first pass, so only the first button can be default; with
        // firstIsDefault false, none is.
        b->setDefault(out.isEmpty() && firstIsDefault);
        row->addWidget(b);
        out << b;
    }
    layout->addLayout(row);
    return out;
}

ReadMarkMenu newReadMarkMenu(QWidget *owner, const std::function<void()> &open,
                             const std::function<void()> &markRead, const std::function<void()> &markUnread,
                             const std::function<void()> &properties) {
    ReadMarkMenu m;
    m.menu = new QMenu(owner);
    m.menu->setObjectName(QStringLiteral("RowMenu"));
    // Each item is connected with `owner` as context, so the connection ends with the owner; `run`
    // is captured by value, so the callback outlives the caller's argument.
    auto item = [&m, owner](const char *name, const QString &text, const std::function<void()> &run) {
        QAction *a = m.menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        QObject::connect(a, &QAction::triggered, owner, [run] { run(); });
        return a;
    };
    m.open = item("OpenItem", QStringLiteral("Открыть"), open);
    // The default action is drawn in bold in the menu.
    m.menu->setDefaultAction(m.open);
    m.markRead = item("MarkReadItem", QStringLiteral("Пометить как прочитанное"), markRead);
    m.markUnread = item("MarkUnreadItem", QStringLiteral("Пометить как непрочитанное"), markUnread);
    m.menu->addSeparator();
    m.properties = item("PropertiesItem", QStringLiteral("Свойства"), properties);
    return m;
}

// Items are made only for columns `first` to headers.size()-1, and items[c] is written for each,
// so `items` needs at least headers.size() entries; entries below `first` are left as they were.
QMenu *addColumnMenu(QHeaderView *header, QWidget *owner, std::span<const char *const> headers, int first,
                     std::span<QAction *> items, const std::function<void(int column, bool shown)> &toggled) {
    auto *menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("HeaderMenu"));
    for (int c = first; c < int(headers.size()); ++c) {
        QAction *a = menu->addAction(QString::fromUtf8(headers[c]));
        // Column 3 gives "ColumnItem3".
        a->setObjectName(QStringLiteral("ColumnItem") + QString::number(c));
        a->setCheckable(true);
        items[c] = a;
        // The first column's item is checked, disabled and never connected, so `toggled` is never
        // called for it.
        if (c == first) {
            a->setChecked(true);
            a->setEnabled(false); // the first column is always shown
            continue;
        }
        QObject::connect(a, &QAction::toggled, owner, [toggled, c](bool on) { toggled(c, on); });
    }
    // Without CustomContextMenu the header would not emit customContextMenuRequested; `pos` comes
    // in header coordinates, hence mapToGlobal.
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(header, &QWidget::customContextMenuRequested, menu,
                     [menu, header](const QPoint &pos) { menu->popup(header->mapToGlobal(pos)); });
    return menu;
}

int selectedRowId(const QTableWidget *grid, int idColumn) {
    // The current row can stay set after the selection is cleared, so it counts only when it is
    // also selected; a missing ID cell or text that is no number also gives 0.
    const int row = grid->currentRow();
    if (row < 0 || !grid->selectionModel()->isRowSelected(row, QModelIndex()))
        return 0;
    const QTableWidgetItem *id = grid->item(row, idColumn);
    return id ? id->text().toInt() : 0;
}

bool isCellBold(const QTableWidget *grid, int row, int column) {
    // A missing cell counts as not bold.
    const QTableWidgetItem *cell = grid->item(row, column);
    return cell && cell->font().bold();
}

void setRowBold(QTableWidget *grid, int row, int firstColumn, int endColumn, bool bold) {
    // Starting from the grid's font changes only the weight; columns run from firstColumn up to
    // but not including endColumn, and empty cells are skipped.
    QFont f = grid->font();
    f.setBold(bold);
    for (int c = firstColumn; c < endColumn; ++c)
        if (QTableWidgetItem *cell = grid->item(row, c))
            cell->setFont(f);
}

void popupReadMarkMenu(QTableWidget *grid, const QPoint &pos, const ReadMarkMenu &menu,
                       const std::function<bool(int row)> &isBold) {
    // rowAt gives -1 below the last row, and then no menu opens.
    const int row = grid->rowAt(pos.y());
    if (row < 0)
        return;
    // selectRow also makes the row current, so selectedRowId gives this row's ID while the menu's
    // actions run.
    grid->selectRow(row);
    const bool bold = isBold(row);
    // Bold marks an unread row: a bold row offers only "mark read", a plain one only "mark
    // unread".
    menu.markRead->setEnabled(bold);
    menu.markUnread->setEnabled(!bold);
    // `pos` is in viewport coordinates, so the viewport maps it to the screen.
    menu.menu->popup(grid->viewport()->mapToGlobal(pos));
}
