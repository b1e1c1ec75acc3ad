/*
 * Shows the user's missions in a grid, filled either from a side-panel category or from search
 * results, with read/unread marking and a choice of columns. OpenMissionList keeps a single window
 * open and calls FormLoad, which reads the unread counters and redraws the side panel with them. A
 * category link goes through showCategory, and a reply from the search form goes through
 * ReadReplies to showSearch; both end in fillGrid. m_shown, m_category, m_search and m_marks
 * record what is on screen, so that reloadList and liveChange can run the same query again. Column
 * visibility is read from settings.ini at construction and written back when a close is accepted.
 */
#include "TMissionForm.h"

#include "TMissionDetailsForm.h"
#include "TMissionSearchForm.h"
#include "core/LiveUpdates.h"
#include "core/Ini.h"
#include "core/ListParts.h"
#include "core/ListTime.h"
#include "core/Session.h"
#include "core/ShortName.h"
#include "core/SidePanel.h"
#include "core/TGenMDIForm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace MissionList;

namespace {
// Window name used to find an already open list and bring it forward.
const QString kName = QStringLiteral("MissionForm");
const QString kSection = QStringLiteral("TMissionForm");
const QColor kOverdue(0xE8, 0x00, 0x00);
const QColor kHeaderText(0x80, 0x80, 0x80);
constexpr int kRowHeight = 21;
// The first, empty header belongs to the ID column.
const char *const kHeaders[] = {"", "Заголовок", "От кого", "Поручено", "Кому", "Окончание"};

// A selected row keeps the colour of its text (red stays red), on a light
// selection that lets it be read.
class KeepColourDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // A selected cell uses the item's own foreground as its highlighted text colour, or black when
    // the item has none.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant fg = index.data(Qt::ForegroundRole);
        option->palette.setBrush(QPalette::HighlightedText,
                                 fg.isValid() ? fg.value<QBrush>() : QBrush(Qt::black));
    }
};
} // namespace

TMissionForm::TMissionForm(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(QStringLiteral("Поручения"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);

    SidePanel_ = new SidePanel(this);
    SidePanel_->setFixedWidth(200);
    outer->addWidget(SidePanel_);

    auto *right = new QVBoxLayout;
    outer->addLayout(right, 1);
    Heading = addHeading(right, this, QStringLiteral("Heading"));

    MissionGrid = new QTableWidget(this);
    MissionGrid->setObjectName(QStringLiteral("MissionGrid"));
    MissionGrid->setColumnCount(ColumnCount);
    MissionGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MissionGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    MissionGrid->verticalHeader()->hide();
    MissionGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    MissionGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    MissionGrid->setItemDelegate(new KeepColourDelegate(MissionGrid));
    MissionGrid->setWordWrap(false);
    // Fixed colours with a light selection background keep the red and bold marks readable on
    // selected rows.
    QPalette pal = MissionGrid->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::Highlight, QColor(0xcd, 0xe4, 0xf7));
    pal.setColor(QPalette::HighlightedText, Qt::black);
    MissionGrid->setPalette(pal);
    for (int c = 0; c < ColumnCount; ++c) {
        auto *h = new QTableWidgetItem(QString::fromUtf8(kHeaders[c]));
        h->setForeground(kHeaderText);
        h->setTextAlignment(Qt::AlignCenter);
        MissionGrid->setHorizontalHeaderItem(c, h);
    }
    QHeaderView *header = MissionGrid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    // The title column takes the spare width; the other columns start at fixed widths and can be
    // resized by the user.
    header->setSectionResizeMode(TitleColumn, QHeaderView::Stretch);
    header->resizeSection(CreatorColumn, 110);
    header->resizeSection(CreatedColumn, 125);
    header->resizeSection(WorkerColumn, 110);
    header->resizeSection(DeadlineColumn, 125);
    MissionGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    right->addWidget(MissionGrid, 1);

    const QList<QPushButton *> buttons = addButtonRow(
        right, this, {{"OpenBtn", QStringLiteral("Открыть")}, {"CloseBtn", QStringLiteral("Закрыть")}});
    OpenBtn = buttons[0];
    CloseBtn = buttons[1];
    StatusPanel0 = addStatusBar(right, this, QStringLiteral("StatusPanel0"));

    const ReadMarkMenu rowMenu = newReadMarkMenu(
        this, [this] { OpenBtnClick(); }, [this] { MarkReadClick(); }, [this] { MarkUnreadClick(); },
        [this] { PropertiesClick(); });
    RowMenu = rowMenu.menu;
    OpenItem = rowMenu.open;
    MarkReadItem = rowMenu.markRead;
    MarkUnreadItem = rowMenu.markUnread;
    PropertiesItem = rowMenu.properties;
    // The title is always shown.
    HeaderMenu = addColumnMenu(header, this, kHeaders, TitleColumn, ColumnItems,
                               [this](int c, bool on) { setColumnShown(c, on); });

    // Columns are loaded before resetGrid because resetGrid hides each column according to
    // m_columns.
    buildSidePanel();
    loadColumns();
    resetGrid();

    connect(SidePanel_, &SidePanel::linkActivated, this, &TMissionForm::SidePanelLinkClick);
    connect(OpenBtn, &QPushButton::clicked, this, &TMissionForm::OpenBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, [this] { closeWindow(); });
    connect(MissionGrid, &QTableWidget::cellDoubleClicked, this, [this] { OpenBtnClick(); });
    connect(MissionGrid, &QWidget::customContextMenuRequested, this, &TMissionForm::showRowMenu);
    setWindowKeys([this] { OpenBtnClick(); });
    resize(900, 560);
}

