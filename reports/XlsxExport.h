#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Writes a report table as a one-sheet workbook: the title merged over A1:Z1,
// the header row, the data rows (integers as numbers), a bold "Итого:" row,
// borders on every table cell, narrow margins and fitted column widths.
namespace XlsxExport {

struct Sheet {
    QString name;  // worksheet name
    QString title; // cell A1; a line feed starts the second line
    QStringList headers;
    QList<QStringList> rows; // each as wide as headers
};

// Row progress, called every few hundred rows and at the end.
using Progress = std::function<void(int done, int total)>;

// Empty on success, otherwise what went wrong.
QString write(const QString &path, const Sheet &sheet, const Progress &progress = {});

// Excel's column width (in characters of the default font) that shows the
// longest line of every given text.
double fittedWidth(const QStringList &texts, bool bold);

} // namespace XlsxExport
