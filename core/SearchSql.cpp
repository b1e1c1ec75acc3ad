/*
 * Builds condition fragments for search statements: a LIKE pattern with its wildcards taken
 * literally, the test that compares a column with it, and date ranges appended to the caller's
 * condition and parameter lists in step.
 */
#include "SearchSql.h"

#include <QDateTime>

namespace SearchSql {

QString containsPattern(const QString &text) {
    QString p = text;
    // Backslashes are escaped first; done after % or _, the escapes just added would be doubled.
    // "5%_" becomes "%5\%\_%".
    p.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    p.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    p.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + p + QLatin1Char('%');
}

QString containsTest(const QString &column) {
    // Room for the pattern of a full 255-character box with every character
    // escaped, and then some.
    return column + QStringLiteral(" like cast(? as varchar(1024)) escape '\\'");
}

void addPeriod(QStringList &parts, QVariantList &params, const QString &column, const QDate &from,
               const QDate &to) {
    if (from.isValid()) {
        parts << column + QStringLiteral(">=?");
        params << QDateTime(from, QTime(0, 0));
    }
    if (to.isValid()) {
        parts << column + QStringLiteral("<?");
        // The upper bound is the next midnight, exclusive, so the whole last day counts: from = to
        // = D gives >= D 00:00 and < D+1 00:00.
        params << QDateTime(to.addDays(1), QTime(0, 0));
    }
}

} // namespace SearchSql