TMissionForm *TMissionForm::OpenMissionList(TGenMDIForm *main) {
    // Only one list window exists: a second request brings the open one to the front instead of
    // opening another.
    if (auto *w = qobject_cast<TMissionForm *>(main->findChildWindow(kName))) {
        main->bringToFront(kName);
        return w;
    }
    return main->openChild<TMissionForm>(kName, 5, [](TMissionForm *f) { f->FormLoad(); });
}

QStringList TMissionForm::dependentFamilies() const {
    return {QStringLiteral("MissionEditForm"), QStringLiteral("MissionSearchForm"),
            QStringLiteral("MissionDetailsForm"), QStringLiteral("UserInfoForm")};
}

void TMissionForm::FormLoad() {
    // The counters are indexed by category number minus one, and drawSidePanel shows them.
    m_counters = unreadCounters(session().UserId);
    drawSidePanel();
}

void TMissionForm::buildSidePanel() {
    SidePanel_->setHeading(QStringLiteral("<b>Главное меню:</b>"));
    m_panelTask = SidePanel_->addPanel(QStringLiteral("MissionPanel"), QStringLiteral("<b>Поручение</b>"));
    m_panelToMe = SidePanel_->addPanel(QStringLiteral("ToMePanel"), QStringLiteral("<b>Поручения мне</b>"));
    m_panelFromMe =
        SidePanel_->addPanel(QStringLiteral("FromMePanel"), QStringLiteral("<b>Поручения от меня</b>"));
    m_panelArchive =
        SidePanel_->addPanel(QStringLiteral("ArchivePanel"), QStringLiteral("<b>Архив поручений</b>"));
    drawSidePanel();
}

