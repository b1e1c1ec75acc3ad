#pragma once
#include <QString>
#include <optional>

// The personal server accounts behind ORVELIN's users (config.ini
// Authentication=Server): the user editor, the import and the removal of a
// user keep the matching account in step, in the same action.
namespace UserAccounts {

// Personal accounts are in use on the open connection.
bool enabled();

// Why this login cannot be the account of user `userId` (0: a new user):
// characters an account name cannot have, or a login that differs from
// another visible user's only in letter case. Empty when it can.
QString loginProblem(const QString &login, int userId);

// A status whose holders administer users also administers their accounts.
bool administers(int statusId);

// What the editor or the import changed: the account of `login` (renamed
// from `oldLogin`, empty for a new user) gets `password` when given, the
// administration role per its status, and the ORVELIN role. Runs inside the
// transaction that writes the user row, so a refusal undoes the row too.
void apply(const QString &oldLogin, const QString &login, const std::optional<QString> &password,
           int statusId);

// The user was hidden: the account can no longer log in.
void disable(const QString &login);

} // namespace UserAccounts
