#pragma once
#include <QList>
#include <QWidget>

#include "DocumentLog.h"

class QAction;
class QMenu;
class HtmlGrid;
class Pager;

// One paged grid of a document's log or of its remarks: the grid, the page
// links with their four buttons, and the page-size menu. Each keeps its own
// page, size and counts.
class DocumentLogPage : public QWidget {
    Q_OBJECT
public:
    struct Names {
        QString grid, page, first, prev, next, last, sizeMenu, fileMenu;
        QStringList firstHint, prevHint, nextHint, lastHint;
    };
    DocumentLogPage(DocumentLog::Table table, const Names &names, QWidget *parent = nullptr);

    void setDocument(int documentId) { m_documentId = documentId; }
    // Reloads the current page.
    void load();
    void goToPage(int page);
    void resetToFirstPage() { goToPage(1); }
    void setPageSize(int size); // checks its menu item; goes to page 1 when the size changes
    int pageSize() const { return m_pageSize; }
    int page() const { return m_page; }
    int pageCount() const { return m_pageCount; }
    int entryCount() const { return m_count; }
    // The log entry row whose files the file menu acts on (-1 none).
    int menuRow() const { return m_menuRow; }
    const QList<DocumentLog::Entry> &entries() const { return m_entries; }
    // "Today" for the date texts; the current date unless a test sets it.
    void setToday(const QDate &today) { m_today = today; }

    HtmlGrid *Grid;
    Pager *PagerBar;
    QMenu *SizeMenu;
    QList<QAction *> SizeItems;
    QMenu *FileMenu = nullptr; // log only
    QAction *OpenFileItem = nullptr;
    QAction *SaveFileItem = nullptr;

signals:
    void userRequested(int userId);
    void fileRequested(int attachmentId);
    void saveFileRequested(int attachmentId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void linkActivated(int row, int column, const QString &href);
    void showMenu(const QPoint &viewportPos);

    DocumentLog::Table m_table;
    int m_documentId = 0;
    int m_page = 1;
    int m_pageSize = DocumentLog::kDefaultPageSize;
    int m_count = 0;
    int m_pageCount = 0;
    int m_menuRow = -1;
    QDate m_today;
    QList<DocumentLog::Entry> m_entries;
};
