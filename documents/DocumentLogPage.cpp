/*
 * Shows one page of a document's action log or remarks in an HtmlGrid, with a Pager below it. load
 * reads the count and the page through DocumentLog, clamps the current page and refills the grid;
 * goToPage and setPageSize change the page or its size and then reload. A context menu on the
 * grid's viewport offers page sizes, or for the action log a file menu over the files column.
 * m_menuRow carries the row the file menu was opened on through to its actions. Clicked author and
 * file links become userRequested and fileRequested signals, so opening them is left to the page's
 * owner.
 */
#include "DocumentLogPage.h"

#include "core/HtmlGrid.h"
#include "core/Pager.h"
#include "missions/MissionLogPage.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

namespace {
// The smallest row height handed to fitRowHeights after each fill.
constexpr int kRowHeight = 19;
constexpr int kHeaderHeight = 21;
constexpr int kStageWidth = 60;
} // namespace

DocumentLogPage::DocumentLogPage(DocumentLog::Table table, const Names &names, QWidget *parent)
    : QWidget(parent), m_table(table), m_today(QDate::currentDate()) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Grid = new HtmlGrid(this);
    Grid->setObjectName(names.grid);
    const bool actions = table == DocumentLog::Table::Actions;
    // Columns are 0 date, 1 stage, 2 author and 3 message, and the action log adds column 4 for
    // files; later code refers to these columns by index.
    QStringList header = {QStringLiteral("Дата/время"), QStringLiteral("Этап"), QStringLiteral("Автор"),
                          QStringLiteral("Сообщение")};
    if (actions)
        header << QStringLiteral("Файлы");
    Grid->setColumnCount(int(header.size()));
    Grid->setHeaderTexts(header);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setFixedHeight(kHeaderHeight);
    Grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::NoSelection);
    Grid->fitColumnToTexts(0, MissionLog::dateSamples());
    Grid->setColumnWidth(1, kStageWidth);
    Grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    Grid->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    if (actions)
        Grid->horizontalHeader()->setSectionResizeMode(4, QHeaderView::ResizeToContents);
    // The viewport is filtered to catch context menus and the mouse entering the grid.
    Grid->viewport()->installEventFilter(this);
    Grid->viewport()->setMouseTracking(true);
    layout->addWidget(Grid, 1);

    PagerBar = new Pager(this);
    PagerBar->setNames(names.page, names.first, names.prev, names.next, names.last);
    PagerBar->setHints(names.firstHint, names.prevHint, names.nextHint, names.lastHint);
    PagerBar->setCaption(QStringLiteral("<font color=\"#808080\">Страницы</font>"));
    layout->addWidget(PagerBar);
    connect(PagerBar, &Pager::pageRequested, this, &DocumentLogPage::goToPage);
    connect(Grid, &HtmlGrid::linkActivated, this, &DocumentLogPage::linkActivated);

    SizeMenu = new QMenu(this);
    SizeMenu->setObjectName(names.sizeMenu);
    auto *group = new QActionGroup(SizeMenu);
    group->setExclusive(true);
    // Adds one checkable item per allowed size, each carrying its size in its data. The exclusive
    // group keeps exactly one item checked.
    for (int size : DocumentLog::kPageSizes) {
        QAction *a = SizeMenu->addAction(QStringLiteral("%1 замечаний на странице").arg(size));
        a->setCheckable(true);
        a->setData(size);
        a->setChecked(size == m_pageSize);
        group->addAction(a);
        SizeItems << a;
        connect(a, &QAction::triggered, this, [this, size] { setPageSize(size); });
    }
    if (actions) {
        FileMenu = new QMenu(this);
        FileMenu->setObjectName(names.fileMenu);
        OpenFileItem = FileMenu->addAction(QStringLiteral("Открыть файл..."));
        SaveFileItem = FileMenu->addAction(QStringLiteral("Сохранить файл как..."));
        FileMenu->setDefaultAction(OpenFileItem);
        // The items act on the first file of the row the menu was opened on.
        connect(OpenFileItem, &QAction::triggered, this, [this] {
            // The row is checked again because the entries may have been reloaded after the menu
            // opened; load also resets m_menuRow to -1.
            if (m_menuRow >= 0 && m_menuRow < m_entries.size() && !m_entries[m_menuRow].files.isEmpty())
                emit fileRequested(m_entries[m_menuRow].files.first().id);
        });
        connect(SaveFileItem, &QAction::triggered, this, [this] {
            if (m_menuRow >= 0 && m_menuRow < m_entries.size() && !m_entries[m_menuRow].files.isEmpty())
                emit saveFileRequested(m_entries[m_menuRow].files.first().id);
        });
    }
    // The pager shows page 1 of 0 until the first load.
    PagerBar->setPages(1, 0);
}

