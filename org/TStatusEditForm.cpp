/*
 * Edits the rights of one status. load reads the status's rows into m_loaded and into m_rights
 * with its keyword index m_index. It then lists the catalogue categories followed by two fixed
 * entries. Picking a category first stores the boxes shown into m_rights, then rebuilds the grid
 * from that category, taking each box from m_rights. SaveBtnClick stores the grid once more and
 * hands the rows as read and as edited to StatusData::save. It then reloads the session's rights
 * and closes. m_filling keeps the coupling between boxes out of the grid's own building.
 */
#include "TStatusEditForm.h"

#include "OrgCommon.h"

#include "core/ListParts.h"
#include "core/Msg.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"

#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kFamily = QStringLiteral("StatusEditForm");
const QString kSchemes = QStringLiteral("Схемы процессов");
const QString kCards = QStringLiteral("Карточки документов");
// Headings: 16053492, 0xF4F4F4 in the BGR order of the stored value.
const QColor kHeadingColour(0xF4, 0xF4, 0xF4);
// Every grid row, heading or right, has this fixed height.
constexpr int kRowHeight = 21;
} // namespace

TStatusEditForm::TStatusEditForm(TGenMDIForm *main, int statusId, const QString &title)
    : TChildForm(main), m_statusId(statusId), m_title(title) {
    setWindowTitle(QStringLiteral("Формирование статуса полномочий: ") + title);

    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;

    auto *left = new QVBoxLayout;
    auto *categoryLabel = new QLabel(QStringLiteral("Категории полномочий:"), this);
    CategoryList = new QListWidget(this);
    CategoryList->setObjectName(QStringLiteral("CategoryList"));
    categoryLabel->setBuddy(CategoryList);
    left->addWidget(categoryLabel);
    left->addWidget(CategoryList);
    body->addLayout(left, 2);

    auto *right = new QVBoxLayout;
    auto *rightsLabel = new QLabel(QStringLiteral("Полномочия:"), this);
    RightsGrid = new QTableWidget(this);
    RightsGrid->setObjectName(QStringLiteral("RightsGrid"));
    // The grid is changed only through its check boxes: cells cannot be edited or selected.
    RightsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RightsGrid->setSelectionMode(QAbstractItemView::NoSelection);
    RightsGrid->verticalHeader()->hide();
    RightsGrid->verticalHeader()->setMinimumSectionSize(1);
    RightsGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    RightsGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    rightsLabel->setBuddy(RightsGrid);
    right->addWidget(rightsLabel);
    right->addWidget(RightsGrid);
    body->addLayout(right, 5);
    layout->addLayout(body, 1);

    layout->addLayout(Org::actionRow(this, SaveBtn, "SaveBtn", QStringLiteral("Сохранить"), CancelBtn));

    StatusBar = addStatusBar(layout, this);
    // The title is escaped, so markup characters in it show literally in the rich-text label.
    StatusBar->setText(QStringLiteral("<b>") + title.toHtmlEscaped() + QStringLiteral("</b>"));

    // currentRowChanged does not fire when the row already current is clicked again, so the grid
    // is not rebuilt then.
    connect(CategoryList, &QListWidget::currentRowChanged, this, &TStatusEditForm::CategoryListClick);
    connect(RightsGrid, &QTableWidget::itemChanged, this, &TStatusEditForm::RightsGridItemChanged);
    connect(SaveBtn, &QPushButton::clicked, this, &TStatusEditForm::SaveBtnClick);
    // Cancel drops whatever was changed.
    connect(CancelBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);

    resize(760, 480);
}

TStatusEditForm *TStatusEditForm::open(TGenMDIForm *main, int statusId, const QString &title) {
    return main->openChild<TStatusEditForm>(
        main->MakeWindowName(kFamily), 2, [](TStatusEditForm *f) { f->load(); }, statusId, title);
}

