/*
 * Creates report test data with direct SQL through Db. Each helper inserts a row, takes its ID
 * from the RETURNING clause and, for rows with timestamps, overwrites them in a second statement.
 * A QDateTime argument left unset becomes a database null through when(), so a test gives only the
 * moments a record has reached. The returned IDs serve as the creator, card, plan or process of
 * later rows.
 */
#pragma once
// A small organisation with missions, documents, processes and elements on
// known days, shared by the report tests.
#include "tests/support/TestSupport.h"

#include "core/Db.h"

#include <QDateTime>

namespace ReportFixture {

// A moment on the given day and month of one fixed year, at noon unless another time is given.
inline QDateTime at(int day, int month, int hour = 12, int minute = 0) {
    return QDateTime(QDate(2027, month, day), QTime(hour, minute));
}
// An invalid, default-constructed time becomes Db::nullTimestamp(), so an unset argument stores
// null rather than an invalid value.
inline QVariant when(const QDateTime &t) {
    return t.isValid() ? QVariant(t) : Db::nullTimestamp();
}

inline int mission(int creator, int worker, const QDateTime &created, const QDateTime &accepted = {},
                   const QDateTime &discarded = {}, const QDateTime &finished = {},
                   const QDateTime &shelved = {}) {
    // The insert sets only the title and the two users; the update then sets all five moments,
    // null for those not given, whatever the insert left in them.
    const int id = Db::insertReturningId(
        QStringLiteral("insert into MISSION (TITLE, CREATOR_ID, WORKER_ID) values ('m', ?, ?) returning ID"),
        {creator, worker});
    Db::exec(QStringLiteral("update MISSION set CREATE_DATETIME=?, ACCEPT_DATETIME=?, DISCARD_DATETIME=?, "
                            "FINISH_DATETIME=?, SHELVE_DATETIME=? where ID=?"),
             {when(created), when(accepted), when(discarded), when(finished), when(shelved), id});
    return id;
}

// The server stamps the archive moment on insert; the update sets the day
// wanted without changing the status, which the server then keeps.
inline int document(int creator, int card, int status, const QDateTime &created,
                    const QDateTime &registered = {}, const QDateTime &archived = {}) {
    const int id = Db::insertReturningId(
        QStringLiteral(
            "insert into DOCUMENT (NAME, CREATOR_ID, DOCUMENT_CARD_ID, STATUS) values ('d', ?, ?, ?) "
            "returning ID"),
        {creator, card, status});
    Db::exec(QStringLiteral("update DOCUMENT set CREATE_DATETIME=?, REGISTER_DATETIME=?, ARCHIVE_DATETIME=? "
                            "where ID=?"),
             {when(created), when(registered), when(archived), id});
    return id;
}

// Inserted with -1 as its document ID and the given plan.
inline int process(int creator, int plan, const QDateTime &created, const QDateTime &finished = {}) {
    const int id = Db::insertReturningId(
        QStringLiteral(
            "insert into PROCESS_LIST (TITLE, CREATOR_ID, DOCUMENT_ID, PLAN_ID) values ('p', ?, -1, ?) "
            "returning ID"),
        {creator, plan});
    Db::exec(QStringLiteral("update PROCESS_LIST set CREATE_DATETIME=?, FINISH_DATETIME=? where ID=?"),
             {when(created), when(finished), id});
    // Launched: a process without elements is a launch abandoned midway,
    // which no report counts.
    Db::exec(QStringLiteral(
                 "insert into PROCESS_ELEMENT (PROCESS_ID, PLACE_ITEM, ELEMENT_TYPE) values (?, 99, 8)"),
             {id});
    return id;
}

// Adds one element of the given type to a process, with a null finish when none is given; unlike
// the other helpers it returns nothing.
inline void element(int process, int type, const QDateTime &started, const QDateTime &finished = {}) {
    Db::exec(QStringLiteral("insert into PROCESS_ELEMENT (PROCESS_ID, ELEMENT_TYPE, START_DATETIME, "
                            "FINISH_DATETIME) values (?, ?, ?, ?)"),
             {process, type, when(started), when(finished)});
}

// The card ID is what document() takes as its card argument.
inline int card(const QString &name) {
    return Db::insertReturningId(QStringLiteral("insert into DOCUMENT_CARD (NAME) values (?) returning ID"),
                                 {name});
}
// The plan ID is what process() takes as its plan argument.
inline int plan(const QString &title) {
    return Db::insertReturningId(QStringLiteral("insert into PLAN_LIST (TITLE) values (?) returning ID"),
                                 {title});
}

} // namespace ReportFixture
