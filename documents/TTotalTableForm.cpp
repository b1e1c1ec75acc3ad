/*
 * Shows the user's missions and documents in one grid, either all active ones or only unread ones.
 * LoadTable reads both lists and passes them to fillGrid, which keeps m_items parallel to the grid
 * rows, restores the chosen element by ID and kind, and sizes the columns. When the list is empty,
 * the grid shows a placeholder message instead, and m_placeholder makes selection and opening
 * ignore those rows. OpenBtnClick opens the current element, marks it read in the "new" mode and
 * unbolds its rows. refreshSummaries and liveChange reload an open summary from outside.
 */
#include "TTotalTableForm.h"

#include "core/LiveUpdates.h"
#include "core/HtmlGrid.h"
#include "core/ListParts.h"
#include "core/ListTime.h"
#include "core/Session.h"
#include "core/ShortName.h"
#include "core/TGenMDIForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <iterator>

using namespace TotalTable;

namespace {
// Each mode has its own window name, so an "all" and a "new" summary can be open together, each
// reused by open.
const QString kNewName = QStringLiteral("NewTotalTableForm");
const QString kAllName = QStringLiteral("TotalTableForm");
constexpr int kRowHeight = 21;
constexpr int kTypeWidth = 60;
const QColor kHeaderText(0x80, 0x80, 0x80);

// The grid's image list: 0 mission and execution, 1 consideration,
// 2 agreement, 3 signing, 4 familiarisation, 5 registration, 6 archive,
// 7 and 8 returned for improvement (before agreement and signing).
QList<QPixmap> stageImages() {
    static const struct {
        const char *colour;
        const char *letter;
    } images[] = {{"#d9822b", "И"}, {"#3a7bd5", "Р"}, {"#2f9e44", "С"}, {"#7048e8", "П"}, {"#0c8599", "О"},
                  {"#c2255c", "Р"}, {"#5c677d", "А"}, {"#e8590c", "Д"}, {"#e8590c", "Д"}};
    QList<QPixmap> out;
    for (const auto &image : images) {
        // Each image is a 16-by-16 rounded square with a white letter centred on it.
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(QString::fromLatin1(image.colour)));
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        QFont f = p.font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromUtf8(image.letter));
        p.end();
        out << pm;
    }
    return out;
}

// typeIcons gives image-list indexes; each becomes an IMG that refers to the grid's image list as
// idx:N, all centred in one paragraph.
QString typeCell(const Item &item) {
    QString html = QStringLiteral("<P align=\"center\">");
    for (int icon : typeIcons(item))
        html += QStringLiteral("<IMG src=\"idx:%1\" align=\"top\">").arg(icon);
    return html + QStringLiteral("</P>");
}
} // namespace

