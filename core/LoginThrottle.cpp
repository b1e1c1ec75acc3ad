/*
 * Keeps each login's run of wrong passwords in a LOGIN_THROTTLE row: failed() continues or
 * restarts the run and stores LOCKED_UNTIL, secondsToWait() compares that with the clock,
 * succeeded() deletes the row. The clock is the database server's unless setClock installed a
 * function.
 */
#include "LoginThrottle.h"

#include "Db.h"

namespace {
std::function<QDateTime()> g_clock;

QDateTime now() {
    if (g_clock)
        return g_clock();
    return Db::scalar(QStringLiteral("select localtimestamp from rdb$database")).toDateTime();
}

// Logins sharing their first kKeyLength characters share one row.
QString key(const QString &login) {
    return login.left(LoginThrottle::kKeyLength);
}
} // namespace

namespace LoginThrottle {

int waitAfter(int failures) {
    // 4 failures give 0, 5 give 30 s, 6 give 60 s, 9 give 480 s; from 10 on, 960 s exceeds the
    // longest wait and 900 s is returned, and large counts are never shifted.
    if (failures < kFreeFailures)
        return 0;
    const int doublings = failures - kFreeFailures;
    if (doublings >= 5) // 30 s * 2^5 already passes the longest wait
        return kLongestWait;
    return qMin(kLongestWait, kFirstWait << doublings);
}

void setClock(std::function<QDateTime()> clock) {
    g_clock = std::move(clock);
}

int secondsToWait(const QString &login) {
    const QVariant until =
        Db::scalar(QStringLiteral("select LOCKED_UNTIL from LOGIN_THROTTLE where LOGIN=?"), {key(login)});
    if (until.isNull() || !until.isValid())
        return 0;
    const qint64 ms = now().msecsTo(until.toDateTime());
    // Rounds up: 1500 ms left gives 2 s; a lock in the past, no row or a null LOCKED_UNTIL gives
    // 0.
    return ms > 0 ? int((ms + 999) / 1000) : 0;
}

int failed(const QString &login) {
    const QString k = key(login);
    auto record = [&] {
        // Reading with lock, writing and committing in one transaction makes concurrent failures
        // of one login count one after another.
        Transaction t;
        const QDateTime at = now();
        const Rows rows = Db::select(
            QStringLiteral("select FAILURES, LAST_FAILURE from LOGIN_THROTTLE where LOGIN=? with lock"), {k});
        int failures = 1;
        if (!rows.isEmpty()) {
            const Row r = rows.first();
            const QDateTime last = r.dateTime(QStringLiteral("LAST_FAILURE"));
            // A failure exactly 15 minutes after the last still continues the run; a longer gap
            // starts over at 1.
            if (last.isValid() && last.secsTo(at) <= kRunGapSeconds)
                failures = r.toInt(QStringLiteral("FAILURES")) + 1;
        }
        const int wait = waitAfter(failures);
        // With no wait, LOCKED_UNTIL is set to null, lifting any earlier lock.
        const QVariant until = wait > 0 ? QVariant(at.addSecs(wait)) : Db::nullTimestamp();
        if (rows.isEmpty())
            Db::exec(
                QStringLiteral("insert into LOGIN_THROTTLE (LOGIN, FAILURES, LAST_FAILURE, LOCKED_UNTIL) "
                               "values (?, ?, ?, ?)"),
                {k, failures, at, until});
        else
            Db::exec(QStringLiteral("update LOGIN_THROTTLE set FAILURES=?, LAST_FAILURE=?, LOCKED_UNTIL=? "
                                    "where LOGIN=?"),
                     {failures, at, until, k});
        t.commit();
        return wait;
    };
    try {
        return retryOnConflict(3, record);
    } catch (const DbError &e) {
        // Another client recorded this login's first failure at the same moment.
        if (!e.isUniqueViolation())
            throw;
        // After the unique violation the row exists, so this attempt reads it and updates it.
        return retryOnConflict(3, record);
    }
}

void succeeded(const QString &login) {
    Db::exec(QStringLiteral("delete from LOGIN_THROTTLE where LOGIN=?"), {key(login)});
}

QString waitMessage(int seconds) {
    // 90 gives "1 мин 30 с", 60 gives "1 мин", 45 gives "45 с".
    const int m = seconds / 60, s = seconds % 60;
    QString span;
    if (m > 0)
        span = s > 0 ? QStringLiteral("%1 мин %2 с").arg(m).arg(s) : QStringLiteral("%1 мин").arg(m);
    else
        span = QStringLiteral("%1 с").arg(s);
    return QStringLiteral("Слишком много неверных паролей для этого логина.\nПовторите вход через %1.")
        .arg(span);
}

} // namespace LoginThrottle
