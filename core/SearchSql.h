#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Pieces of the search windows' conditions; every value stays a bound parameter.
namespace SearchSql {

// A pattern for "like ? escape '\'" that finds the text anywhere, with "%",
// "_" and "\" in it taken literally.
QString containsPattern(const QString &text);
// "<column> like ? escape '\'" for such a pattern. The parameter gets room of
// its own: taken as the column's type, a pattern for a phrase that fills the
// column (or needs many escapes) would be refused as too long.
QString containsTest(const QString &column);
// Whole days from `from` to `to` (an invalid one leaves that end open) as a
// range over the column, so the column's index serves it.
void addPeriod(QStringList &parts, QVariantList &params, const QString &column, const QDate &from,
               const QDate &to);
inline void addDay(QStringList &parts, QVariantList &params, const QString &column, const QDate &day) {
    addPeriod(parts, params, column, day, day);
}

// A launch abandoned between its steps (window closed, program killed,
// connection lost) leaves a process without elements: it was never started,
// so no list, counter or search shows it. The condition on the process row
// named `process` (a table name or alias).
inline QString launchedProcess(const QString &process) {
    return QStringLiteral("exists (select 1 from PROCESS_ELEMENT LE where LE.PROCESS_ID=") + process +
           QStringLiteral(".ID)");
}

// A mission of its own rather than one of a document's, for the row named
// `mission`. "+0" keeps the engine off the document index: nearly every
// mission has no document, so that range would read every user's missions.
inline QString ownMission(const QString &mission) {
    return mission + QStringLiteral(".DOCUMENT_ID+0 is null");
}

// A document still in force, for the row named `document`. "+0" keeps the
// engine off the date index, whose null range holds nearly every document.
inline QString inForce(const QString &document) {
    return QStringLiteral("(") + document + QStringLiteral(".ACTUAL_BEFORE+0 is null or ") + document +
           QStringLiteral(".ACTUAL_BEFORE>current_timestamp)");
}

} // namespace SearchSql
