/*
 * Shows one computed report as a grid and exports it to a spreadsheet. ReportParamForm creates the
 * window through create, sets its heading, dates, FilterId and DataList, shows it and calls fill.
 * fill resets ReportTableModel to the family's columns, loads the users of the chosen scope, has
 * ReportData count them and hands the rows to the model. The model draws its own header in row 0,
 * users below it and a totals row last, with the user ID in a hidden column 0. ExportBtnClick
 * reads the same texts back through headerTexts and rowTexts, writes a temporary workbook and
 * opens it.
 */
#include "TReportTableForm.h"

#include "XlsxExport.h"
#include "core/ListParts.h"
#include "core/Msg.h"
#include "core/TGenMDIForm.h"
#include "org/OrgCommon.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressDialog>
#include <QProxyStyle>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryFile>
#include <QUrl>
#include <QVBoxLayout>

#include <iterator>
#include <memory>

namespace {

// Fixed height of every grid row, set as the default section size of the vertical header.
constexpr int kRowHeight = 21;
// Above this many rows the export shows its progress.
constexpr int kProgressRows = 1000;

// The stage images of the document and element columns, by index: 0
// execution, 1 consideration, 2 agreement, 3 signing, 4 familiarisation,
// 5 registration, 6 archive, 7 and 8 return, 9 project, 10 cancelled.
QIcon drawStageImage(int index);

// Drawn once each: the header asks for them on every paint.
QIcon stageImage(int index) {
    // One cache for the whole process, filled on first request for each index. An index outside
    // the table caches an empty icon the same way.
    static QHash<int, QIcon> cache;
    auto it = cache.find(index);
    if (it == cache.end())
        it = cache.insert(index, drawStageImage(index));
    return *it;
}

QIcon drawStageImage(int index) {
    static const struct {
        const char *colour;
        const char *letter;
    } images[] = {{"#d9822b", "И"}, {"#3a7bd5", "Р"}, {"#2f9e44", "С"}, {"#7048e8", "П"},
                  {"#0c8599", "О"}, {"#c2255c", "Р"}, {"#5c677d", "А"}, {"#e8590c", "Д"},
                  {"#e8590c", "Д"}, {"#868e96", "П"}, {"#c92a2a", "×"}};
    // Indexes outside the 11 entries yield a null icon rather than reading past the array.
    if (index < 0 || index >= int(std::size(images)))
        return {};
    // A 16 by 16 transparent image gets a rounded square in the entry's colour, with its letter
    // centred in 11-pixel bold white.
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

// The report grid's line colour.
class GridLineStyle : public QProxyStyle {
public:
    // One for every report grid, living as long as the application.
    static GridLineStyle *shared() {
        // QPointer becomes null if the style is ever destroyed, so the next call builds a new one
        // instead of returning a dangling pointer. Parenting to qApp deletes it with the
        // application.
        static QPointer<GridLineStyle> style;
        if (!style) {
            style = new GridLineStyle;
            style->setParent(qApp);
        }
        return style;
    }
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override {
        // Only the grid line colour is overridden. styleHint reports colours as an int holding the
        // RGBA value, and every other hint goes to the base style.
        if (hint == SH_Table_GridLineColor)
            return int(QColor(0xd0, 0xd0, 0xd0).rgba());
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

// The report table over the computed rows: texts are made only for the cells
// the view asks about, so a table of thousands of users costs no more to fill
// than the rows themselves.
class ReportTableModel : public QAbstractTableModel {
public:
    // Blank is the state before fill: a header and one empty row. NoData gives a header, an empty
    // row and the message in row 2. Rows gives the header, the users and a totals row.
    enum class Body { Blank, Rows, NoData };

    using QAbstractTableModel::QAbstractTableModel;

    // The columns change only here, once per fill. Rows and totals are dropped, so the grid shows
    // the new header over an empty body.
    void reset(const QList<ReportData::Column> &columns) {
        beginResetModel();
        m_columns = columns;
        m_rows.clear();
        m_totals.clear();
        m_body = Body::Blank;
        endResetModel();
    }
    // Sums each column over all users. Both bounds keep a short or long counts list from reaching
    // past the columns. For example, counts {2,0,5} and {1,3,0} give totals {3,3,5}.
    void setRows(QList<ReportData::UserRow> rows) {
        beginResetModel();
        m_rows = std::move(rows);
        m_totals = QList<int>(m_columns.size(), 0);
        for (const ReportData::UserRow &r : m_rows)
            for (int c = 0; c < r.counts.size() && c < m_totals.size(); ++c)
                m_totals[c] += r.counts[c];
        m_body = Body::Rows;
        endResetModel();
    }
    // The columns are kept, so the header row still shows above the message.
    void setNoData() {
        beginResetModel();
        m_rows.clear();
        m_body = Body::NoData;
        endResetModel();
    }
    void setBoldFont(const QFont &f) { m_bold = f; }
    // Counts users only while rows are shown: 0 when blank or with no data.
    int users() const { return m_body == Body::Rows ? int(m_rows.size()) : 0; }

    int rowCount(const QModelIndex &parent = {}) const override {
        if (parent.isValid())
            return 0;
        switch (m_body) {
        case Body::Blank:
            return 2;
        case Body::NoData:
            return 3;
        case Body::Rows:
            // The totals row follows the users, when there are any.
            return m_rows.isEmpty() ? 1 : 2 + int(m_rows.size());
        }
        return 0;
    }
    int columnCount(const QModelIndex &parent = {}) const override {
        // A hidden ID column, the name column, then one column for each count.
        return parent.isValid() ? 0 : 2 + int(m_columns.size());
    }
    Qt::ItemFlags flags(const QModelIndex &) const override { return Qt::ItemIsEnabled; }

    // Row 0 is the header in every state. Rows 1 to n map to m_rows[r - 1], and the row after them
    // is the totals.
    QVariant data(const QModelIndex &index, int role) const override {
        const int r = index.row();
        const int c = index.column();
        if (r == 0)
            return header(c, role);
        if (m_body == Body::NoData)
            return r == 2 && c == 1 ? plain(QStringLiteral("Нет данных"), true, role) : QVariant();
        if (m_body != Body::Rows)
            return {};
        if (r <= m_rows.size()) {
            const ReportData::UserRow &u = m_rows[r - 1];
            if (c == 0)
                return plain(QString::number(u.id), false, role);
            if (c == 1)
                return plain(u.name, false, role);
            const int k = c - 2;
            // A counts list shorter than the columns shows 0. The other roles take plain's centred
            // look.
            if (role == Qt::DisplayRole)
                return QString::number(k < u.counts.size() ? u.counts[k] : 0);
            return plain(QString(), true, role);
        }
        // The totals row.
        if (c == 0)
            return plain(QString(), false, role);
        switch (role) {
        case Qt::DisplayRole:
            // value returns 0 for a column with no total, so the totals row never reads out of
            // range.
            return c == 1 ? QStringLiteral("Итого:") : QString::number(m_totals.value(c - 2));
        case Qt::FontRole:
            return m_bold;
        case Qt::BackgroundRole:
            return QBrush(QColor(0xF2, 0xF3, 0xF5));
        default:
            return plain(QString(), c > 1, role);
        }
    }

private:
    // A cell as every report cell looks: black on white, counts centred.
    static QVariant plain(const QString &text, bool centred, int role) {
        switch (role) {
        case Qt::DisplayRole:
            return text;
        case Qt::ForegroundRole:
            return QBrush(Qt::black);
        case Qt::BackgroundRole:
            return QBrush(Qt::white);
        case Qt::TextAlignmentRole:
            return centred ? QVariant(int(Qt::AlignCenter)) : QVariant();
        default:
            return {};
        }
    }

    QVariant header(int c, int role) const {
        // Columns with a stage image show the image without text. Their title moves to the tooltip
        // and to CommentRole, which headerTexts uses so the exported header still has words.
        const bool icon = c >= 2 && m_columns[c - 2].icon >= 0;
        switch (role) {
        case Qt::DisplayRole:
            return c == 1 ? QStringLiteral("ФИО") : c >= 2 && !icon ? m_columns[c - 2].title : QString();
        case Qt::ForegroundRole:
            return QBrush(QColor(0x80, 0x80, 0x80));
        case Qt::DecorationRole:
            return icon ? QVariant(stageImage(m_columns[c - 2].icon)) : QVariant();
        case Qt::ToolTipRole:
        case TReportTableForm::CommentRole:
            return icon ? QVariant(m_columns[c - 2].title) : QVariant();
        default:
            return plain(QString(), true, role);
        }
    }

    QList<ReportData::Column> m_columns;
    QList<ReportData::UserRow> m_rows;
    QList<int> m_totals;
    Body m_body = Body::Blank;
    QFont m_bold;
};

TReportTableForm::TReportTableForm(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(QStringLiteral("Отчет"));
    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, QString());
    TitleLabel = new QLabel(this);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    layout->addWidget(TitleLabel);

    Grid = new QTableView(this);
    // The model is parented to the grid and deleted with it.
    m_model = new ReportTableModel(Grid);
    Grid->setModel(m_model);
    Grid->setObjectName(QStringLiteral("Grid"));
    // Both headers are hidden because the model draws its own header as row 0.
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    Grid->setSelectionMode(QAbstractItemView::NoSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setFocusPolicy(Qt::StrongFocus);
    // White with light grid lines, through the palette and a style hint: a
    // style sheet would be matched again for every cell painted.
    QPalette palette = Grid->palette();
    palette.setColor(QPalette::Base, Qt::white);
    Grid->setPalette(palette);
    Grid->setStyle(GridLineStyle::shared());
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
    StatusBar = addStatusBar(layout, this);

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

// Clears the span and the hidden grid lines a previous no-data display may have left. The bold
// font is set before the reset, so the totals row uses it.
void TReportTableForm::resetGrid(ReportData::Family family) {
    Grid->clearSpans();
    Grid->setShowGrid(true);
    QFont bold = Grid->font();
    bold.setBold(true);
    m_model->setBoldFont(bold);
    m_model->reset(ReportData::columns(family));
    layoutColumns();
}

// A model reset forgets the sections' sizes, so they are set again after each.
void TReportTableForm::layoutColumns() {
    // Reads m_family, so fill sets it before resetGrid calls this. Text columns get 120 pixels and
    // image columns 60. A column beyond the list gets a default Column, whose icon is -1, so it is
    // sized as text.
    const QList<ReportData::Column> columns = ReportData::columns(m_family);
    Grid->setColumnHidden(0, true);
    Grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int c = 2; c < m_model->columnCount(); ++c)
        Grid->setColumnWidth(c, columns.value(c - 2).icon < 0 ? 120 : 60);
}

void TReportTableForm::showNoData() {
    m_model->setNoData();
    layoutColumns();
    Grid->setShowGrid(false);
    // The span starts in column 1 and covers columnCount - 1 columns, every column right of the
    // hidden ID.
    Grid->setSpan(2, 1, 1, m_model->columnCount() - 1);
    StatusBar->setText(QStringLiteral("Нет данных"));
}

void TReportTableForm::fill(ReportData::Family family, ReportData::Scope scope) {
    using namespace ReportData;
    // Must come before resetGrid, because layoutColumns reads m_family.
    m_family = family;
    resetGrid(family);
    Query q;
    q.family = family;
    q.scope = scope;
    q.begin = BeginDate;
    q.end = EndDate;
    // An empty FilterId gives 0, which means no card or scheme filter.
    q.filterId = FilterId.toInt();
    QList<UserRow> rows;
    if (scope == Scope::Users) {
        StatusBar->setText(QStringLiteral("<b>По пользователям</b> (%1)").arg(DataList.size()));
        rows = usersByNames(DataList);
    } else {
        // The name is HTML-escaped because the status bar shows it inside bold markup.
        q.scopeId = DataList.value(0).toInt();
        StatusBar->setText(QStringLiteral("<b>") + DataList.value(1).toHtmlEscaped() +
                           QStringLiteral("</b>"));
        rows = scope == Scope::Department ? usersOfDepartment(q.scopeId) : usersOfPost(q.scopeId);
        // Only a department or post can end up with no rows. Each chosen name yields a row, with
        // id 0 when no user bears it.
        if (rows.isEmpty()) {
            showNoData();
            return;
        }
    }
    // count fills every row's counts before setRows totals them. The model reset loses the column
    // widths, so they are laid out again.
    count(q, rows);
    m_model->setRows(std::move(rows));
    layoutColumns();
}

// Starts at column 1, leaving out the hidden ID. Image columns contribute their CommentRole title,
// and the rest their displayed text; for example, "ФИО" followed by the column titles.
QStringList TReportTableForm::headerTexts() const {
    QStringList out;
    for (int c = 1; c < m_model->columnCount(); ++c) {
        const QModelIndex h = m_model->index(0, c);
        const QString comment = h.data(CommentRole).toString();
        out << (comment.isEmpty() ? h.data().toString() : comment);
    }
    return out;
}

// Takes every row after the header, display text only, so the totals row is included. A no-data
// grid exports its empty row and the message row.
QList<QStringList> TReportTableForm::rowTexts() const {
    QList<QStringList> out;
    const int rows = m_model->rowCount();
    const int columns = m_model->columnCount();
    out.reserve(rows);
    for (int r = 1; r < rows; ++r) {
        QStringList row;
        row.reserve(columns - 1);
        for (int c = 1; c < columns; ++c)
            row << m_model->index(r, c).data().toString();
        out << row;
    }
    return out;
}

// Counts users only, leaving out the header and the totals row; 0 with no data.
int TReportTableForm::reportRowCount() const {
    return m_model->users();
}

// Returns the workbook's path, even when it could not be opened. Returns an empty string when the
// temporary file or the write failed.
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
    // QTemporaryFile replaces the X's with a unique part. The file is created by open and closed
    // at once, so XlsxExport can write to it by path.
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("orvelin-report-XXXXXX.xlsx")));
    file.setAutoRemove(false);
    if (folder.isEmpty() || !file.open()) {
        Msg::error(QStringLiteral("Не удалось создать временный файл для отчета."));
        return {};
    }
    const QString path = file.fileName();
    file.close();

    std::unique_ptr<QProgressDialog> progress;
    // Only exports of more than 1000 rows show progress. An empty cancel text leaves the dialog
    // without a cancel button, and a minimum duration of 0 shows it at once.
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
            // Keeps the dialog painting while ignoring user input, so nothing can act on the
            // window during the write.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    });
    progress.reset();
    if (!error.isEmpty()) {
        // A failed write leaves no partial workbook behind.
        QFile::remove(path);
        Msg::error(error);
        return {};
    }
    // The table stays for another try when the workbook cannot be shown.
    if (!Desktop::open(QUrl::fromLocalFile(path))) {
        Msg::error(QStringLiteral("Отчет записан в файл, но открыть его не удалось:\n") +
                   QDir::toNativeSeparators(path) +
                   QStringLiteral("\nОткройте этот файл в программе для работы с таблицами."));
        // The path is still returned, because the workbook was written.
        return path;
    }
    // The table closes only after its workbook was both written and opened.
    closeWindow();
    return path;
}