TTotalTableForm::TTotalTableForm(TGenMDIForm *main, bool newElements)
    : TChildForm(main), m_newElements(newElements) {
    setWindowTitle(newElements ? QStringLiteral("Все мои новые элементы")
                               : QStringLiteral("Все мои элементы"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    TitleLabel = new QLabel(newElements ? QStringLiteral("Все мои новые элементы в системе:")
                                        : QStringLiteral("Все мои активные элементы в системе:"),
                            this);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    layout->addWidget(TitleLabel);

    Grid = new HtmlGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setColumnCount(ColumnCount);
    Grid->setHeaderTexts({QString(), QStringLiteral("Тип"), QStringLiteral("Название элемента"),
                          QStringLiteral("Документ"), QStringLiteral("Процесс"), QStringLiteral("Автор"),
                          QStringLiteral("Кому"), QStringLiteral("Начало"), QStringLiteral("Окончание"),
                          QString()},
                         kHeaderText);
    Grid->setImageList(stageImages());
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setWordWrap(false);
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    Grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The hidden ID and kind columns hold each row's key; m_items is the source that open and
    // reselect read.
    Grid->setColumnHidden(IdColumn, true);
    Grid->setColumnHidden(KindColumn, true);
    TitleLabel->setBuddy(Grid);
    layout->addWidget(Grid, 1);

    const QList<QPushButton *> buttons = addButtonRow(layout, this,
                                                      {{"OpenBtn", QStringLiteral("Открыть")},
                                                       {"RefreshBtn", QStringLiteral("Обновить")},
                                                       {"CloseBtn", QStringLiteral("Закрыть")}});
    OpenBtn = buttons[0];
    RefreshBtn = buttons[1];
    CloseBtn = buttons[2];

    StatusPanel0 = addStatusBar(layout, this, QStringLiteral("StatusPanel0"));

    connect(OpenBtn, &QPushButton::clicked, this, &TTotalTableForm::OpenBtnClick);
    connect(RefreshBtn, &QPushButton::clicked, this, &TTotalTableForm::LoadTable);
    connect(CloseBtn, &QPushButton::clicked, this, [this] { closeWindow(); });
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] { OpenBtnClick(); });
    // The window's keys open the current element, like the Open button and a double click.
    setWindowKeys([this] { OpenBtnClick(); });
    resize(900, 480);
}

TTotalTableForm *TTotalTableForm::open(TGenMDIForm *main, bool newElements) {
    const QString &name = newElements ? kNewName : kAllName;
    // An existing summary of the same mode is brought forward and returned as is, without a
    // reload.
    if (auto *w = qobject_cast<TTotalTableForm *>(main->findChildWindow(name))) {
        main->bringToFront(name);
        return w;
    }
    return main->openChild<TTotalTableForm>(
        name, 29, [](TTotalTableForm *f) { f->LoadTable(); }, newElements);
}

void TTotalTableForm::refreshSummaries(TGenMDIForm *main) {
    // From the front of the work area to the back: the first summary found is
    // the one the user worked in last.
    const QList<QMdiSubWindow *> stack = main->mdiArea()->subWindowList(QMdiArea::StackingOrder);
    // StackingOrder lists windows from back to front, so a reverse walk meets the frontmost window
    // first.
    for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
        auto *f = qobject_cast<TTotalTableForm *>((*it)->widget());
        // Only a window still registered under its own name counts; just that one summary is
        // reloaded, and the others stay as they are.
        if (f && main->findChildWindow(f->objectName()) == f) {
            f->LoadTable();
            return;
        }
    }
}

bool TTotalTableForm::liveChange(const QSet<QString> &names) {
    // A change that is not for this window is treated as handled.
    if (!wokenForMe(names))
        return true;
    // While the user is busy, false reports the change as not applied, and the grid is left alone.
    if (userBusy())
        return false;
    reloadKeepingScroll(Grid, [this] { LoadTable(); });
    return true;
}

void TTotalTableForm::LoadTable() {
    // Read everything first: a failing statement leaves the rows as they were.
    const int me = session().UserId;
    QList<Item> items;
    // Missions come before documents in the grid; in the "new" mode only unread items are kept.
    for (const QList<Item> &part : {missions(me), documents(me)})
        for (const Item &it : part)
            if (!m_newElements || it.unread)
                items.append(it);
    fillGrid(items);
}

