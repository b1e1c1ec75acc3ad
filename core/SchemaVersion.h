#pragma once
#include <QString>

struct DbConfig;

// The schema version this program works with, and the check at connection:
// a database of another version would fail later on a missing column, so it
// is refused at once with the command that brings it forward.
namespace SchemaVersion {

// The number of the newest step in db/upgrades/ (a test holds them equal).
constexpr int kCurrent = 7;

// The version the open database records; 1 when it has no record (1.3).
int read();

// The command that upgrades the database `cfg` names, as the administrator
// types it: the installed command, or the script in the source folder.
QString upgradeCommand(const DbConfig &cfg, bool installed);

// Empty when `found` is the program's version; otherwise what to tell.
QString mismatchMessage(int found, const DbConfig &cfg, bool installed);

} // namespace SchemaVersion
