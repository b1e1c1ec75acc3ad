/*
 * A stage test derives from this class and calls addPeople first, because author, users and card
 * feed every later insert. It then calls start for one scenario, drives it with routeAction or
 * memberAction, and reads the result back through votes, status, docStatus, count, texts and
 * processEnded. start builds a document, its process and two elements with live rows, then lets
 * Processes::advanceProcess start the first of them. The Fixture it returns carries the document
 * status the actions expect while that first element runs, so later actions need no other shared
 * state.
 */
#pragma once
// Processes built row by row as a launch leaves them, started by the
// advancement operation, and the actions of their participants; shared by
// the stage tests.
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "processes/Advance.h"
#include "processes/StageActions.h"

#include <QHash>
#include <QStringList>

using namespace TestSupport;

// Tests reach these members by deriving from the class; it holds no database connection of its own
// and relies on whatever environment the test has set up.
class StageFixtures {
protected:
    using Outcome = StageActions::Outcome;
    using Objection = StageActions::Objection;

    // Creator of every document and process built here, and the actor for any letter that users
    // does not hold.
    int author = 0;
    // Filled anew by each addPeople, so a second call with another run suffix replaces the earlier
    // ids.
    QHash<QChar, int> users; // 'A'..'F'
    int card = 0;

    // run: makes logins unique on a database shared by several tests.
    void addPeople(const QString &run = QString()) {
        // The suffix goes on the status name, user names and logins alike, so repeated calls on
        // one database do not collide.
        const int st = addStatus("Сотрудник" + run);
        const int dep = rootDepartment();
        author = addUser("Автор Анна Андреевна" + run, "author" + run, "x", dep, st);
        users.clear();
        // Six participants, one for each of the letters A to F, which the people strings and the
        // action helpers use.
        for (const QChar c : QStringLiteral("ABCDEF"))
            users[c] = addUser(QStringLiteral("Участник %1 Иванович").arg(c) + run,
                               QStringLiteral("u%1").arg(c) + run, "x", dep, st);
        // Card id that addDocument puts on every document, so it must exist before the first
        // start.
        card = Db::insertReturningId("insert into DOCUMENT_CARD (NAME) values (?) returning ID",
                                     {"Письмо" + run});
    }

    struct Fixture {
        int doc = 0;
        int process = 0;
        // For a mission or a registration this is the row the fixture wrote itself, since those
        // two types ignore the people string.
        int row = 0;   // the live row of the element acted on
        int next = 0;  // the live row of the element after it
        // Equals the element type minus one; for example, an agreement (type 3) gives 2.
        int stage = 0; // the document status while the element runs
    };

    // Indexed directly by the element type; entry 0 is blank so that type 1 maps to MISSION and
    // type 6 to EXAMINATION.
    static const char *stageTable(int type) {
        static const char *tables[] = {"",          "MISSION",      "CONSIDER",   "AGREE",
                                       "SIGNATURE", "REGISTRATION", "EXAMINATION"};
        return tables[type];
    }

