/*
 * Runs a single process viewer: a side panel of links on the left, and an HTML grid of processes
 * with a status line on the right. A link goes through SidePanelLinkClick, which opens
 * TProcessMaster, opens the search form, or lists a category through showCategory. The search form
 * answers in reply slot 38, and ReadReplies turns that answer into showSearch. Both listings end
 * in fill, which rebuilds the columns for the listing's kind and adds one row per item; they also
 * store their anchor and criteria, so reloadList and liveChange can repeat the last listing. The
 * Open button, a double-click, or Return in the grid opens the selected process's card.
 */
#include "TProcessViewerForm.h"

#include "PlanData.h"
#include "TProcessForm.h"
#include "TProcessMaster.h"
#include "TProcessSearchForm.h"
#include "core/LiveUpdates.h"
#include "core/HtmlGrid.h"
#include "core/ListParts.h"
#include "core/ListTime.h"
#include "core/Session.h"
#include "core/SidePanel.h"
#include "core/TGenMDIForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace ViewerData;

namespace {
const QString kName = QStringLiteral("ProcessViewer");
const QString kFind = QStringLiteral("FindProcess");
// Used as the grid's default row height.
constexpr int kRowHeight = 22;

// The panels in their fixed order; every side-menu button's set keeps it.
const char *const kPanels[] = {"CurrentProcess", "ProcessPanel", "AllProcess", "ArchiveProcess"};

// Draws a 16×16 rounded square filled with the colour and outlined in a darker shade, with the
// mark centred in white bold 10-pixel text.
QPixmap badge(const QColor &colour, const QString &mark) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(colour.darker(140));
    g.setBrush(colour);
    g.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont f = g.font();
    f.setPixelSize(10);
    f.setBold(true);
    g.setFont(f);
    g.setPen(Qt::white);
    g.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, mark);
    return p;
}

QString centred(const QString &html) {
    return QStringLiteral("<p align=\"center\">") + html + QStringLiteral("</p>");
}
} // namespace

// Built once, on the first call, and shared afterwards; indexes 0 to 7 hold the stage badges, and
// index 8, the last, holds the returned badge, which matches kReturnedImage.
const QList<QPixmap> &TProcessViewerForm::stageImages() {
    static const QList<QPixmap> images = [] {
        // Mission, consideration, agreement, signing, registration,
        // familiarisation, execution, dispatch to the archive; then "returned".
        const QColor colours[] = {QColor(0x2e, 0x7d, 0x32), QColor(0x15, 0x65, 0xc0),
                                  QColor(0x6a, 0x1b, 0x9a), QColor(0xad, 0x14, 0x57),
                                  QColor(0x00, 0x83, 0x8f), QColor(0xef, 0x6c, 0x00),
                                  QColor(0x45, 0x5a, 0x64), QColor(0x5d, 0x40, 0x37)};
        const char *const marks[] = {"П", "Р", "С", "Пд", "Рг", "О", "И", "А"};
        QList<QPixmap> out;
        for (int i = 0; i < 8; ++i)
            out << badge(colours[i], QString::fromUtf8(marks[i]));
        out << badge(QColor(0xd3, 0x2f, 0x2f), QStringLiteral("↩"));
        return out;
    }();
    return images;
}

