#include "TReportTableForm.h"

#include "XlsxExport.h"
#include "core/Msg.h"
#include "core/TGenMDIForm.h"
#include "org/OrgCommon.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QUrl>
#include <QVBoxLayout>

#include <iterator>
#include <memory>

namespace {

constexpr int kRowHeight = 21;
// Above this many rows the export shows its progress.
constexpr int kProgressRows = 1000;

// The stage images of the document and element columns, by index: 0
// execution, 1 consideration, 2 agreement, 3 signing, 4 familiarisation,
// 5 registration, 6 archive, 7 and 8 return, 9 project, 10 cancelled.
QIcon stageImage(int index) {
    static const struct {
        const char *colour;
        const char *letter;
    } images[] = {{"#d9822b", "И"}, {"#3a7bd5", "Р"}, {"#2f9e44", "С"}, {"#7048e8", "П"},
                  {"#0c8599", "О"}, {"#c2255c", "Р"}, {"#5c677d", "А"}, {"#e8590c", "Д"},
                  {"#e8590c", "Д"}, {"#868e96", "П"}, {"#c92a2a", "×"}};
    if (index < 0 || index >= int(std::size(images)))
        return {};
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(QString::fromLatin1(images[index].colour)));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromUtf8(images[index].letter));
    p.end();
    return QIcon(pm);
}

