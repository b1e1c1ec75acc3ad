/*
 * Turns a Sheet into a one-sheet xlsx workbook through libxlsxwriter. write() lays the title over
 * row 0, the headers in row 1 and the data from row 2, writing each cell as a blank, a number or a
 * string, and then sizes each column with fittedWidth from the texts it collected for that column.
 * Any library error ends the write early, and failure() turns it into a Russian message. The
 * workbook handle sits in a unique_ptr, so every early return still closes it; only the final
 * close is checked and reported.
 */
#include "XlsxExport.h"

#include <xlsxwriter.h>

#include <QFile>
#include <memory>

namespace XlsxExport {

namespace {

// Points to inches, which the page setup takes.
constexpr double kMargin = 20.0 / 72.0;
// Columns are zero-based here, so the title merge spans columns 0 through this one, 26 columns in
// all.
constexpr int kLastTitleColumn = 25; // Z

// Deleter for the workbook handle: it closes the workbook on each early return of write(), and
// ignores the close result because a message is already being returned.
struct WorkbookCloser {
    void operator()(lxw_workbook *wb) const {
        if (wb)
            workbook_close(wb);
    }
};

// Accepts only text that survives a round trip through qlonglong unchanged, e.g. "42" or "-5" but
// not "007" or "+5". The 15-character cap keeps every accepted value below 2^53, so the double
// holds it exactly.
bool isInteger(const QString &text, double &value) {
    if (text.isEmpty() || text.size() > 15)
        return false;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    // Only the plain decimal form, so "007" or "+5" stay text.
    if (!ok || QString::number(v) != text)
        return false;
    value = double(v);
    return true;
}

// The library's own texts are English; the user reads Russian.
QString failure(lxw_error e) {
    QString why;
    // Codes are grouped by what the user can do about them; any code without its own case falls to
    // default, which keeps the numeric code in the message.
    switch (e) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        why = QStringLiteral("недостаточно памяти.");
        break;
    case LXW_ERROR_CREATING_XLSX_FILE:
        why = QStringLiteral("файл не создается (нет папки или прав на запись).");
        break;
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        why = QStringLiteral("ошибка временного файла (нет места на диске или прав на запись).");
        break;
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        why = QStringLiteral("ошибка упаковки файла (нет места на диске?).");
        break;
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        why = QStringLiteral("текст ячейки длиннее 32767 знаков.");
        break;
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        why = QStringLiteral("таблица больше, чем вмещает лист книги.");
        break;
    default:
        why = QStringLiteral("внутренняя ошибка (код %1).").arg(int(e));
        break;
    }
    return QStringLiteral("Не удалось записать книгу: ") + why;
}

} // namespace

double fittedWidth(const QStringList &texts, bool bold) {
    qsizetype longest = 0;
    for (const QString &t : texts)
        for (const QString &line : t.split(QLatin1Char('\n')))
            longest = qMax(longest, line.size());
    double w = double(longest) * (bold ? 1.15 : 1.05) + 2.0;
    return qBound(6.0, w, 120.0);
}

