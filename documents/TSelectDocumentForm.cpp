/*
 * Lists the user's launchable document projects in a table and returns the chosen one to the
 * calling window. load fills one row per project and keeps the ID and status in hidden columns.
 * OkBtnClick reads them back from the selected row and, only when the reply kind is kLaunchReply,
 * sends ID, status and name to the caller's slots 28 to 30. Any other reply kind closes the window
 * without an answer.
 */
#include "TSelectDocumentForm.h"

#include "ProjectData.h"
#include "core/ListParts.h"
#include "core/ListTime.h"
#include "core/Session.h"
#include "core/ShortName.h"
#include "core/TGenMDIForm.h"
#include "org/OrgCommon.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kFamily = QStringLiteral("SelectDocumentForm");
constexpr int kIcon = 25; // document selection

// Every cell is selectable and enabled but never editable, so a double click reaches OkBtnClick
// instead of opening an editor.
QTableWidgetItem *cell(const QString &text) {
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}
} // namespace

TSelectDocumentForm::TSelectDocumentForm(TGenMDIForm *main, int caller, int replyKind, const QString &caption)
    : TChildForm(main), m_replyKind(replyKind) {
    setCaller(caller);
    // An empty caption falls back to the default title; the caption bar below keeps its fixed text
    // either way.
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Выбор документа") : caption);
    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, QStringLiteral("Выбор документа"));
    auto *label = new QLabel(QStringLiteral("Выберите документ:"), this);
    layout->addWidget(label);

    Grid = new QTableWidget(0, ColumnCount, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Наименование"), QStringLiteral("Создатель"),
                                     QStringLiteral("Дата создания"), QString()});
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(20);
    // The hidden ID and status cells still hold text, which OkBtnClick sends to the caller as it
    // stands.
    Grid->setColumnHidden(IdColumn, true);
    Grid->setColumnHidden(StatusColumn, true);
    Grid->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    Grid->setColumnWidth(CreatorColumn, 140);
    Grid->setColumnWidth(CreatedColumn, 110);
    label->setBuddy(Grid);
    layout->addWidget(Grid, 1);

    layout->addLayout(Org::actionRow(this, OkBtn, "OkBtn", QStringLiteral("Выбрать"), CancelBtn));
    OkBtn->setDefault(true);
    StatusBar = addStatusBar(layout, this);

    connect(Grid, &QTableWidget::cellDoubleClicked, this, &TSelectDocumentForm::OkBtnClick);
    connect(OkBtn, &QPushButton::clicked, this, &TSelectDocumentForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);
    resize(560, 380);
}

TSelectDocumentForm *TSelectDocumentForm::open(TGenMDIForm *main, int caller, int replyKind,
                                               const QString &caption) {
    return main->openChild<TSelectDocumentForm>(
        main->MakeWindowName(kFamily), kIcon, [](TSelectDocumentForm *f) { f->load(); }, caller, replyKind,
        caption);
}

void TSelectDocumentForm::load() {
    const QList<ProjectData::Choice> rows = ProjectData::launchableProjects(session().UserId);
    // Setting the count to zero first drops every old row, so a repeated load starts from an empty
    // table.
    Grid->setRowCount(0);
    Grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const ProjectData::Choice &c = rows[r];
        Grid->setItem(r, IdColumn, cell(QString::number(c.id)));
        Grid->setItem(r, NameColumn, cell(c.name));
        Grid->setItem(r, CreatorColumn, cell(shortName(c.creator)));
        // The list time text is centred in its column.
        auto *created = cell(listTime(c.created));
        created->setTextAlignment(Qt::AlignCenter);
        Grid->setItem(r, CreatedColumn, created);
        Grid->setItem(r, StatusColumn, cell(QString::number(c.status)));
    }
    StatusBar->setText(Org::countText(QStringLiteral("Всего доступных документов"), int(rows.size())));
}

void TSelectDocumentForm::OkBtnClick() {
    // Whole-row, single selection means all selected items share one row, so the first item gives
    // that row.
    const QList<QTableWidgetItem *> chosen = Grid->selectedItems();
    if (chosen.isEmpty())
        return;
    const int r = chosen.first()->row();
    if (m_replyKind == kLaunchReply) {
        // The three replies go in a fixed order: ID, then status, then name, each as the cell's
        // text.
        replyToCaller(28, Grid->item(r, IdColumn)->text());
        replyToCaller(29, Grid->item(r, StatusColumn)->text());
        replyToCaller(30, Grid->item(r, NameColumn)->text());
    }
    closeWindow();
}