TProcessViewerForm::TProcessViewerForm(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(QStringLiteral("Обозреватель процессов"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);

    ProcessPanels = new SidePanel(this);
    ProcessPanels->setObjectName(QStringLiteral("ProcessPanels"));
    ProcessPanels->setFixedWidth(200);
    ProcessPanels->setHeading(QStringLiteral("<b>Главное меню:</b>"));
    // One row per panel, in kPanels order, with one or two links; a second entry with an empty
    // anchor is left out below.
    const SidePanel::Link links[][2] = {
        {{QStringLiteral("AllActiveProcess"), QStringLiteral("Все текущие"), {}}, {}},
        {{QStringLiteral("NewProcess"), QStringLiteral("Создать"), {}}, {kFind, QStringLiteral("Найти"), {}}},
        {{QStringLiteral("AllProcessToMe"), QStringLiteral("Мне"), {}},
         {QStringLiteral("AllProcessFromMe"), QStringLiteral("От меня"), {}}},
        {{QStringLiteral("ArchiveProcessToMe"), QStringLiteral("Мне"), {}},
         {QStringLiteral("ArchiveProcessFromMe"), QStringLiteral("От меня"), {}}},
    };
    const char *const captions[] = {"Процессы", "Процесс", "Все процессы", "Архив процессов"};
    for (int i = 0; i < 4; ++i) {
        QList<SidePanel::Link> body{links[i][0]};
        if (!links[i][1].anchor.isEmpty())
            body << links[i][1];
        ProcessPanels->addPanel(QString::fromLatin1(kPanels[i]),
                                QStringLiteral("<b>") + QString::fromUtf8(captions[i]) +
                                    QStringLiteral("</b>"),
                                SidePanel::linksHtml(body));
    }
    outer->addWidget(ProcessPanels);

    auto *right = new QVBoxLayout;
    outer->addLayout(right, 1);
    ProcessStatusLabel = addHeading(right, this, QStringLiteral("ProcessStatusLabel"));

    Grid = new HtmlGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setImageList(stageImages());
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    Grid->setWordWrap(false);
    ProcessStatusLabel->setBuddy(Grid);
    right->addWidget(Grid, 1);

    // Enter opens from the grid only (below), so Open is no default button.
    const QList<QPushButton *> buttons = addButtonRow(
        right, this, {{"OpenBtn", QStringLiteral("Открыть")}, {"CloseBtn", QStringLiteral("Закрыть")}},
        false);
    OpenBtn = buttons[0];
    CloseBtn = buttons[1];
    StatusBar = addStatusBar(right, this);

    connect(ProcessPanels, &SidePanel::linkActivated, this, &TProcessViewerForm::SidePanelLinkClick);
    connect(OpenBtn, &QPushButton::clicked, this, &TProcessViewerForm::OpenBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, [this] { closeWindow(); });
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] { OpenBtnClick(); });
    // As a widget shortcut, Return opens the selection only while the grid itself has focus.
    new QShortcut(
        QKeySequence(Qt::Key_Return), Grid, Grid, [this] { OpenBtnClick(); }, Qt::WidgetShortcut);
    setWindowKeys();
    resize(900, 560);
}

TProcessViewerForm *TProcessViewerForm::open(TGenMDIForm *main, Entry entry) {
    // Indexed by int(entry), so the rows follow the Entry order: ByProcesses shows three panels,
    // and Search and each later entry show one each; a new Entry value needs a row here.
    static const QStringList sets[] = {
        {QStringLiteral("ProcessPanel"), QStringLiteral("AllProcess"), QStringLiteral("ArchiveProcess")},
        {QStringLiteral("ProcessPanel")},
        {QStringLiteral("CurrentProcess")},
        {QStringLiteral("AllProcess")},
        {QStringLiteral("ArchiveProcess")},
    };
    const QStringList &panels = sets[int(entry)];
    if (auto *w = qobject_cast<TProcessViewerForm *>(main->findChildWindow(kName))) {
        main->bringToFront(kName);
        if (entry == Entry::Search)
            return w; // an open viewer is only brought forward
        w->showPanels(panels);
        if (entry == Entry::Current)
            w->showCategory(QStringLiteral("AllActiveProcess"));
        return w;
    }
    // A new window gets its panels, and for Current also its listing, from the setup callback.
    auto *w = main->openChild<TProcessViewerForm>(kName, 26, [&](TProcessViewerForm *f) {
        f->showPanels(panels);
        if (entry == Entry::Current)
            f->showCategory(QStringLiteral("AllActiveProcess"));
    });
    // Only a newly opened window goes straight to the search form; w is checked before it is used.
    if (w && entry == Entry::Search)
        w->SidePanelLinkClick(kFind);
    return w;
}

QStringList TProcessViewerForm::dependentFamilies() const {
    return {QStringLiteral("ProcessViewForm"), QStringLiteral("ProcessSearchForm")};
}

void TProcessViewerForm::showPanels(const QStringList &names) {
    // Walks every known panel, showing it when names lists it and hiding it otherwise; names that
    // are not panels are ignored.
    for (const char *p : kPanels) {
        const QString name = QString::fromLatin1(p);
        ProcessPanels->setPanelVisible(ProcessPanels->panelIndex(name), names.contains(name));
    }
}

void TProcessViewerForm::SidePanelLinkClick(const QString &anchor) {
    if (anchor == QLatin1String("NewProcess")) {
        TProcessMaster::open(mainForm());
        return;
    }
    if (anchor == kFind) {
        openSearch();
        return;
    }
    // Any other anchor lists a category only when categoryByAnchor knows it; unknown anchors do
    // nothing.
    if (categoryByAnchor(anchor))
        showCategory(anchor);
}

void TProcessViewerForm::openSearch() {
    // The anchor is set before any results exist, so until the search form answers, a reload
    // repeats the previous search if there was one and otherwise lists nothing.
    m_anchor = kFind;
    TProcessSearchForm::open(mainForm(), windowNumber());
}

