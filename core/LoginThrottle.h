#pragma once
#include <QDateTime>
#include <QString>
#include <functional>

// Wrong passwords make a login wait, recorded in the database so every
// client honours it: after 5 wrong passwords in a run (no gap over 15
// minutes) the login waits 30 s, each further one doubles that, up to 15
// minutes. A right password ends the run. Logins nobody has are counted
// alike, so the waits do not tell which logins exist.
namespace LoginThrottle {

constexpr int kFreeFailures = 5;
constexpr int kRunGapSeconds = 15 * 60;
constexpr int kFirstWait = 30;
constexpr int kLongestWait = 15 * 60;
// Logins are kept to this many characters (a longer one belongs to nobody).
constexpr int kKeyLength = 64;

// The wait after the n-th wrong password of a run; 0 when there is none.
int waitAfter(int failures);

// The time the rule counts by: the database server's, so every client
// agrees; tests set their own (an empty function restores the server's).
void setClock(std::function<QDateTime()> clock);

// Seconds the login must still wait before a password is checked; 0 when it may try.
int secondsToWait(const QString &login);
// Records a wrong password; gives the seconds the login must wait now.
int failed(const QString &login);
// A right password: the run ends.
void succeeded(const QString &login);
// The message for a login that must wait that long.
QString waitMessage(int seconds);

} // namespace LoginThrottle
