#pragma once
#include "core/Db.h"

#include <functional>
#include <type_traits>

// What the data code of the organisation windows shares: one transaction
// that is run again when another client held a row it locks, and the two
// ways the engine refuses a write that would break a rule held by the
// database itself.
namespace OrgData {

// A second visible row with a name that must be unique (a unique index).
bool isDuplicate(const DbError &e);
// Whether the refused key was that of the named unique index.
bool violates(const DbError &e, const char *indexName);

// Locks one row for the rest of the transaction ("select ... with lock");
// false when no row answers. Only integers built here are spliced in.
bool lockRow(const char *table, int id, bool visibleOnly = true);

// Called by every operation at the moment it writes, after the checks it
// made in its transaction; runs the hook set before once, then forgets it.
// Lets a test act as a second client at that very moment.
void setBeforeWrite(std::function<void()> hook);
void beforeWrite();

inline constexpr int kAttempts = 4;

// Runs the work as one transaction and commits it. When another client held
// a row the work locks, the whole work runs again from the start: it reads
// again everything it decides on, so the decision follows what is stored.
template <class F> auto inTransaction(F work) -> decltype(work()) {
    return retryOnConflict(kAttempts, [&] {
        Transaction t;
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            t.commit();
        } else {
            auto result = work();
            t.commit();
            return result;
        }
    });
}

// Runs a write that a unique index may refuse, as one transaction: the loser
// of a race gets the given duplicate answer, not a database error.
template <class R, class F> R unlessDuplicate(F work, R duplicate) {
    try {
        return inTransaction(work);
    } catch (const DbError &e) {
        if (!isDuplicate(e))
            throw;
        return duplicate;
    }
}

} // namespace OrgData