// The "create" and "find" links come first. Categories numbered 9 and up go to the archive panel,
// 4 to 8 to "from me", and the rest to "to me". For example, category 5 with counter 3 appears
// under "from me" with a blue "(3)".
void TMissionForm::drawSidePanel() {
    SidePanel_->setPanelHtml(
        m_panelTask, SidePanel::linksHtml({{QStringLiteral("NewMission"), QStringLiteral("Создать"), {}},
                                           {QStringLiteral("FindMission"), QStringLiteral("Найти"), {}}}));
    QList<SidePanel::Link> toMe, fromMe, archive;
    for (const Category &c : categories()) {
        const int n = m_counters.value(c.number - 1);
        SidePanel::Link link{c.anchor, c.link,
                             n > 0 ? QStringLiteral("<FONT color=\"#0080FF\"> (") + QString::number(n) +
                                         QStringLiteral(")</FONT>")
                                   : QString()};
        (c.number >= 9 ? archive : c.number >= 4 ? fromMe : toMe).append(link);
    }
    SidePanel_->setPanelHtml(m_panelToMe, SidePanel::linksHtml(toMe));
    SidePanel_->setPanelHtml(m_panelFromMe, SidePanel::linksHtml(fromMe));
    SidePanel_->setPanelHtml(m_panelArchive, SidePanel::linksHtml(archive));
}

// The create and find anchors are handled here. Any other anchor is looked up as a category, and
// unknown anchors do nothing.
void TMissionForm::SidePanelLinkClick(const QString &anchor) {
    if (anchor == QLatin1String("NewMission")) {
        mainForm()->NewMission();
        return;
    }
    if (anchor == QLatin1String("FindMission")) {
        openSearch();
        return;
    }
    if (const Category *c = categoryByAnchor(anchor))
        showCategory(c->number);
}

void TMissionForm::openSearch() {
    // While m_searchForm is set, the existing search window is reused instead of opening a new
    // one.
    if (m_searchForm) {
        mainForm()->bringToFront(m_searchForm->windowName());
        return;
    }
    m_searchForm = TMissionSearchForm::open(mainForm(), windowNumber());
}

void TMissionForm::showCategory(int number) {
    const Category *c = categoryByNumber(number);
    if (!c)
        return;
    // Read first: a failing query leaves the window as it was.
    const QList<Item> items = categoryItems(number, session().UserId);
    Heading->setText(c->heading);
    m_marks = c->marks;
    m_category = number;
    m_shown = Shown::Category;
    fillGrid(items);
}

void TMissionForm::showSearch(const SearchCriteria &criteria, int tab) {
    // Tab 1 shows creator marks; any other tab shows worker marks.
    const Marks marks = tab == 1 ? Marks::Creator : Marks::Worker;
    const QList<Item> items = searchItems(criteria, marks, session().UserId);
    Heading->setText(QStringLiteral("<b>Результаты поиска</b>"));
    m_marks = marks;
    // m_category 0 marks a search, which has no side-panel counter to update.
    m_category = 0;
    m_search = criteria;
    m_shown = Shown::Search;
    fillGrid(items);
}

bool TMissionForm::liveChange(const QSet<QString> &names) {
    // Changes not meant for this user return true at once. While the user is busy, nothing is
    // reloaded and false is returned.
    if (!wokenForMe(names))
        return true;
    if (userBusy())
        return false;
    FormLoad();
    // The counters and the current list are read again while the grid's scroll position is kept.
    reloadKeepingScroll(MissionGrid, [this] { reloadList(); });
    return true;
}

void TMissionForm::reloadList() {
    switch (m_shown) {
    case Shown::Nothing:
        return;
    case Shown::Category:
        fillGrid(categoryItems(m_category, session().UserId));
        return;
    case Shown::Search:
        fillGrid(searchItems(m_search, m_marks, session().UserId));
        return;
    }
}

void TMissionForm::ReadReplies() {
    // Slots 4 and 5 carry the search condition and the tab. An empty condition or empty criteria
    // leaves the list as it is.
    const QString condition = takeReply(4);
    const QString tab = takeReply(5);
    if (condition.isEmpty())
        return;
    const SearchCriteria c = SearchCriteria::fromText(condition);
    if (!c.isEmpty())
        showSearch(c, tab.toInt());
}