void TTotalTableForm::fillGrid(const QList<Item> &items) {
    // A reload keeps the chosen element chosen, wherever it moved.
    int keepId = 0;
    Kind keepKind = Kind::Mission;
    // Placeholder rows hold no elements, so nothing is kept across a reload from the placeholder.
    const int current = m_placeholder ? -1 : Grid->currentRow();
    if (current >= 0 && current < m_items.size() && Grid->selectionModel()->isRowSelected(current, {})) {
        keepId = m_items.at(current).id;
        // Missions and documents may share an ID, so the kind is kept as well; a later row matches
        // only on both.
        keepKind = m_items.at(current).kind;
    }

    m_items = items;
    // Updates stay off while rows are rebuilt and are turned back on in both exits.
    Grid->setUpdatesEnabled(false);
    Grid->clearSpans();
    Grid->clearContents();
    Grid->setShowGrid(true);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The span, hidden grid lines and NoSelection left by a placeholder are undone here, before
    // either branch.
    m_placeholder = false;
    if (items.isEmpty()) {
        showPlaceholder();
        Grid->setUpdatesEnabled(true);
        return;
    }
    Grid->setRowCount(int(items.size()));
    // If the kept element is gone, or none was chosen, the first row becomes current.
    int select = 0;
    for (int r = 0; r < items.size(); ++r) {
        fillRow(r, items.at(r));
        if (items.at(r).id == keepId && items.at(r).kind == keepKind)
            select = r;
    }
    fitColumns();
    Grid->setUpdatesEnabled(true);
    Grid->setCurrentCell(select, ElementColumn);
    StatusPanel0->setText(QStringLiteral("Всего элементов в списке:  <b>") + QString::number(items.size()) +
                          QStringLiteral("</b>"));
}

void TTotalTableForm::fitColumns() {
    // Measured here rather than by the view, which would measure bold rows
    // in the plain font and wrap them.
    QFont font = Grid->font();
    // Rows are bold in the "new" mode, so widths are measured in the bold font.
    font.setBold(m_newElements);
    const QFontMetrics cells(font);
    const QFontMetrics headings(Grid->horizontalHeader()->font());
    constexpr int kPadding = 14;
    // Every digit is measured as the widest one, so thousands of numbered
    // names and dates need a few measurements each, and none comes out short.
    QChar widest = QLatin1Char('0');
    for (char d = '1'; d <= '9'; ++d)
        if (cells.horizontalAdvance(QLatin1Char(d)) > cells.horizontalAdvance(widest))
            widest = QLatin1Char(d);
    QHeaderView *header = Grid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    for (int c = DocumentColumn; c <= EndColumn; ++c) {
        const QTableWidgetItem *h = Grid->horizontalHeaderItem(c);
        int width = headings.horizontalAdvance(h ? h->text() : QString()) + kPadding;
        // Distinct texts are measured once: with '8' as the widest digit, "12.03" and "45.67" both
        // become "88.88".
        QSet<QString> measured;
        for (int r = 0; r < Grid->rowCount(); ++r) {
            const QTableWidgetItem *it = Grid->item(r, c);
            if (!it)
                continue;
            QString text = it->text();
            for (QChar &ch : text)
                if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
                    ch = widest;
            if (!measured.contains(text)) {
                width = qMax(width, cells.horizontalAdvance(text) + kPadding);
                measured.insert(text);
            }
        }
        Grid->setColumnWidth(c, width);
    }
    int icons = 1;
    for (const Item &it : std::as_const(m_items))
        icons = qMax(icons, int(typeIcons(it).size()));
    // Each icon takes 18 pixels plus padding, with 60 as the floor: three icons give 3 * 18 + 14 =
    // 68, while two give 50 and so 60.
    Grid->setColumnWidth(TypeColumn, qMax(kTypeWidth, icons * 18 + kPadding));
    // Every column can be resized by the user, but the element name stretches to fill what
    // remains.
    header->setSectionResizeMode(ElementColumn, QHeaderView::Stretch);
}