void TStatusEditForm::load() {
    // Reset first, so that calling load again does not mix in rows from an earlier read.
    m_rights.clear();
    m_index.clear();
    m_loaded = StatusData::accessRows(m_statusId);
    // A keyword listed twice is decided by its later row, as the session reads it.
    for (const StatusData::AccessRow &a : m_loaded)
        if (!a.keyword.isEmpty())
            flagsOf(a.keyword) = a.flags;

    m_catalogue = StatusData::catalogue();
    clearGrid();
    {
        const QSignalBlocker block(CategoryList);
        CategoryList->clear();
        CategoryList->addItems(m_catalogue.titles);
        CategoryList->addItem(kSchemes);
        CategoryList->addItem(kCards);
        // Blocked and with no current row, so no category is shown and nothing is stored until the
        // user clicks one.
        CategoryList->setCurrentRow(-1);
    }
}

StatusData::Flags &TStatusEditForm::flagsOf(const QString &keyword) {
    const auto it = m_index.constFind(keyword);
    if (it != m_index.constEnd())
        return m_rights[*it].flags;
    // The index is the position the row will have after the append. For example, with 5 rows a new
    // keyword gets index 5.
    m_index.insert(keyword, int(m_rights.size()));
    m_rights.append(StatusData::AccessRow{keyword, {}});
    // The reference stays valid only until the next flagsOf call that appends; callers use it at
    // once.
    return m_rights.last().flags;
}

bool TStatusEditForm::checked(int row, int column) const {
    const QTableWidgetItem *item = RightsGrid->item(row, column);
    // A missing cell counts as unchecked.
    return item && item->checkState() == Qt::Checked;
}

void TStatusEditForm::storeGrid() {
    // With nothing shown there is nothing to store. This is why the first category click writes no
    // flags.
    if (m_shownType == 0)
        return;
    for (int row = 0; row < RightsGrid->rowCount(); ++row) {
        const QTableWidgetItem *key = RightsGrid->item(row, KeywordColumn);
        if (!key || key->text().isEmpty())
            continue; // a heading
        StatusData::Flags &f = flagsOf(key->text());
        f.read = checked(row, FirstFlagColumn);
        // A one-box category shows only the read box; write and delete keep their values.
        if (m_shownType == 3) {
            f.write = checked(row, FirstFlagColumn + 1);
            f.del = checked(row, FirstFlagColumn + 2);
        }
    }
}

void TStatusEditForm::clearGrid() {
    // Clearing emits itemChanged, so m_filling is set during it, like while filling.
    m_filling = true;
    RightsGrid->clearSpans();
    RightsGrid->setRowCount(0);
    RightsGrid->setColumnCount(0);
    m_shownType = 0;
    m_filling = false;
}

void TStatusEditForm::CategoryListClick(int row) {
    if (row < 0)
        return;
    // Store must come before clear, or the boxes of the category being left would be lost.
    storeGrid();
    clearGrid();
    StatusData::Category c;
    const int catalogueCount = int(m_catalogue.titles.size());
    // Rows are the catalogue titles, then the schemes entry, then cards. For example, with 4
    // titles, row 4 is schemes and row 5 is cards.
    if (row < catalogueCount) {
        c = m_catalogue.category(CategoryList->item(row)->text());
        // The grid is already cleared and m_shownType is 0, so the next click stores nothing from
        // this category.
        if (!c.found || c.emptySubgroup) {
            Msg::warning(QStringLiteral("Категория не найдена!"));
            return;
        }
    } else if (row == catalogueCount) {
        c = StatusData::schemes();
    } else {
        c = StatusData::cards();
    }
    showCategory(c);
}