void TProcessViewerForm::showCategory(const QString &anchor) {
    const Category *c = categoryByAnchor(anchor);
    if (!c)
        return;
    // Read first: a failing query leaves the window as it was.
    const QList<Item> items = categoryItems(anchor, session().UserId);
    m_anchor = anchor;
    ProcessStatusLabel->setText(c->heading);
    fill(items, c->kind, c->emptyText, c->countLabel);
}

void TProcessViewerForm::showSearch(const SearchCriteria &criteria) {
    // As in showCategory, the query runs before any state changes.
    const QList<Item> items = searchItems(criteria, session().UserId);
    m_anchor = kFind;
    // Kept so that reloadList can run the same search again.
    m_search = criteria;
    ProcessStatusLabel->setText(QStringLiteral("<b>Результаты поиска</b>"));
    fill(items, Kind::Search, QStringLiteral("Нет процессов"), QStringLiteral("Найдено процессов"));
}

bool TProcessViewerForm::liveChange(const QSet<QString> &names) {
    // Returns true without reloading when the names do not concern this window, and false without
    // reloading while the user is busy.
    if (!wokenForMe(names))
        return true;
    if (userBusy())
        return false;
    reloadKeepingScroll(Grid, [this] { reloadList(); });
    return true;
}

void TProcessViewerForm::reloadList() {
    // A search anchor with no criteria yet, as right after openSearch, leaves the grid alone.
    if (m_anchor == kFind) {
        if (!m_search.isEmpty())
            showSearch(m_search);
        return;
    }
    if (!m_anchor.isEmpty())
        showCategory(m_anchor);
}

void TProcessViewerForm::ReadReplies() {
    const QString condition = takeReply(38);
    // No reply, or a reply that parses to empty criteria, changes nothing.
    if (condition.isEmpty())
        return;
    const SearchCriteria c = SearchCriteria::fromText(condition);
    if (!c.isEmpty())
        showSearch(c);
}

