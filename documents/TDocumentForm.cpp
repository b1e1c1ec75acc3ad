#include "TDocumentForm.h"

#include "DocumentWindows.h"
#include "TDocumentSearchForm.h"
#include "core/LiveUpdates.h"
#include "core/HtmlGrid.h"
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
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace DocumentList;

namespace {
const QString kName = QStringLiteral("DocumentForm");
const QString kSection = QStringLiteral("TDocumentForm");
const QString kNoDocuments = QStringLiteral("Нет документов");
constexpr int kRowHeight = 21;
const char *const kHeaders[] = {"", "Этап", "Наименование", "Автор", "Создан", "Зарегистрирован", "Номер"};

const QString kDocPanel = QStringLiteral("DocPanel");
const QString kAllPanel = QStringLiteral("AllDocsPanel");
const QString kToMePanel = QStringLiteral("DocsToMePanel");
const QString kFromMePanel = QStringLiteral("DocsFromMePanel");
const QString kArchivePanel = QStringLiteral("ArchiveDocsPanel");

QString counterSuffix(int n) {
    return n > 0 ? QStringLiteral("<FONT color=\"#0080FF\"> (") + QString::number(n) +
                       QStringLiteral(")</FONT>")
                 : QString();
}

// A round badge with a letter, or an arrow for a return for improvement.
QPixmap badge(const QColor &colour, const QString &letter, bool arrow = false) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    if (arrow) {
        g.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
        g.setBrush(colour);
        const QPointF head[] = {{8, 0.5}, {8, 5.5}, {4.5, 3}};
        g.drawPolygon(head, 3);
        return p;
    }
    g.setPen(colour.darker(130));
    g.setBrush(colour);
    g.drawEllipse(QRectF(1, 1, 14, 14));
    QFont f = g.font();
    f.setPixelSize(10);
    f.setBold(true);
    g.setFont(f);
    g.setPen(Qt::white);
    g.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letter);
    return p;
}
} // namespace

const QList<QPixmap> &TDocumentForm::stageImages() {
    static const QList<QPixmap> images = {
        badge(QColor(0xe0, 0x7b, 0x00), QStringLiteral("И")), // 0 execution
        badge(QColor(0x2f, 0x6f, 0xc0), QStringLiteral("Р")), // 1 consideration
        badge(QColor(0x2e, 0x9a, 0x4b), QStringLiteral("С")), // 2 agreement
        badge(QColor(0x7b, 0x4f, 0xb8), QStringLiteral("П")), // 3 signing
        badge(QColor(0x1c, 0x9c, 0xa0), QStringLiteral("О")), // 4 familiarisation
        badge(QColor(0x8a, 0x5a, 0x2b), QStringLiteral("№")), // 5 registration
        QPixmap(16, 16),                                      // 6 unused
        badge(QColor(0xd0, 0x20, 0x20), {}, true),            // 7 returned from agreement
        badge(QColor(0xb0, 0x10, 0x60), {}, true),            // 8 returned from signing
    };
    return images;
}

TDocumentForm::TDocumentForm(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(QStringLiteral("Документооборот"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);

    SidePanel_ = new SidePanel(this);
    SidePanel_->setFixedWidth(200);
    outer->addWidget(SidePanel_);

    auto *right = new QVBoxLayout;
    outer->addLayout(right, 1);
    MissionStatusLabel = addHeading(right, this, QStringLiteral("MissionStatusLabel"));

    Grid = new HtmlGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setColumnCount(ColumnCount);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setWordWrap(false);
    Grid->setImageList(stageImages());
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    QStringList headers;
    for (const char *h : kHeaders)
        headers << QString::fromUtf8(h);
    Grid->setHeaderTexts(headers);
    QHeaderView *header = Grid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    header->resizeSection(StageColumn, 60);
    header->resizeSection(AuthorColumn, 120);
    header->resizeSection(CreatedColumn, 115);
    header->resizeSection(RegisteredColumn, 115);
    header->resizeSection(NumberColumn, 100);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    right->addWidget(Grid, 1);

    const QList<QPushButton *> buttons = addButtonRow(
        right, this, {{"OpenBtn", QStringLiteral("Открыть")}, {"CloseBtn", QStringLiteral("Закрыть")}});
    OpenBtn = buttons[0];
    CloseBtn = buttons[1];
    StatusBar = addStatusBar(right, this);

    const ReadMarkMenu rowMenu = newReadMarkMenu(
        this, [this] { OpenBtnClick(); }, [this] { MarkReadClick(); }, [this] { MarkUnreadClick(); },
        [this] { PropertiesClick(); });
    RowMenu = rowMenu.menu;
    OpenItem = rowMenu.open;
    MarkReadItem = rowMenu.markRead;
    MarkUnreadItem = rowMenu.markUnread;
    PropertiesItem = rowMenu.properties;
    // The name is always shown.
    HeaderMenu = addColumnMenu(header, this, kHeaders, NameColumn, ColumnItems,
                               [this](int c, bool on) { setColumnShown(c, on); });

    buildSidePanel();
    loadColumns();
    resetGrid();

    connect(SidePanel_, &SidePanel::linkActivated, this, &TDocumentForm::SidePanelLinkClick);
    connect(OpenBtn, &QPushButton::clicked, this, &TDocumentForm::OpenBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, [this] { closeWindow(); });
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] { OpenBtnClick(); });
    connect(Grid, &QWidget::customContextMenuRequested, this, &TDocumentForm::showRowMenu);
    setWindowKeys([this] { OpenBtnClick(); });
    resize(940, 580);
}