QTableWidgetItem *cell(const QString &text, bool centred = false) {
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setForeground(Qt::black);
    item->setBackground(Qt::white);
    if (centred)
        item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

TReportTableForm::TReportTableForm(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(QStringLiteral("Отчет"));
    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, QString());
    TitleLabel = new QLabel(this);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    layout->addWidget(TitleLabel);

    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    Grid->setSelectionMode(QAbstractItemView::NoSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setFocusPolicy(Qt::StrongFocus);
    Grid->setStyleSheet(QStringLiteral("QTableWidget { background: white; gridline-color: #d0d0d0; }"));
    layout->addWidget(Grid, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    ExportBtn = new QPushButton(QStringLiteral("Экспорт в Excel"), this);
    ExportBtn->setObjectName(QStringLiteral("ExportBtn"));
    ExportBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(ExportBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    StatusBar = Org::addStatusBar(layout, this);

    connect(ExportBtn, &QPushButton::clicked, this, [this] { ExportBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { closeWindow(); });
    resize(760, 460);
}

TReportTableForm *TReportTableForm::create(TGenMDIForm *main, const QString &family) {
    return main->createChild<TReportTableForm>(main->MakeWindowName(family), 31);
}

void TReportTableForm::setHeading(const QString &heading) {
    CaptionBar->setText(heading);
}

void TReportTableForm::resetGrid(ReportData::Family family) {
    const QList<ReportData::Column> columns = ReportData::columns(family);
    Grid->clear();
    Grid->clearSpans();
    Grid->setShowGrid(true);
    Grid->setColumnCount(2 + int(columns.size()));
    Grid->setRowCount(2);
    Grid->setColumnHidden(0, true);
    auto header = [this](int c, const QString &text) {
        QTableWidgetItem *h = cell(text, true);
        h->setForeground(QColor(0x80, 0x80, 0x80));
        Grid->setItem(0, c, h);
        return h;
    };
    header(0, QString());
    header(1, QStringLiteral("ФИО"));
    for (int i = 0; i < columns.size(); ++i) {
        const ReportData::Column &col = columns[i];
        if (col.icon < 0) {
            header(2 + i, col.title);
            continue;
        }
        QTableWidgetItem *h = header(2 + i, QString());
        h->setIcon(stageImage(col.icon));
        h->setData(CommentRole, col.title);
        h->setToolTip(col.title);
    }
    Grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int c = 2; c < Grid->columnCount(); ++c)
        Grid->setColumnWidth(c, columns[c - 2].icon < 0 ? 120 : 60);
}

void TReportTableForm::addRows(const QList<ReportData::UserRow> &rows) {
    // Reset leaves one empty row under the header for the first user.
    Grid->setRowCount(1 + int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const ReportData::UserRow &u = rows[r];
        Grid->setItem(1 + r, 0, cell(QString::number(u.id)));
        Grid->setItem(1 + r, 1, cell(u.name));
        for (int c = 0; c < u.counts.size(); ++c)
            Grid->setItem(1 + r, 2 + c, cell(QString::number(u.counts[c]), true));
    }
}

void TReportTableForm::addTotals() {
    const int last = Grid->rowCount();
    if (last < 2)
        return;
    Grid->setRowCount(last + 1);
    const QColor shade(0xF2, 0xF3, 0xF5);
    QFont bold = Grid->font();
    bold.setBold(true);
    QTableWidgetItem *label = cell(QStringLiteral("Итого:"));
    label->setFont(bold);
    label->setBackground(shade);
    Grid->setItem(last, 0, cell(QString()));
    Grid->setItem(last, 1, label);
    for (int c = 2; c < Grid->columnCount(); ++c) {
        int sum = 0;
        for (int r = 1; r < last; ++r)
            if (const QTableWidgetItem *i = Grid->item(r, c))
                sum += i->text().toInt();
        QTableWidgetItem *total = cell(QString::number(sum), true);
        total->setFont(bold);
        total->setBackground(shade);
        Grid->setItem(last, c, total);
    }
}

void TReportTableForm::showNoData() {
    Grid->setRowCount(3);
    Grid->setShowGrid(false);
    Grid->setSpan(2, 1, 1, Grid->columnCount() - 1);
    Grid->setItem(2, 1, cell(QStringLiteral("Нет данных"), true));
    StatusBar->setText(QStringLiteral("Нет данных"));
}

void TReportTableForm::fill(ReportData::Family family, ReportData::Scope scope) {
    using namespace ReportData;
    resetGrid(family);
    Query q;
    q.family = family;
    q.scope = scope;
    q.begin = BeginDate;
    q.end = EndDate;
    q.filterId = FilterId.toInt();
    QList<UserRow> rows;
    if (scope == Scope::Users) {
        StatusBar->setText(QStringLiteral("<b>По пользователям</b> (%1)").arg(DataList.size()));
        rows = usersByNames(DataList);
    } else {
        q.scopeId = DataList.value(0).toInt();
        StatusBar->setText(QStringLiteral("<b>") + DataList.value(1).toHtmlEscaped() +
                           QStringLiteral("</b>"));
        rows = scope == Scope::Department ? usersOfDepartment(q.scopeId) : usersOfPost(q.scopeId);
        if (rows.isEmpty()) {
            showNoData();
            return;
        }
    }
    count(q, rows);
    // One repaint for the whole table, not one per cell.
    Grid->setUpdatesEnabled(false);
    addRows(rows);
    addTotals();
    Grid->setUpdatesEnabled(true);
}

QStringList TReportTableForm::headerTexts() const {
    QStringList out;
    for (int c = 1; c < Grid->columnCount(); ++c) {
        const QTableWidgetItem *h = Grid->item(0, c);
        const QString comment = h ? h->data(CommentRole).toString() : QString();
        out << (comment.isEmpty() ? (h ? h->text() : QString()) : comment);
    }
    return out;
}

QList<QStringList> TReportTableForm::rowTexts() const {
    QList<QStringList> out;
    for (int r = 1; r < Grid->rowCount(); ++r) {
        QStringList row;
        for (int c = 1; c < Grid->columnCount(); ++c) {
            const QTableWidgetItem *i = Grid->item(r, c);
            row << (i ? i->text() : QString());
        }
        out << row;
    }
    return out;
}

QString TReportTableForm::ExportBtnClick() {
    XlsxExport::Sheet sheet;
    sheet.name = TitleLabel->toolTip();
    sheet.title = windowTitle() + QLatin1Char('\n') + TitleLabel->text();
    sheet.headers = headerTexts();
    sheet.rows = rowTexts();

    // The workbook outlives the program's interest in it: the spreadsheet
    // application has it open, so the file is not removed.
    // An unusable temporary folder reads as an empty path, which would mean
    // the current folder; that is refused like any other failure.
    const QString folder = QDir::tempPath();
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("orvelin-report-XXXXXX.xlsx")));
    file.setAutoRemove(false);
    if (folder.isEmpty() || !file.open()) {
        Msg::error(QStringLiteral("Не удалось создать временный файл для отчета."));
        return {};
    }
    const QString path = file.fileName();
    file.close();

    std::unique_ptr<QProgressDialog> progress;
    if (sheet.rows.size() > kProgressRows) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("Экспорт отчета..."), QString(), 0,
                                                     int(sheet.rows.size()), this);
        progress->setWindowTitle(QStringLiteral("Экспорт"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setValue(0);
    }
    const QString error = XlsxExport::write(path, sheet, [&](int done, int) {
        if (progress) {
            progress->setValue(done);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    });
    progress.reset();
    if (!error.isEmpty()) {
        QFile::remove(path);
        Msg::error(error);
        return {};
    }
    Desktop::open(QUrl::fromLocalFile(path));
    closeWindow();
    return path;
}
