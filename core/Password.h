#pragma once
#include <QString>

// Passwords are stored as a salted, slow hash:
//   pbkdf2-sha256$<iterations>$<base64 salt>$<base64 key>
// The same operations serve the login and the user editor.
namespace Password {
// New hashes; a login takes about a quarter of a second with it.
constexpr int kIterations = 600000;
// A stored count above this never matches, so a forged row cannot hang a login.
constexpr int kMaxIterations = 10000000;

// A new hash with a fresh random salt.
QString hash(const QString &plain, int iterations = kIterations);
// True when plain matches the stored hash; a malformed stored value never matches.
bool verify(const QString &plain, const QString &stored);
// Costs what a verification against a stored hash costs, and never matches:
// for a login that does not exist, so the answer time does not tell.
void verifyDummy(const QString &plain);
// A stored hash made with fewer iterations than new hashes get.
bool needsUpgrade(const QString &stored);
// The value to write for a user: the stored hash stays when the masked
// password box was not touched, otherwise the typed password is hashed.
QString forSave(const QString &typed, bool boxTouched, const QString &stored);

// Key derivations run so far in this process (for tests).
int derivationCount();
} // namespace Password