void TMissionForm::resetGrid() {
    // Undoes the placeholder's span, hidden grid and disabled selection, and reapplies the stored
    // column visibility.
    MissionGrid->clearSpans();
    MissionGrid->setRowCount(0);
    MissionGrid->setShowGrid(true);
    MissionGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    MissionGrid->horizontalHeader()->show();
    for (int c = 0; c < ColumnCount; ++c)
        MissionGrid->setColumnHidden(c, !m_columns[c]);
    m_placeholder = false;
}

void TMissionForm::fillGrid(const QList<Item> &items) {
    // A list read again keeps the chosen mission chosen, wherever it moved.
    const int keep = selectedMission();
    MissionGrid->setUpdatesEnabled(false);
    resetGrid();
    if (items.isEmpty()) {
        showPlaceholder();
        MissionGrid->setUpdatesEnabled(true);
        const Category *c = m_shown == Shown::Category ? categoryByNumber(m_category) : nullptr;
        StatusPanel0->setText(c ? c->emptyText : QStringLiteral("Нет поручений"));
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    QFont bold = MissionGrid->font();
    bold.setBold(true);
    MissionGrid->setRowCount(int(items.size()));
    // The cells go in unannounced and the grid hears of them once, below: a
    // notice per cell cost more than the cells themselves on long lists.
    QAbstractItemModel *model = MissionGrid->model();
    QSignalBlocker quiet(model);
    for (int r = 0; r < items.size(); ++r) {
        const Item &it = items.at(r);
        const QString texts[ColumnCount] = {QString::number(it.id),    it.title,
                                            shortName(it.creatorName), listTime(it.created),
                                            shortName(it.workerName),  listTime(it.deadline)};
        // Only a valid deadline earlier than now counts as overdue, so a mission without a
        // deadline is never shown in red.
        const bool overdue = it.deadline.isValid() && it.deadline < now;
        for (int c = 0; c < ColumnCount; ++c) {
            auto *cell = new QTableWidgetItem(texts[c]);
            if (c == CreatedColumn || c == DeadlineColumn)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (overdue)
                cell->setForeground(kOverdue);
            // Unread missions are shown in bold in every column except the ID column.
            if (it.unread && c != IdColumn)
                cell->setFont(bold);
            MissionGrid->setItem(r, c, cell);
        }
    }
    quiet.unblock();
    // A single dataChanged signal covers every cell that was filled while the model's signals were
    // blocked.
    emit model->dataChanged(model->index(0, 0), model->index(int(items.size()) - 1, ColumnCount - 1));
    // The cursor goes to row 0 unless the kept ID is found. If the ID appears more than once, the
    // last match wins.
    int current = 0;
    for (int r = 0; keep && r < items.size(); ++r)
        if (items.at(r).id == keep)
            current = r;
    MissionGrid->setUpdatesEnabled(true);
    MissionGrid->setCurrentCell(current, TitleColumn);
    StatusPanel0->setText(QStringLiteral("Всего поручений в списке:  <b>") + QString::number(items.size()) +
                          QStringLiteral("</b>"));
}

void TMissionForm::showPlaceholder() {
    // Three rows are shown, with the text in the third row spanning from the title column to the
    // last column. m_placeholder makes selectedMission return 0, so open, mark and properties do
    // nothing.
    m_placeholder = true;
    MissionGrid->setRowCount(3);
    MissionGrid->setShowGrid(false);
    MissionGrid->setSelectionMode(QAbstractItemView::NoSelection);
    auto *cell = new QTableWidgetItem(QStringLiteral("Нет поручений"));
    cell->setTextAlignment(Qt::AlignCenter);
    cell->setForeground(kHeaderText);
    MissionGrid->setItem(2, TitleColumn, cell);
    MissionGrid->setSpan(2, TitleColumn, 1, ColumnCount - TitleColumn);
}

int TMissionForm::selectedMission() const {
    return m_placeholder ? 0 : selectedRowId(MissionGrid, IdColumn);
}

bool TMissionForm::isRowBold(int row) const {
    return isCellBold(MissionGrid, row, TitleColumn);
}

bool TMissionForm::isRowRed(int row) const {
    const QTableWidgetItem *cell = MissionGrid->item(row, TitleColumn);
    // A row counts as red only when its title cell's foreground is exactly the overdue colour.
    return cell && cell->foreground().color() == kOverdue;
}

void TMissionForm::setRowBold(int row, bool bold) {
    ::setRowBold(MissionGrid, row, TitleColumn, ColumnCount, bold);
}

void TMissionForm::OpenBtnClick() {
    const int id = selectedMission();
    if (id == 0)
        return;
    // An unread mission is marked read before it is opened.
    if (isRowBold(MissionGrid->currentRow()))
        markSelected(true);
    mainForm()->OpenMission(id, 0);
}

void TMissionForm::MarkReadClick() {
    if (selectedMission() && isRowBold(MissionGrid->currentRow()))
        markSelected(true);
}

void TMissionForm::MarkUnreadClick() {
    if (selectedMission() && !isRowBold(MissionGrid->currentRow()))
        markSelected(false);
}

void TMissionForm::markSelected(bool read) {
    const int row = MissionGrid->currentRow();
    // If setRead fails, the counters and the row's bold mark are left unchanged.
    if (!setRead(selectedMission(), session().UserId, read))
        return;
    if (m_shown == Shown::Category) {
        // Only a category view has a counter. Marking read never takes it below zero; for example,
        // 2 becomes 1, and 0 stays 0.
        int &n = m_counters[m_category - 1];
        n = read ? qMax(0, n - 1) : n + 1;
        drawSidePanel();
    }
    setRowBold(row, !read);
}

void TMissionForm::PropertiesClick() {
    if (const int id = selectedMission())
        TMissionDetailsForm::open(mainForm(), id);
}

void TMissionForm::showRowMenu(const QPoint &pos) {
    // The placeholder rows get no context menu; the menu items depend on whether the clicked row
    // is bold.
    if (!m_placeholder)
        popupReadMarkMenu(MissionGrid, pos, {RowMenu, OpenItem, MarkReadItem, MarkUnreadItem, PropertiesItem},
                          [this](int row) { return isRowBold(row); });
}

bool TMissionForm::columnShown(int column) const {
    return column >= 0 && column < ColumnCount && m_columns[column];
}

void TMissionForm::setColumnShown(int column, bool shown) {
    // The ID column and the title column cannot be hidden or shown. The menu item is re-checked
    // only when it disagrees with the new state.
    if (column <= TitleColumn || column >= ColumnCount)
        return;
    m_columns[column] = shown;
    if (ColumnItems[column]->isChecked() != shown)
        ColumnItems[column]->setChecked(shown);
    MissionGrid->setColumnHidden(column, !shown);
}

void TMissionForm::loadColumns() {
    IniFile ini(QStringLiteral("settings.ini"));
    // Reading starts at the title column, so the ID column keeps its default. The title's stored
    // value is read but ignored.
    for (int c = TitleColumn; c < ColumnCount; ++c) {
        const bool shown =
            ini.readBool(kSection, QStringLiteral("Column") + QString::number(c), m_columns[c]);
        if (c == TitleColumn)
            continue; // stored, but the title is always shown
        m_columns[c] = shown;
        // Signals are blocked so that checking the menu item here does not fire its signal.
        const QSignalBlocker quiet(ColumnItems[c]);
        ColumnItems[c]->setChecked(shown);
    }
}

void TMissionForm::saveColumns() const {
    IniFile ini(QStringLiteral("settings.ini"));
    for (int c = TitleColumn; c < ColumnCount; ++c)
        ini.writeBool(kSection, QStringLiteral("Column") + QString::number(c), m_columns[c]);
}

void TMissionForm::closeEvent(QCloseEvent *e) {
    TChildForm::closeEvent(e);
    // Columns are saved only when the close is accepted, so a refused close writes nothing.
    if (e->isAccepted())
        saveColumns();
}
