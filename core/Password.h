#pragma once
#include <QString>

// Passwords are stored as a salted, slow hash:
//   pbkdf2-sha256$<iterations>$<base64 salt>$<base64 key>
// The same three operations serve the login and the user editor.
namespace Password {
constexpr int kIterations = 100000;

// A new hash with a fresh random salt.
QString hash(const QString &plain, int iterations = kIterations);
// True when plain matches the stored hash; a malformed stored value never matches.
bool verify(const QString &plain, const QString &stored);
// The value to write for a user: the stored hash stays when the masked
// password box was not touched, otherwise the typed password is hashed.
QString forSave(const QString &typed, bool boxTouched, const QString &stored);
} // namespace Password