void TStatusEditForm::showCategory(const StatusData::Category &c) {
    m_filling = true;
    // Type 3 gets view, change and delete boxes; any other type gets the single permission box.
    const int boxes = c.accessType == 3 ? 3 : 1;
    RightsGrid->setColumnCount(FirstFlagColumn + boxes);
    QStringList headers{QString(), QString()};
    if (boxes == 3)
        headers << QStringLiteral("Просмотр") << QStringLiteral("Изменение") << QStringLiteral("Удаление");
    else
        headers << QStringLiteral("Разрешение");
    RightsGrid->setHorizontalHeaderLabels(headers);
    RightsGrid->setColumnHidden(KeywordColumn, true);
    RightsGrid->horizontalHeader()->setSectionResizeMode(TitleColumn, QHeaderView::Stretch);
    for (int i = 0; i < boxes; ++i) {
        RightsGrid->horizontalHeader()->setSectionResizeMode(FirstFlagColumn + i, QHeaderView::Fixed);
        // The designed width, widened where this font's heading needs more.
        const QString heading = headers.value(FirstFlagColumn + i);
        const int needed = RightsGrid->horizontalHeader()->fontMetrics().horizontalAdvance(heading) + 14;
        // For example, a heading 50 pixels wide needs 64, more than 60, so that column is 64 wide.
        RightsGrid->setColumnWidth(FirstFlagColumn + i, qMax(boxes == 3 ? 60 : 70, needed));
    }

    int rows = 0;
    for (const StatusData::Subgroup &s : c.subgroups)
        rows += 1 + int(s.rights.size());
    RightsGrid->setRowCount(rows);

    int row = 0;
    for (const StatusData::Subgroup &s : c.subgroups) {
        for (int col = TitleColumn; col < FirstFlagColumn + boxes; ++col) {
            // Heading rows get no keyword cell, so storeGrid skips them.
            auto *cell = new QTableWidgetItem(col == TitleColumn ? s.title : QString());
            cell->setFlags(Qt::ItemIsEnabled);
            cell->setBackground(kHeadingColour);
            RightsGrid->setItem(row, col, cell);
        }
        // The heading spans the title column and all the boxes.
        RightsGrid->setSpan(row, TitleColumn, 1, 1 + boxes);
        ++row;
        for (const StatusData::RightItem &r : s.rights) {
            auto *key = new QTableWidgetItem(r.keyword);
            // The keyword sits in a hidden cell that cannot be clicked; storeGrid reads it back to
            // find the flags.
            key->setFlags(Qt::NoItemFlags);
            RightsGrid->setItem(row, KeywordColumn, key);
            auto *title = new QTableWidgetItem(r.title);
            title->setFlags(Qt::ItemIsEnabled);
            RightsGrid->setItem(row, TitleColumn, title);
            // A keyword the status does not list shows unchecked.
            const int at = m_index.value(r.keyword, -1);
            const StatusData::Flags f = at >= 0 ? m_rights.at(at).flags : StatusData::Flags{};
            // With a single box, only read is shown.
            const bool values[3] = {f.read, f.write, f.del};
            for (int i = 0; i < boxes; ++i) {
                auto *box = new QTableWidgetItem;
                box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                box->setCheckState(values[i] ? Qt::Checked : Qt::Unchecked);
                RightsGrid->setItem(row, FirstFlagColumn + i, box);
            }
            ++row;
        }
    }
    // Set only once the grid is complete, so storeGrid reads the columns of the type actually
    // shown.
    m_shownType = boxes;
    m_filling = false;
}

void TStatusEditForm::RightsGridItemChanged(QTableWidgetItem *item) {
    // Changing a right implies seeing it; nothing else is coupled.
    if (m_filling || m_shownType != 3 || item->column() != FirstFlagColumn + 1 ||
        item->checkState() != Qt::Checked)
        return;
    // Checking the read box fires itemChanged again, for column FirstFlagColumn, which returns at
    // the guard. Unchecking read leaves change checked.
    if (QTableWidgetItem *read = RightsGrid->item(item->row(), FirstFlagColumn))
        read->setCheckState(Qt::Checked);
}

void TStatusEditForm::SaveBtnClick() {
    storeGrid();
    // Both lists go to save, so rows that were not changed can be told apart from those that were.
    StatusData::save(m_statusId, m_loaded, m_rights);
    // Reloaded so the session works with the rights just saved.
    session().LoadRights();
    closeWindow();
}