QString write(const QString &path, const Sheet &sheet, const Progress &progress) {
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *raw = workbook_new(file.constData());
    if (!raw)
        return QStringLiteral("Не удалось создать файл ") + path;
    // From here wb owns the workbook, so each return below closes it.
    std::unique_ptr<lxw_workbook, WorkbookCloser> wb(raw);
    // The sheet name may not exceed 31 characters.
    const QByteArray name = sheet.name.left(31).toUtf8();
    // An empty name passes null, and the library then picks its default sheet name.
    lxw_worksheet *ws = workbook_add_worksheet(raw, name.isEmpty() ? nullptr : name.constData());
    if (!ws)
        return QStringLiteral("Не удалось создать лист книги.");

    lxw_format *titleFmt = workbook_add_format(raw);
    format_set_font_name(titleFmt, "Verdana");
    format_set_font_size(titleFmt, 10);
    format_set_align(titleFmt, LXW_ALIGN_VERTICAL_TOP);
    format_set_text_wrap(titleFmt);

    lxw_format *headFmt = workbook_add_format(raw);
    format_set_bold(headFmt);
    format_set_font_size(headFmt, 10);
    format_set_align(headFmt, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(headFmt, LXW_BORDER_THIN);

    lxw_format *cellFmt = workbook_add_format(raw);
    format_set_border(cellFmt, LXW_BORDER_THIN);
    lxw_format *totalFmt = workbook_add_format(raw);
    format_set_border(totalFmt, LXW_BORDER_THIN);
    format_set_bold(totalFmt);

    const QByteArray title = sheet.title.toUtf8();
    // The title's line feed shows as a second line because titleFmt wraps text.
    lxw_error e = worksheet_merge_range(ws, 0, 0, 0, kLastTitleColumn, title.constData(), titleFmt);
    if (e != LXW_NO_ERROR)
        return failure(e);
    // Only the heights of the title and header rows are set; the null format leaves the cell
    // formats already given.
    worksheet_set_row(ws, 0, 36, nullptr);
    worksheet_set_row(ws, 1, 26, nullptr);

    const int columns = int(sheet.headers.size());
    // byColumn gathers every written text by column, so the widths can be fitted once all rows are
    // written.
    QList<QStringList> byColumn(columns);
    for (int c = 0; c < columns; ++c) {
        const QByteArray h = sheet.headers[c].toUtf8();
        e = worksheet_write_string(ws, 1, lxw_col_t(c), h.constData(), headFmt);
        if (e != LXW_NO_ERROR)
            return failure(e);
    }

    const int total = int(sheet.rows.size());
    // The totals row is recognised only as the last row, and only when its first cell is exactly
    // "Итого:". That row then gets totalFmt, and every column's data are fitted as bold.
    const bool boldLast = total > 0 && sheet.rows.last().value(0) == QStringLiteral("Итого:");
    for (int r = 0; r < total; ++r) {
        const QStringList &row = sheet.rows[r];
        lxw_format *fmt = boldLast && r == total - 1 ? totalFmt : cellFmt;
        const lxw_row_t at = lxw_row_t(r + 2);
        for (int c = 0; c < columns; ++c) {
            // value() gives an empty string past the end of the row, so short rows are padded with
            // blank bordered cells. Cells beyond the header count are not written.
            const QString text = row.value(c);
            byColumn[c] << text;
            double number = 0;
            if (text.isEmpty()) {
                e = worksheet_write_blank(ws, at, lxw_col_t(c), fmt);
            } else if (isInteger(text, number)) {
                e = worksheet_write_number(ws, at, lxw_col_t(c), number, fmt);
            } else {
                const QByteArray t = text.toUtf8();
                e = worksheet_write_string(ws, at, lxw_col_t(c), t.constData(), fmt);
            }
            if (e != LXW_NO_ERROR)
                return failure(e);
        }
        // Reports after every 250th row: 3000 rows give calls at 250, 500, …, 3000, and the call
        // after the close repeats 3000.
        if (progress && (r + 1) % 250 == 0)
            progress(r + 1, total);
    }

    // Excel's column fitting leaves merged cells out, so the title does not widen column A.
    for (int c = 0; c < columns; ++c) {
        // The header is always measured as bold. The data are measured as bold only when a totals
        // row exists.
        const double w = qMax(fittedWidth({sheet.headers[c]}, true), fittedWidth(byColumn[c], boldLast));
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), w, nullptr);
    }

    worksheet_set_margins(ws, kMargin, kMargin, kMargin, kMargin);
    // The cursor two rows below the table, in the first column.
    const lxw_row_t below = lxw_row_t(total + 1 + 2);
    worksheet_set_selection(ws, below, 0, below, 0);

    // release() hands the pointer to this close, so the deleter cannot close it a second time. The
    // close, where the file is actually written, is the only one whose result is checked.
    e = workbook_close(wb.release());
    if (e != LXW_NO_ERROR)
        return failure(e);
    // The final progress call comes only after a successful close.
    if (progress)
        progress(total, total);
    return {};
}

} // namespace XlsxExport
