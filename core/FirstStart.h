#pragma once
#include <QString>

// The first start of an installed program that has no database to open: it
// offers the user a personal demonstration database or the name of a server,
// instead of failing at the login. Every question goes through Msg, so tests
// answer in advance.
namespace FirstStart {

// Tells the user about configuration files that cannot be read or hold
// lines that mean nothing (installed layout only).
void reportConfigProblems();

// Installed, and neither the user's nor the administrator's config.ini
// names a database.
bool needed();

// Asks what to do and does it; false when the user gave up or it failed
// (after saying why): the program then ends.
bool offer();

// Copies the shipped demo database into the user's data folder (an existing
// copy is kept) and points the user's config.ini at it.
bool createPersonalDemo();

// The personal or run.sh demo database, by its file name.
bool isDemoDatabase(const QString &database);

// After the first login to a demo database: offers the "Первые шаги" page,
// once (settings.ini remembers it). True when the page was opened.
bool offerFirstSteps();

// "host:path" or "host/port:path"; false when the text is not of that form.
bool parseServer(const QString &text, QString *host, int *port, QString *database);

} // namespace FirstStart