void DocumentLogPage::setPageSize(int size) {
    // Unknown sizes fall back to the default. The menu checks are updated even when the size does
    // not change, so the menu always matches the setting.
    size = DocumentLog::validPageSize(size);
    for (QAction *a : std::as_const(SizeItems))
        a->setChecked(a->data().toInt() == size);
    if (size == m_pageSize)
        return;
    m_pageSize = size;
    // With no document set, only the page is reset, and nothing is read.
    if (m_documentId > 0)
        goToPage(1);
    else
        m_page = 1;
}

void DocumentLogPage::goToPage(int page) {
    // Pages below 1 become 1; the upper bound is clamped in load, once the count is known.
    m_page = qMax(1, page);
    load();
}

void DocumentLogPage::load() {
    const bool actions = m_table == DocumentLog::Table::Actions;
    m_count = DocumentLog::count(m_table, m_documentId);
    m_pageCount = DocumentLog::pageCount(m_count, m_pageSize);
    // With 25 entries at 10 per page there are 3 pages, so page 5 becomes 3. With no entries, the
    // page becomes 1 and the page query is skipped.
    if (m_page > m_pageCount)
        m_page = qMax(1, m_pageCount);
    m_entries = m_count > 0 ? DocumentLog::page(m_table, m_documentId, m_page, m_pageSize)
                            : QList<DocumentLog::Entry>();
    // The old rows are gone, so a file menu still open no longer points at a valid row.
    m_menuRow = -1;
    // Columns sized to their content are measured once, after the fill;
    // left in that mode, every cell put in measures its whole column again.
    QHeaderView *header = Grid->horizontalHeader();
    QList<int> fitted;
    for (int c = 0; c < Grid->columnCount(); ++c)
        if (header->sectionResizeMode(c) == QHeaderView::ResizeToContents) {
            fitted << c;
            header->setSectionResizeMode(c, QHeaderView::Interactive);
        }
    Grid->clearContents();
    Grid->setRowCount(int(m_entries.size()));
    for (int r = 0; r < m_entries.size(); ++r) {
        const DocumentLog::Entry &e = m_entries[r];
        Grid->setText(r, 0, DocumentLog::dateText(e.when, m_today));
        const int image = DocumentLog::stageImage(e.stateStep);
        // Only steps 1 to 6 get a picture and a hint; any other step leaves the cell empty.
        if (image >= 0) {
            Grid->setHtml(r, 1, QStringLiteral("<p align=\"center\"><IMG src=\"idx:%1\"></p>").arg(image));
            Grid->setHint(r, 1, DocumentLog::stageHint(e.stateStep));
        } else {
            Grid->setText(r, 1, QString());
        }
        Grid->setHtml(r, 2, DocumentLog::authorHtml(e.userId, e.userName));
        Grid->setUserHtml(r, 3, e.text);
        Grid->setCellBackground(r, 3, Qt::white);
        if (actions)
            Grid->setHtml(r, 4, e.attached ? DocumentLog::filesHtml(e.files) : QString());
    }
    // Restores the fitted columns, which measures each of them once over the new rows.
    for (int c : std::as_const(fitted))
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // Row heights are fitted only when there are rows to fit.
    if (!m_entries.isEmpty())
        Grid->fitRowHeights(kRowHeight);
    PagerBar->setPages(m_page, m_pageCount);
}

void DocumentLogPage::linkActivated(int row, int column, const QString &href) {
    Q_UNUSED(row);
    // Author links are handled in every column, before the check for the files column.
    if (const int user = DocumentLog::userOfLink(href)) {
        emit userRequested(user);
        return;
    }
    // Any other target counts only as an attachment ID in the action log's files column; targets
    // that are not numbers, or are not positive, are ignored.
    if (m_table != DocumentLog::Table::Actions || column != 4)
        return;
    bool ok = false;
    const int id = href.toInt(&ok);
    if (ok && id > 0)
        emit fileRequested(id);
}

void DocumentLogPage::showMenu(const QPoint &viewportPos) {
    // rowAt gives -1 below the last row, so a click on empty space opens the page size menu.
    const int row = Grid->rowAt(viewportPos.y());
    const QPoint global = Grid->viewport()->mapToGlobal(viewportPos);
    // The file menu opens only over the files column of a row that has files; every other click
    // opens the page size menu.
    if (FileMenu && row >= 0 && row < m_entries.size() && !m_entries[row].files.isEmpty() &&
        Grid->columnAt(viewportPos.x()) == 4) {
        m_menuRow = row;
        FileMenu->popup(global);
        return;
    }
    SizeMenu->popup(global);
}

bool DocumentLogPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == Grid->viewport()) {
        if (event->type() == QEvent::ContextMenu) {
            showMenu(static_cast<QContextMenuEvent *>(event)->pos());
            // The event is consumed, so the grid shows no context menu of its own.
            return true;
        }
        // The wheel scrolls the grid under the mouse.
        if (event->type() == QEvent::Enter)
            Grid->setFocus();
    }
    // Every other event, and every event of other objects, goes on to the base handling.
    return QWidget::eventFilter(watched, event);
}
