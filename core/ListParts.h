#pragma once
#include <QList>
#include <QString>

#include <initializer_list>
#include <utility>

#include <functional>
#include <span>

class QAction;
class QPoint;
class QTableWidget;
class QBoxLayout;
class QHeaderView;
class QLabel;
class QMenu;
class QPushButton;
class QWidget;

// Parts the list windows share: the heading over the grid, "Открыть" and
// "Закрыть" under it, the status bar, the row menu with the read marks and
// the header menu that shows and hides columns. Each gets its object name.
QLabel *addHeading(QBoxLayout *layout, QWidget *owner, const QString &name);
QLabel *addStatusBar(QBoxLayout *layout, QWidget *owner, const QString &name = QStringLiteral("StatusBar"));

// A right-aligned row of buttons, each (object name, caption); the first is
// the default button unless told otherwise.
QList<QPushButton *> addButtonRow(QBoxLayout *layout, QWidget *owner,
                                  std::initializer_list<std::pair<const char *, QString>> buttons,
                                  bool firstIsDefault = true);

// "Открыть" (the default), "Пометить как прочитанное", "Пометить как
// непрочитанное", a separator and "Свойства", each running its action.
struct ReadMarkMenu {
    QMenu *menu = nullptr;
    QAction *open = nullptr;
    QAction *markRead = nullptr;
    QAction *markUnread = nullptr;
    QAction *properties = nullptr;
};
ReadMarkMenu newReadMarkMenu(QWidget *owner, const std::function<void()> &open,
                             const std::function<void()> &markRead, const std::function<void()> &markUnread,
                             const std::function<void()> &properties);

// The header's context menu: a checkable item per column from `first` on
// ("ColumnItemN"), kept in items[N]; the first stays shown and cannot be
// turned off, the others report their toggling.
QMenu *addColumnMenu(QHeaderView *header, QWidget *owner, std::span<const char *const> headers, int first,
                     std::span<QAction *> items, const std::function<void(int column, bool shown)> &toggled);

// Rows of a list grid: the ID in a hidden column, unread rows in bold.
// The ID of the selected row; 0 when no row is selected.
int selectedRowId(const QTableWidget *grid, int idColumn);
bool isCellBold(const QTableWidget *grid, int row, int column);
void setRowBold(QTableWidget *grid, int row, int firstColumn, int endColumn, bool bold);
// Selects the row under pos and opens the row menu there, offering the
// read mark the row does not have yet; nothing happens off the rows.
void popupReadMarkMenu(QTableWidget *grid, const QPoint &pos, const ReadMarkMenu &menu,
                       const std::function<bool(int row)> &isBold);