void TTotalTableForm::fillRow(int row, const Item &item) {
    const bool mission = item.kind == Kind::Mission;
    // A document of someone else's is listed because it waits for the user.
    const QString to = mission                              ? shortName(item.workerName)
                       : item.creatorId != session().UserId ? shortName(session().UserName)
                                                            : QString();
    QTableWidgetItem *cells[ColumnCount] = {};
    cells[IdColumn] = HtmlGrid::newTextCell(QString::number(item.id));
    cells[TypeColumn] = HtmlGrid::newCell(typeCell(item), QString()); // pictures only
    cells[TypeColumn]->setToolTip(typeHint(item));
    cells[ElementColumn] = HtmlGrid::newTextCell(item.title);
    cells[DocumentColumn] = HtmlGrid::newTextCell(item.documentName);
    cells[ProcessColumn] = HtmlGrid::newTextCell(item.processTitle);
    cells[AuthorColumn] = HtmlGrid::newTextCell(shortName(item.creatorName));
    cells[ToColumn] = HtmlGrid::newTextCell(to);
    cells[StartColumn] = HtmlGrid::newCentredTextCell(listTime(item.created));
    // Only missions have a deadline; a document's end cell stays empty.
    cells[EndColumn] = HtmlGrid::newCentredTextCell(mission ? listTime(item.deadline) : QString());
    // The kind is stored as its number, next to the ID, to keep each row's key in the grid.
    cells[KindColumn] = HtmlGrid::newTextCell(QString::number(int(item.kind)));
    // Set before the cells enter the grid: one change notice a cell.
    if (m_newElements) {
        QFont font = Grid->font();
        font.setBold(true);
        for (int c = ElementColumn; c <= EndColumn; ++c)
            cells[c]->setFont(font);
    }
    for (int c = 0; c < ColumnCount; ++c)
        Grid->setCell(row, c, cells[c]);
}

void TTotalTableForm::showPlaceholder() {
    m_placeholder = true;
    // The message goes in the third of three rows and spans the visible columns from TypeColumn
    // on.
    Grid->setRowCount(3);
    Grid->setShowGrid(false);
    Grid->setSelectionMode(QAbstractItemView::NoSelection);
    Grid->setHtml(2, TypeColumn,
                  QStringLiteral("<p align=\"center\"><font color=\"#808080\">") + emptyText() +
                      QStringLiteral("</font></p>"));
    Grid->setSpan(2, TypeColumn, 1, KindColumn - TypeColumn);
    StatusPanel0->setText(emptyText());
}

QString TTotalTableForm::emptyText() const {
    return m_newElements ? QStringLiteral("Нет новых элементов") : QStringLiteral("Нет элементов");
}

bool TTotalTableForm::isRowBold(int row) const {
    // A row counts as bold when its element cell is bold; fillRow and setRowBold change the whole
    // range together.
    return isCellBold(Grid, row, ElementColumn);
}

// The range starts at ElementColumn with EndColumn + 1 as its bound, the same columns fillRow
// makes bold.
void TTotalTableForm::setRowBold(int row, bool bold) {
    ::setRowBold(Grid, row, ElementColumn, EndColumn + 1, bold);
}

void TTotalTableForm::OpenBtnClick() {
    if (m_placeholder)
        return;
    const int row = Grid->currentRow();
    if (row < 0 || row >= m_items.size() || !Grid->selectionModel()->isRowSelected(row, {}))
        return;
    // The element is copied, because opening it can reload the window and replace m_items.
    const Item item = m_items.at(row);
    if (item.id == 0)
        return;
    // The editor may reload this window while it opens; the row is found again after.
    QPointer<TTotalTableForm> self(this);
    if (item.kind == Kind::Mission)
        mainForm()->OpenMission(item.id, 0);
    else
        mainForm()->OpenDocument(item.id, true);
    // If the window was destroyed while the element opened, nothing of it is touched; in the "all"
    // mode there is nothing to mark.
    if (!self || !m_newElements)
        return;
    // Marking uses the element's kind to pick the mission or the document call, with the user's
    // own ID.
    const int me = session().UserId;
    if (item.kind == Kind::Mission)
        markMissionRead(item.id, me);
    else
        markDocumentRead(item.id, me);
    // The row stays until the next load, no longer bold.
    for (int r = 0; r < m_items.size() && !m_placeholder; ++r)
        if (m_items.at(r).id == item.id && m_items.at(r).kind == item.kind)
            setRowBold(r, false);
}
