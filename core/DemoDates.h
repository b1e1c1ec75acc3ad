#pragma once
#include <QDate>
#include <QString>

// The dates of a demonstration database, moved as one: every date and time
// of the content tables by the same whole number of days, so that a copy made
// long after the template still looks as if the work were going on today.
// The columns come from the system tables, so a new one is moved as well.
namespace DemoDates {

// The day of the newest recorded activity (a creation or a log entry);
// invalid when the database holds none.
QDate newestActivity();

// Moves every date of the content tables by `days` in one transaction on
// the current connection. Gives the number of rows moved.
int shift(int days);

// Moves the dates so that the newest activity falls on `day`; gives the days
// moved (0 when there is nothing to move).
int shiftTo(const QDate &day);

// shiftTo(today) on the database file at `path`, over a connection of its
// own (embedded engine). False, with the engine's text, when it failed.
bool shiftFileToToday(const QString &path, QString *error = nullptr);

} // namespace DemoDates