    int addDocument(bool usePrefix = false, const QString &format = QString()) {
        return Db::insertReturningId(
            "insert into DOCUMENT (DOCUMENT_CARD_ID, NAME, CREATOR_ID, STATUS, USE_PREFIX, PREFIX_FORMAT,"
            " DOCUMENT_VERSION) values (?, 'Письмо', ?, 0, ?, ?, 1) returning ID",
            {card, author, usePrefix ? 1 : 0, format});
    }
    int addProcess(int doc) {
        return Db::insertReturningId(
            "insert into PROCESS_LIST (TITLE, DOCUMENT_ID, CREATOR_ID, PROCESS_VERSION)"
            " values ('Процесс', ?, ?, 1) returning ID",
            {doc, author});
    }
    // A route laid out as "1.1:AB 1.2:C 2.1:D": step.section and the
    // alternatives of the cell; or members as "ABC".
    int addLiveRow(int process, int type, int doc, const QString &people) {
        // A mission always goes to participant F, whatever people says.
        if (type == 1)
            return Db::insertReturningId(
                "insert into MISSION (TITLE, WORKER_ID, CREATOR_ID, STATUS, PROCESS_ID, DOCUMENT_ID)"
                " values ('Поручение', ?, ?, 0, ?, ?) returning ID",
                {users['F'], author, process, doc});
        // A registration always names participant A as its registrar, whatever people says.
        if (type == 5)
            return Db::insertReturningId("insert into REGISTRATION (DOCUMENT_ID, PROCESS_ID, USER_ID)"
                                         " values (?, ?, ?) returning ID",
                                         {doc, process, users['A']});
        // Consideration, agreement, signing and examination rows first get only their document and
        // process; their people are added below.
        const int row = Db::insertReturningId(
            QStringLiteral("insert into %1 (DOCUMENT_ID, PROCESS_ID) values (?, ?) returning ID")
                .arg(QLatin1String(stageTable(type))),
            {doc, process});
        // For example, "1.1:AB 1.2:C" writes actual rows (step 1, section 1, A), (1, 1, B) and (1,
        // 2, C).
        if (type == 2 || type == 3) {
            const QString sql =
                type == 2 ? "insert into DOCUMENT_CONSIDER_ROUTE (CONSIDER_ID, STEP_ITEM, SECTION_ITEM,"
                            " USER_ID, ACTUAL) values (?, ?, ?, ?, 1)"
                          : "insert into DOCUMENT_AGREE_ROUTE (AGREE_ID, STEP_ITEM, SECTION_ITEM,"
                            " USER_ID, ACTUAL) values (?, ?, ?, ?, 1)";
            // Cells are split on spaces and empty parts dropped, so doubled spaces are harmless;
            // each cell needs its colon and a dotted place.
            for (const QString &cell : people.split(' ', Qt::SkipEmptyParts)) {
                const QStringList parts = cell.split(':');
                const QStringList place = parts[0].split('.');
                for (const QChar u : parts[1])
                    Db::exec(sql, {row, place[0].toInt(), place[1].toInt(), users[u]});
            }
            // A row of an earlier layout takes no part.
            Db::exec(QString(sql).replace("ACTUAL) values (?, ?, ?, ?, 1)", "ACTUAL) values (?, ?, ?, ?, 0)"),
                     {row, 1, 1, users['E']});
        } else {
            // Any type other than 4 reaching this branch is written as examination members.
            const QString sql =
                type == 4
                    ? "insert into DOCUMENT_SIGNATURE_MEMBERS (SIGNATURE_ID, USER_ID) values (?, ?)"
                    : "insert into DOCUMENT_EXAMINATION_MEMBERS (EXAMINATION_ID, USER_ID) values (?, ?)";
            // Each letter becomes one member row, in the order written; a repeated letter gives a
            // repeated member.
            for (const QChar u : people)
                Db::exec(sql, {row, users[u]});
        }
        return row;
    }
    // place is the element's position in the process, counted from 1.
    void addElement(int process, int place, int type, int row) {
        Db::exec("insert into PROCESS_ELEMENT (PROCESS_ID, PLACE_ITEM, ELEMENT_TYPE, ELEMENT_ID, TITLE)"
                 " values (?, ?, ?, ?, 'Элемент')",
                 {process, place, type, row});
    }
    // An element of a type with its people, then one of nextType, started.
    Fixture start(int type, const QString &people, int nextType = 6, bool usePrefix = false,
                  const QString &format = QString()) {
        Fixture f;
        // Each start makes a fresh document and process, so several fixtures in one test do not
        // share rows.
        f.doc = addDocument(usePrefix, format);
        f.process = addProcess(f.doc);
        f.row = addLiveRow(f.process, type, f.doc, people);
        // The next element always gets F alone; route types need that in cell form "1.1:F", the
        // others a bare letter.
        f.next = addLiveRow(f.process, nextType, f.doc, nextType == 2 || nextType == 3 ? "1.1:F" : "F");
        addElement(f.process, 1, type, f.row);
        addElement(f.process, 2, nextType, f.next);
        // A finished row of 0 asks the advancement to start the first element, which leaves the
        // second one waiting.
        Processes::advanceProcess(f.process, 0, f.doc);
        f.stage = type - 1;
        return f;
    }
    // A letter missing from users falls back to the author, which lets a test act as someone
    // outside the route.
    StageActions::Actor actor(const Fixture &f, QChar who) const {
        return {f.doc, users.value(who, author), f.stage};
    }