TDocumentForm *TDocumentForm::showFor(TGenMDIForm *main, Entry entry) {
    QStringList panels;
    switch (entry) {
    case Entry::ByDocuments:
        panels = {kDocPanel, kAllPanel, kArchivePanel};
        break;
    case Entry::ByType:
        panels = {kAllPanel, kToMePanel, kFromMePanel};
        break;
    case Entry::Archive:
        panels = {kArchivePanel};
        break;
    case Entry::Search:
        panels = {kDocPanel};
        break;
    }
    if (auto *w = qobject_cast<TDocumentForm *>(main->findChildWindow(kName))) {
        if (entry != Entry::Search)
            w->showPanels(panels);
        main->bringToFront(kName);
        return w;
    }
    TDocumentForm *f = main->openChild<TDocumentForm>(kName, 18, [&](TDocumentForm *f) {
        f->showPanels(panels);
        if (entry == Entry::ByDocuments || entry == Entry::ByType)
            f->loadCounters();
    });
    if (f && entry == Entry::Search)
        f->FindDocClick();
    return f;
}

QStringList TDocumentForm::dependentFamilies() const {
    return {QStringLiteral("SelectCardForNewDocForm"), QStringLiteral("DocumentSearchForm"),
            QStringLiteral("DocumentDetailsForm"), QStringLiteral("DocumentEdit"),
            QStringLiteral("UserInfoForm")};
}

void TDocumentForm::buildSidePanel() {
    // One order serves every entry: each entry's panels keep their order in it.
    SidePanel_->addPanel(kDocPanel, QStringLiteral("<b>Документ</b>"),
                         SidePanel::linksHtml({{QStringLiteral("NewDoc"), QStringLiteral("Создать"), {}},
                                               {QStringLiteral("FindDoc"), QStringLiteral("Найти"), {}}}));
    SidePanel_->addPanel(kAllPanel, QStringLiteral("<b>Все документы</b>"));
    SidePanel_->addPanel(kToMePanel, QStringLiteral("<b>Документы мне</b>"));
    SidePanel_->addPanel(kFromMePanel, QStringLiteral("<b>Документы от меня</b>"));
    SidePanel_->addPanel(kArchivePanel, QStringLiteral("<b>Архив документов</b>"));
    drawSidePanel();
}

void TDocumentForm::showPanels(const QStringList &names) {
    for (int p = 0; p < SidePanel_->panelCount(); ++p)
        SidePanel_->setPanelVisible(p, false);
    for (const QString &n : names)
        SidePanel_->setPanelVisible(SidePanel_->panelIndex(n), true);
}

int TDocumentForm::counter(int code) const {
    if (code == kAllToMe)
        return toMeSum(m_counters);
    if (code == kAllFromMe)
        return fromMeSum(m_counters);
    return m_counters.value(code);
}

void TDocumentForm::drawSidePanel() {
    QList<SidePanel::Link> toMe, fromMe, all, archive;
    for (const Category &c : categories()) {
        const SidePanel::Link link{c.anchor, c.link, counterSuffix(counter(c.code))};
        if (c.code <= 6)
            toMe << link;
        else if (c.code <= 16)
            fromMe << link;
        else if (c.code == kAllToMe || c.code == kAllFromMe)
            all << link;
        else
            archive << link;
    }
    SidePanel_->setPanelHtml(SidePanel_->panelIndex(kToMePanel), SidePanel::linksHtml(toMe));
    SidePanel_->setPanelHtml(SidePanel_->panelIndex(kFromMePanel), SidePanel::linksHtml(fromMe));
    SidePanel_->setPanelHtml(SidePanel_->panelIndex(kAllPanel), SidePanel::linksHtml(all));
    SidePanel_->setPanelHtml(SidePanel_->panelIndex(kArchivePanel), SidePanel::linksHtml(archive));
}

void TDocumentForm::loadCounters() {
    m_counters = unreadCounters(session().UserId);
    drawSidePanel();
}

