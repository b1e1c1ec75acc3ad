/*
 * Keeps a list widget whose rows are either stored files or new files picked for upload, with the
 * kind, identifier and name held in item data roles rather than in the text. A click on a stored
 * row, or Open and Save as in the optional context menu, emits a request with the row's identifier
 * and name, and the owner does the work. The menu exists only after enableMenu, and its actions
 * act on m_contextRow, the row remembered when the menu popped up. markSaved turns new rows into
 * stored ones in place once the owner has saved them.
 */
#include "FileList.h"

#include "HtmlGrid.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {
// Kind 1 rows carry an identifier from storage; kind 2 rows carry identifier 0 and keep their
// local path in kNameRole.
constexpr int kKindRole = Qt::UserRole + 1; // 1 stored, 2 new
constexpr int kIdRole = Qt::UserRole + 2;
constexpr int kNameRole = Qt::UserRole + 3; // stored name or local path
} // namespace

FileList::FileList(QWidget *parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    setMouseTracking(true);
    // Only stored rows react to a click; a new row has nothing stored to open yet.
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *it) {
        if (it->data(kKindRole).toInt() == 1)
            emit openRequested(it->data(kIdRole).toInt(), it->data(kNameRole).toString());
    });
    // itemEntered needs the mouse tracking set above; the hand cursor marks exactly the rows a
    // click opens.
    connect(this, &QListWidget::itemEntered, this, [this](QListWidgetItem *it) {
        viewport()->setCursor(it->data(kKindRole).toInt() == 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    });
}

// Builds the item without inserting it: addStored appends it, markSaved puts it where a new row
// was.
QListWidgetItem *FileList::storedItem(int id, const QString &name) const {
    auto *it = new QListWidgetItem(fileTypeIcon(name), name);
    it->setData(kKindRole, 1);
    it->setData(kIdRole, id);
    it->setData(kNameRole, name);
    // Stored files read as links: a click opens them.
    QFont f = font();
    f.setUnderline(true);
    it->setFont(f);
    it->setForeground(palette().color(QPalette::Link));
    it->setToolTip(QStringLiteral("Открыть файл"));
    return it;
}

void FileList::addStored(int id, const QString &name) {
    addItem(storedItem(id, name));
}

void FileList::addNew(const QString &path) {
    // Passing the list as parent appends the item at once; the text shows native separators, while
    // kNameRole keeps the path as given, which newPaths returns.
    auto *it = new QListWidgetItem(QDir::toNativeSeparators(path), this);
    it->setIcon(fileTypeIcon(QFileInfo(path).fileName()));
    it->setData(kKindRole, 2);
    it->setData(kIdRole, 0);
    it->setData(kNameRole, path);
}

void FileList::clearFiles() {
    clear();
    // Cleared rows leave no row for the menu; -1 makes its actions do nothing until the next right
    // click.
    m_contextRow = -1;
}

QList<int> FileList::storedIds() const {
    QList<int> ids;
    for (int r = 0; r < count(); ++r)
        if (isStored(r))
            ids << item(r)->data(kIdRole).toInt();
    return ids;
}

QStringList FileList::newPaths() const {
    QStringList paths;
    for (int r = 0; r < count(); ++r)
        if (item(r)->data(kKindRole).toInt() == 2)
            paths << item(r)->data(kNameRole).toString();
    return paths;
}

bool FileList::isStored(int row) const {
    const QListWidgetItem *it = item(row);
    // item() gives null for a row out of range, so -1 or a stale row reads as not stored.
    return it && it->data(kKindRole).toInt() == 1;
}

int FileList::storedId(int row) const {
    return isStored(row) ? item(row)->data(kIdRole).toInt() : 0;
}

QString FileList::fileName(int row) const {
    const QListWidgetItem *it = item(row);
    return it ? it->data(kNameRole).toString() : QString();
}

void FileList::markSaved(const QList<QPair<int, QString>> &stored) {
    int n = 0;
    // Pairs the n-th kind 2 row with stored[n] in row order: with rows new, stored, new and two
    // pairs, rows 0 and 2 are replaced. Extra pairs are ignored; surplus new rows stay new.
    for (int r = 0; r < count() && n < stored.size(); ++r) {
        if (item(r)->data(kKindRole).toInt() != 2)
            continue;
        const auto &[id, name] = stored[n++];
        // Replacing at the same index keeps the order and the count, so the loop bound holds.
        delete takeItem(r);
        insertItem(r, storedItem(id, name));
    }
}

// Later calls return the first menu; a different name given then is not applied.
QMenu *FileList::enableMenu(const QString &menuName) {
    if (m_menu)
        return m_menu;
    m_menu = new QMenu(this);
    m_menu->setObjectName(menuName);
    m_open = m_menu->addAction(QStringLiteral("Открыть файл"));
    m_open->setObjectName(QStringLiteral("OpenFileItem"));
    m_menu->setDefaultAction(m_open);
    m_saveAs = m_menu->addAction(QStringLiteral("Сохранить файл как..."));
    m_saveAs->setObjectName(QStringLiteral("SaveFileAsItem"));
    m_menu->addSeparator();
    m_delete = m_menu->addAction(QStringLiteral("Удалить файл"));
    m_delete->setObjectName(QStringLiteral("DeleteFileItem"));
    // Open and Save as are only hidden for new rows, so the lambdas check the remembered row
    // again.
    connect(m_open, &QAction::triggered, this, [this] {
        if (isStored(m_contextRow))
            emit openRequested(storedId(m_contextRow), fileName(m_contextRow));
    });
    connect(m_saveAs, &QAction::triggered, this, [this] {
        if (isStored(m_contextRow))
            emit saveAsRequested(storedId(m_contextRow), fileName(m_contextRow));
    });
    connect(m_delete, &QAction::triggered, this, [this] { removeFileRow(m_contextRow); });
    return m_menu;
}

void FileList::removeFileRow(int row) {
    if (row < 0 || row >= count())
        return;
    delete takeItem(row);
    // Removing the last row can leave the remembered row past the end; -1 then stops the menu
    // actions.
    if (m_contextRow >= count())
        m_contextRow = -1;
    emit filesChanged();
}

void FileList::contextMenuEvent(QContextMenuEvent *e) {
    // Without enableMenu the widget keeps the default handling.
    if (!m_menu)
        return QListWidget::contextMenuEvent(e);
    const QModelIndex index = indexAt(e->pos());
    // A right click on empty space shows no menu and keeps the previous m_contextRow.
    if (!index.isValid())
        return;
    m_contextRow = index.row();
    setCurrentRow(m_contextRow);
    const bool stored = isStored(m_contextRow);
    m_open->setVisible(stored);
    m_saveAs->setVisible(stored);
    m_menu->popup(e->globalPos());
}
