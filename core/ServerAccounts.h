#pragma once
#include <QString>

struct DbConfig;

// The personal server accounts that stand behind ORVELIN's users when
// config.ini says Authentication=Server. An account's name is the login in
// upper case (the engine folds names so); the engine keeps the password
// verifier, the database holds no hash. Accounts are managed through the
// server's service manager by an administrator who holds the engine's
// user-administration role, and get the ORVELIN role in the database.
namespace ServerAccounts {

// A login a server account can carry: Latin letters, digits, '.', '_' and
// '-', starting with a letter, at most 20 characters. Nothing else ever
// reaches account names or the statements that grant them the role.
bool validLogin(const QString &login);
// What validLogin asks, for the message to the user.
QString loginRule();
// The account name of a valid login; empty for any other.
QString accountName(const QString &login);
// A string literal of SQL: quoted, with its quotes doubled.
QString literal(const QString &text);

// True when the configuration of the open connection uses personal accounts.
bool enabled();

// Each of these runs as the logged-in administrator (the account of the open
// connection) and throws DbError with a Russian text on failure. `admin`
// gives the account the engine's user-administration role and the right to
// pass the ORVELIN role on.
void create(const QString &login, const QString &password, bool admin);
void setPassword(const QString &login, const QString &password);
void setAdmin(const QString &login, bool admin);
// The account can no longer log in: its password becomes a random one nobody
// knows, and it loses the administration role.
void disable(const QString &login);
// Grants the ORVELIN role in the database of the open connection.
void grantRole(const QString &login, bool admin);
// The logged-in user's own password, changed by that user.
void changeOwnPassword(const QString &password);

} // namespace ServerAccounts