void TDocumentForm::SidePanelLinkClick(const QString &anchor) {
    if (anchor == QLatin1String("NewDoc")) {
        DocumentWindows::chooseCardForNewDocument(mainForm(), false);
        return;
    }
    if (anchor == QLatin1String("FindDoc")) {
        FindDocClick();
        return;
    }
    if (const Category *c = categoryByAnchor(anchor))
        showCategory(c->code);
}

void TDocumentForm::FindDocClick() {
    if (m_searchForm) {
        mainForm()->bringToFront(m_searchForm->windowName());
        return;
    }
    m_searchForm = TDocumentSearchForm::open(mainForm(), windowNumber());
}

void TDocumentForm::showCategory(int code) {
    const Category *c = categoryByCode(code);
    if (!c)
        return;
    // Read first: a failing query leaves the window as it was.
    const Condition condition = categoryCondition(code, session().UserId);
    const QList<Item> list = items(condition, session().UserId);
    MissionStatusLabel->setText(c->title);
    m_category = code;
    m_condition = condition;
    fillGrid(list);
}

void TDocumentForm::showSearch(const DocumentSearch::Criteria &criteria) {
    const QList<Item> list = DocumentSearch::items(criteria, session().UserId);
    MissionStatusLabel->setText(QStringLiteral("<b>Результаты поиска</b>"));
    m_category = kSearchResults;
    m_search = criteria;
    m_condition = DocumentList::searchCondition(DocumentSearch::condition(criteria), session().UserId);
    fillGrid(list);
}

bool TDocumentForm::liveChange(const QSet<QString> &names) {
    if (!wokenForMe(names))
        return true;
    if (userBusy())
        return false;
    loadCounters();
    reloadKeepingScroll(Grid, [this] { reloadList(); });
    return true;
}

void TDocumentForm::reloadList() {
    if (m_category == kSearchResults)
        fillGrid(DocumentSearch::items(m_search, session().UserId));
    else if (m_category != 0)
        fillGrid(items(m_condition, session().UserId));
}

void TDocumentForm::ReadReplies() {
    const QString text = takeReply(14);
    if (text.isEmpty())
        return;
    const DocumentSearch::Criteria c = DocumentSearch::Criteria::fromText(text);
    if (!c.isEmpty())
        showSearch(c);
}

void TDocumentForm::resetGrid() {
    Grid->clearSpans();
    Grid->setRowCount(0);
    Grid->setShowGrid(true);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    applyColumns();
    m_placeholder = false;
}

void TDocumentForm::applyColumns() {
    Grid->setColumnHidden(IdColumn, true);
    // The stage tells documents apart only where several stages are listed.
    Grid->setColumnHidden(StageColumn, m_category != kAllToMe && m_category != kAllFromMe);
    for (int c = NameColumn; c < ColumnCount; ++c)
        Grid->setColumnHidden(c, !m_columns[c]);
}

void TDocumentForm::fillGrid(const QList<Item> &list) {
    const int keep = selectedDocument();
    Grid->setUpdatesEnabled(false);
    resetGrid();
    int bold = 0;
    if (list.isEmpty()) {
        showPlaceholder();
        const Category *c = categoryByCode(m_category);
        StatusBar->setText(c ? c->emptyText : kNoDocuments);
    } else {
        Grid->setRowCount(int(list.size()));
        int current = 0;
        QFont boldFont = Grid->font();
        boldFont.setBold(true);
        // The cells go in unannounced and the grid hears of them once, below.
        QAbstractItemModel *model = Grid->model();
        QSignalBlocker quiet(model);
        for (int r = 0; r < list.size(); ++r) {
            const Item &it = list.at(r);
            QTableWidgetItem *cells[ColumnCount];
            cells[IdColumn] = HtmlGrid::newTextCell(QString::number(it.id));
            cells[StageColumn] = HtmlGrid::newCell(stageHtml(it.status, it.returned), QString());
            cells[StageColumn]->setToolTip(stageHint(it.status, it.returned));
            cells[NameColumn] = HtmlGrid::newTextCell(it.title);
            cells[AuthorColumn] = HtmlGrid::newTextCell(shortName(it.author));
            const QString dates[] = {listTime(it.created), listTime(it.registered)};
            for (int d = 0; d < 2; ++d)
                cells[CreatedColumn + d] = HtmlGrid::newCentredTextCell(dates[d]);
            cells[NumberColumn] = HtmlGrid::newTextCell(it.number);
            // Fonts go on before the cells enter the grid.
            if (it.unread) {
                for (int c = StageColumn; c < ColumnCount; ++c)
                    cells[c]->setFont(boldFont);
                ++bold;
            }
            for (int c = 0; c < ColumnCount; ++c)
                Grid->setCell(r, c, cells[c]);
            if (it.id == keep)
                current = r;
        }
        quiet.unblock();
        emit model->dataChanged(model->index(0, 0), model->index(int(list.size()) - 1, ColumnCount - 1));
        Grid->setCurrentCell(current, NameColumn);
        StatusBar->setText(QStringLiteral("Количество документов в списке:  <b>") +
                           QString::number(list.size()) + QStringLiteral("</b>"));
    }
    Grid->setUpdatesEnabled(true);
    // A category's counter follows what its list shows.
    if (hasCounter(m_category) && m_counters.value(m_category) != bold) {
        m_counters[m_category] = bold;
        drawSidePanel();
    }
}