void TProcessViewerForm::fill(const QList<Item> &items, Kind kind, const QString &emptyText,
                              const QString &countLabel) {
    // Columns after the hidden ID, and which of them are centred.
    enum Col { Stage, Title, Document, Created, Finished };
    QList<Col> cols;
    // Archive drops Stage and Current drops Finished; for Current that gives Stage, Title,
    // Document and Created, so with the hidden ID the grid has 5 columns.
    if (kind != Kind::Archive)
        cols << Stage;
    cols << Title << Document << Created;
    if (kind != Kind::Current)
        cols << Finished;
    static const char *const headers[] = {"Этап", "Наименование", "Документ", "Создан", "Завершен"};

    m_items = items;
    // Painting is off during the rebuild, and both return paths turn it back on.
    Grid->setUpdatesEnabled(false);
    Grid->clearSpans();
    Grid->clear();
    Grid->setRowCount(0);
    // The extra column 0 holds the process ID and is hidden.
    Grid->setColumnCount(int(cols.size()) + 1);
    QStringList texts{QString()};
    for (const Col c : cols)
        texts << QString::fromUtf8(headers[c]);
    Grid->setHeaderTexts(texts);
    Grid->setColumnHidden(0, true);
    QHeaderView *header = Grid->horizontalHeader();
    for (int i = 1; i <= cols.size(); ++i) {
        const Col c = cols[i - 1];
        header->setSectionResizeMode(i, c == Title ? QHeaderView::Stretch : QHeaderView::Interactive);
        // Stage is 60 pixels wide, Document 200 and the rest 120; Title also stretches to fill the
        // remaining width.
        header->resizeSection(i, c == Stage ? 60 : c == Document ? 200 : 120);
    }
    header->setMinimumSectionSize(40);

    // m_items has already been replaced, so an empty listing leaves no stale items for
    // OpenBtnClick.
    if (items.isEmpty()) {
        showPlaceholder(int(cols.size()) + 1);
        Grid->setUpdatesEnabled(true);
        StatusBar->setText(emptyText);
        return;
    }
    m_placeholder = false;
    Grid->setShowGrid(true);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setRowCount(int(items.size()));
    // The cells go in unannounced and the grid hears of them once, below.
    QAbstractItemModel *model = Grid->model();
    // Model signals are blocked while the rows are filled; the single dataChanged below covers
    // rows 0 to n-1 and columns 0 to cols.size().
    QSignalBlocker quiet(model);
    for (int r = 0; r < items.size(); ++r) {
        const Item &it = items.at(r);
        // Each cell is made whole before it enters the grid.
        Grid->setCell(r, 0, HtmlGrid::newTextCell(QString::number(it.id)));
        for (int i = 1; i <= cols.size(); ++i) {
            QTableWidgetItem *cell = nullptr;
            switch (cols[i - 1]) {
            case Stage: {
                // Stages outside 1..8 get an empty cell; stage 3, for example, shows image idx:2.
                if (it.stage < 1 || it.stage > 8) {
                    cell = HtmlGrid::newTextCell(QString());
                    break;
                }
                QString html = QStringLiteral("<IMG src=\"idx:%1\">").arg(it.stage - 1);
                QString hint = PlanData::typeName(it.stage);
                // The returned badge appears only in the Current listing, for an item flagged as
                // returned whose document status is 2 or 3; it goes before the stage badge, and
                // the hint names the status-2 step, or otherwise the status-3 step.
                const bool returned = kind == Kind::Current && it.returnedToImprove &&
                                      (it.documentStatus == 2 || it.documentStatus == 3);
                if (returned) {
                    html = QStringLiteral("<IMG src=\"idx:%1\">&nbsp;").arg(kReturnedImage) + html;
                    hint = QStringLiteral("На доработку\n") + (it.documentStatus == 2
                                                                   ? QStringLiteral("Согласование документа")
                                                                   : QStringLiteral("Подписание документа"));
                }
                // Pictures only: nothing to read aloud or search.
                cell = HtmlGrid::newCell(centred(html), QString());
                cell->setToolTip(hint);
                break;
            }
            case Title:
                // The readable text is known: no tag stripping per row.
                cell = HtmlGrid::newCell(titleHtml(it), titleText(it).simplified());
                break;
            case Document:
                // Without a document the cell is empty and has no tooltip.
                cell = HtmlGrid::newTextCell(it.hasDocument ? it.documentName : QString());
                if (it.hasDocument)
                    cell->setToolTip(it.cardName);
                break;
            case Created:
                cell = HtmlGrid::newCentredTextCell(listTime(it.created, kNoTime));
                break;
            case Finished:
                cell = HtmlGrid::newCentredTextCell(listTime(it.finished, kNoTime));
                break;
            }
            Grid->setCell(r, i, cell);
        }
    }
    quiet.unblock();
    emit model->dataChanged(model->index(0, 0), model->index(int(items.size()) - 1, int(cols.size())));
    Grid->setUpdatesEnabled(true);
    // Selects row 0 in the Title column, which is 1 plus Title's position: column 2 when Stage
    // leads, and column 1 for Archive.
    Grid->setCurrentCell(0, 1 + int(cols.indexOf(Title)));
    StatusBar->setText(countLabel + QStringLiteral(":  <b>") + QString::number(items.size()) +
                       QStringLiteral("</b>"));
}

// Marks the grid as showing the placeholder, so selectedProcess returns 0, and puts in one
// unselectable, gridless row with the message in column 1.
void TProcessViewerForm::showPlaceholder(int columns) {
    m_placeholder = true;
    Grid->setRowCount(1);
    Grid->setShowGrid(false);
    Grid->setSelectionMode(QAbstractItemView::NoSelection);
    Grid->setHtml(0, 1,
                  QStringLiteral("<p align=\"center\"><font color=\"#808080\">Нет процессов</font></p>"));
    // Merging starts at column 1 and spans columns-1 cells; when columns is 2 there is only one
    // visible column and nothing to merge.
    if (columns > 2)
        Grid->mergeCells(0, 1, 1, columns - 1);
}

int TProcessViewerForm::selectedProcess() const {
    if (m_placeholder)
        return 0;
    const int row = Grid->currentRow();
    // A current row that is not selected also counts as no selection.
    if (row < 0 || !Grid->selectionModel()->isRowSelected(row, QModelIndex()))
        return 0;
    const QTableWidgetItem *id = Grid->item(row, 0);
    // The ID is read from the hidden column 0; text that is not a number gives 0.
    return id ? id->text().toInt() : 0;
}

void TProcessViewerForm::OpenBtnClick() {
    const int id = selectedProcess();
    if (id == 0)
        return;
    QString caption;
    // The caption comes from the matching item, the last one if several match, and stays empty if
    // none does.
    for (const Item &it : std::as_const(m_items))
        if (it.id == id)
            caption = titleText(it);
    // The card opens in the ProcessViewForm family, which is one of the families dependentFamilies
    // lists.
    TProcessForm::open(mainForm(), id, QStringLiteral("ProcessViewForm"), caption);
}