    // Votes of the actual rows, in order: "-" for none.
    static QString votes(const char *table, const char *key, int row) {
        QStringList out;
        for (const Row r :
             Db::select(QStringLiteral("select VOTE from %1 where %2=? and ACTUAL=1 order by ID")
                            .arg(QLatin1String(table), QLatin1String(key)),
                        {row}))
            out << (r.isNull("VOTE") ? QStringLiteral("-") : r.str("VOTE"));
        return out.join(' ');
    }
    static int status(const char *table, int row) {
        return Db::scalar(QStringLiteral("select STATUS from %1 where ID=?").arg(QLatin1String(table)), {row})
            .toInt();
    }
    static int docStatus(int doc) { return status("DOCUMENT", doc); }
    // Counts the rows of a table that point at the document, such as missions or log entries.
    static int count(const char *table, int doc) {
        return Db::scalar(
                   QStringLiteral("select count(*) from %1 where DOCUMENT_ID=?").arg(QLatin1String(table)),
                   {doc})
            .toInt();
    }
    // Each entry reads "STATE_STEP|MESSAGE_TEXT", in insertion order.
    static QStringList texts(const char *table, int doc) {
        QStringList out;
        for (const Row r : Db::select(
                 QStringLiteral("select MESSAGE_TEXT, STATE_STEP from %1 where DOCUMENT_ID=? order by ID")
                     .arg(QLatin1String(table)),
                 {doc}))
            out << r.str("STATE_STEP") + '|' + r.str("MESSAGE_TEXT");
        return out;
    }
    // first() expects the process row to exist.
    static bool processEnded(int process) {
        return !Db::select("select FINISH_DATETIME from PROCESS_LIST where ID=?", {process})
                    .first()
                    .isNull("FINISH_DATETIME");
    }
    static QChar letter(Outcome o) {
        switch (o) {
        case Outcome::Done:
            return 'D';
        case Outcome::Handled:
            return 'H';
        case Outcome::Registered:
            return 'R';
        case Outcome::NeedsNumber:
            return 'N';
        }
        // Reached only for a value outside the four listed outcomes.
        return '?';
    }
    // Route actions: + agreed / to work, ~ remarks, - sent back / to archive.
    Outcome routeAction(const Fixture &f, QChar who, QChar what) {
        const auto a = actor(f, who);
        // Consideration is stage 1: "-" sends the document to the archive, any other character
        // sends it to work with a fixed instruction.
        if (f.stage == 1)
            return (what == '-' ? StageActions::considerToArchive(a)
                                : StageActions::considerToWork(a, QStringLiteral("Исполнить")))
                .outcome;
        if (what == '+')
            return StageActions::agree(a).outcome;
        // Under agreement, "~" objects with remarks and any other character except "+" returns the
        // document for improvement.
        return StageActions::objectToAgreement(a, what == '~' ? Objection::Remarks : Objection::ToImprove,
                                               QStringLiteral("Поправить"))
            .outcome;
    }
    Outcome memberAction(const Fixture &f, QChar who, QChar what) {
        const auto a = actor(f, who);
        // Under examination (stage 5) the character is ignored, since familiarising takes no
        // choice.
        if (f.stage == 5)
            return StageActions::examine(a).outcome;
        if (what == '+')
            return StageActions::sign(a).outcome;
        return StageActions::objectToSigning(a, what == '~' ? Objection::Remarks : Objection::ToImprove,
                                             QStringLiteral("Поправить"))
            .outcome;
    }
    // The trigger raises on every update of the table from now on, not just the first one; the
    // exception and trigger names are fixed.
    void failNextUpdate(const char *table) {
        Db::exec("create exception E_TEST_FAIL 'сбой'");
        Db::exec(QStringLiteral("create trigger T_TEST_FAIL for %1 before update as begin exception "
                                "E_TEST_FAIL; end")
                     .arg(QLatin1String(table)));
    }
};