void TDocumentForm::showPlaceholder() {
    m_placeholder = true;
    Grid->setRowCount(1);
    Grid->setShowGrid(false);
    Grid->setSelectionMode(QAbstractItemView::NoSelection);
    const int first = Grid->isColumnHidden(StageColumn) ? NameColumn : StageColumn;
    Grid->setHtml(0, first,
                  QStringLiteral("<p align=\"center\"><font color=\"#808080\">") + kNoDocuments +
                      QStringLiteral("</font></p>"));
    Grid->setSpan(0, first, 1, ColumnCount - first);
}

int TDocumentForm::selectedDocument() const {
    return m_placeholder ? 0 : selectedRowId(Grid, IdColumn);
}

bool TDocumentForm::isRowBold(int row) const {
    return !m_placeholder && isCellBold(Grid, row, NameColumn);
}

void TDocumentForm::setRowBold(int row, bool bold) {
    ::setRowBold(Grid, row, StageColumn, ColumnCount, bold);
}

void TDocumentForm::OpenBtnClick() {
    const int id = selectedDocument();
    if (id == 0)
        return;
    if (isRowBold(Grid->currentRow()))
        markSelected(true);
    mainForm()->OpenDocument(id, true);
}

void TDocumentForm::MarkReadClick() {
    if (selectedDocument() && isRowBold(Grid->currentRow()))
        markSelected(true);
}

void TDocumentForm::MarkUnreadClick() {
    if (selectedDocument() && !isRowBold(Grid->currentRow()))
        markSelected(false);
}

void TDocumentForm::markSelected(bool read) {
    const int row = Grid->currentRow();
    const int id = selectedDocument();
    int state = markState(m_category);
    if (state == 0) {
        state = documentStatus(id);
        if (state == kNoDocument)
            return;
    }
    setRead(id, session().UserId, state, read);
    // The counter of the stage the mark belongs to; the sums follow from the stages.
    int code = 0;
    if (hasCounter(m_category))
        code = m_category;
    else if (m_category == kAllToMe && state >= 1 && state <= 6)
        code = state;
    else if (m_category == kAllFromMe && state >= 1 && state <= 6)
        code = state + 10;
    if (code != 0) {
        int &n = m_counters[code];
        n = read ? qMax(0, n - 1) : n + 1;
        drawSidePanel();
    }
    setRowBold(row, !read);
}

void TDocumentForm::PropertiesClick() {
    if (const int id = selectedDocument())
        DocumentWindows::showProperties(mainForm(), id);
}

void TDocumentForm::showRowMenu(const QPoint &pos) {
    if (!m_placeholder)
        popupReadMarkMenu(Grid, pos, {RowMenu, OpenItem, MarkReadItem, MarkUnreadItem, PropertiesItem},
                          [this](int row) { return isRowBold(row); });
}

bool TDocumentForm::columnShown(int column) const {
    return column >= NameColumn && column < ColumnCount && m_columns[column];
}

void TDocumentForm::setColumnShown(int column, bool shown) {
    if (column <= NameColumn || column >= ColumnCount)
        return;
    m_columns[column] = shown;
    if (ColumnItems[column]->isChecked() != shown)
        ColumnItems[column]->setChecked(shown);
    Grid->setColumnHidden(column, !shown);
}

// Keys Column1..Column5 hold the columns from the name to the number.
void TDocumentForm::loadColumns() {
    IniFile ini(QStringLiteral("settings.ini"));
    for (int c = NameColumn; c < ColumnCount; ++c) {
        const bool shown = ini.readBool(
            kSection, QStringLiteral("Column") + QString::number(c - NameColumn + 1), m_columns[c]);
        if (c == NameColumn)
            continue; // stored, but the name is always shown
        m_columns[c] = shown;
        const QSignalBlocker quiet(ColumnItems[c]);
        ColumnItems[c]->setChecked(shown);
    }
}

void TDocumentForm::saveColumns() const {
    IniFile ini(QStringLiteral("settings.ini"));
    for (int c = NameColumn; c < ColumnCount; ++c)
        ini.writeBool(kSection, QStringLiteral("Column") + QString::number(c - NameColumn + 1), m_columns[c]);
}

void TDocumentForm::closeEvent(QCloseEvent *e) {
    TChildForm::closeEvent(e);
    if (e->isAccepted())
        saveColumns();
}
