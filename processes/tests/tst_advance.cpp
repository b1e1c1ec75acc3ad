/*
 * Each test builds documents, processes, elements and their live rows by direct inserts in a fresh
 * environment, then calls Processes::advanceProcess with the live row of the element just finished
 * (0 to start). It then checks the element states as a letter string, the document status, the
 * live rows' STATUS and whether the process ended. The live-row builders mirror what a launch
 * writes, including stale and superseded route rows. runningRow feeds each next call as a stage
 * handler would. Failure and transaction tests add a trigger or wrap the call in a Transaction to
 * show that the advancement commits or rolls back as a whole.
 */
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/TGenMDIForm.h"
#include "processes/Advance.h"
#include "processes/DocumentStatus.h"
#include "processes/ProcessesModule.h"

using namespace TestSupport;

// Processes built row by row as a launch leaves them, then moved on by the
// advancement operation.
class TstAdvance : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Fresh ids for each test, set by init; u1 is the default worker, member and registrar.
    int creator = 0, u1 = 0, u2 = 0, u3 = 0;

    struct Element {
        int id = 0;  // PROCESS_ELEMENT.ID
        int row = 0; // live row
        int type = 0;
    };

    // Delivers pending deleteLater events so that objects from a test are gone before its
    // environment is destroyed.
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A null number is stored as NULL; any other text, even a blank one, is stored as given.
    int addDocument(const QString &number = QString()) {
        return Db::insertReturningId("insert into DOCUMENT (NAME, CREATOR_ID, STATUS, PREFIX_NUMBER) values "
                                     "('Письмо', ?, 0, ?) returning ID",
                                     {creator, number.isNull() ? Db::nullText() : QVariant(number)});
    }
    // A document id of 0 or less is written as -1, the process form of having no document.
    int addProcess(int document) {
        return Db::insertReturningId(
            "insert into PROCESS_LIST (TITLE, DOCUMENT_ID, CREATOR_ID, PROCESS_VERSION)"
            " values ('Процесс', ?, ?, 1) returning ID",
            {document > 0 ? document : -1, creator});
    }
    // Route of a consideration or agreement: two sections in step 1, each
    // with a stale vote, a superseded step-1 row with a vote, and step 2.
    void addRoute(const QString &table, const QString &key, int row) {
        const QString sql =
            QStringLiteral("insert into %1 (%2, STEP_ITEM, SECTION_ITEM, USER_ID, VOTE, ACTUAL)"
                           " values (?, ?, ?, ?, ?, ?)")
                .arg(table, key);
        Db::exec(sql, {row, 1, 1, u1, 1, 1});
        Db::exec(sql, {row, 1, 2, u2, 1, 1});
        Db::exec(sql, {row, 1, 1, u3, 2, 0});
        Db::exec(sql, {row, 2, 1, u3, Db::nullInt(), 1});
    }
    // The live row of a type, as a launch writes it.
    int addLiveRow(int process, int type, int document) {
        // Live rows also use -1 for a process without a document.
        const QVariant doc = document > 0 ? QVariant(document) : QVariant(-1);
        auto stage = [&](const QString &table) {
            return Db::insertReturningId(
                QStringLiteral("insert into %1 (DOCUMENT_ID, PROCESS_ID) values (?, ?) returning ID")
                    .arg(table),
                {doc, process});
        };
        int row = 0;
        switch (type) {
        // Both mission types go to u1; only type 7 carries the document, while type 1 leaves
        // DOCUMENT_ID null.
        case 1:
        case 7:
            return Db::insertReturningId(
                "insert into MISSION (TITLE, WORKER_ID, CREATOR_ID, STATUS, PROCESS_ID,"
                " DOCUMENT_ID) values ('Поручение', ?, ?, 0, ?, ?) returning ID",
                {u1, creator, process, type == 7 ? doc : Db::nullInt()});
        case 2:
            row = stage("CONSIDER");
            addRoute("DOCUMENT_CONSIDER_ROUTE", "CONSIDER_ID", row);
            return row;
        case 3:
            row = stage("AGREE");
            addRoute("DOCUMENT_AGREE_ROUTE", "AGREE_ID", row);
            return row;
        case 4:
            row = stage("SIGNATURE");
            Db::exec("insert into DOCUMENT_SIGNATURE_MEMBERS (SIGNATURE_ID, USER_ID) values (?, ?)",
                     {row, u1});
            return row;
        case 5:
            return Db::insertReturningId(
                "insert into REGISTRATION (DOCUMENT_ID, PROCESS_ID, USER_ID) values (?, ?, ?) returning ID",
                {doc, process, u1});
        case 6:
            row = stage("EXAMINATION");
            Db::exec("insert into DOCUMENT_EXAMINATION_MEMBERS (EXAMINATION_ID, USER_ID) values (?, ?)",
                     {row, u1});
            return row;
        // Type 8, the dispatch to the archive, has no live row; addElement stores a null
        // ELEMENT_ID for it.
        default:
            return 0;
        }
    }
    // A row of 0 or more is reused as given, which lets elements share a live row number; the
    // default -1 builds a new row.
    Element addElement(int process, int place, int type, int document, int row = -1) {
        Element e;
        e.type = type;
        e.row = row >= 0 ? row : addLiveRow(process, type, document);
        e.id = Db::insertReturningId(
            "insert into PROCESS_ELEMENT (PROCESS_ID, PLACE_ITEM, ELEMENT_TYPE, ELEMENT_ID,"
            " TITLE) values (?, ?, ?, ?, 'Элемент') returning ID",
            {process, place, type, type == 8 ? Db::nullInt() : QVariant(e.row)});
        return e;
    }
    // For example, "2,3,4" gives a consideration at place 1, an agreement at 2 and a signing at 3.
    QList<Element> addElements(int process, const QString &types, int document) {
        QList<Element> list;
        for (const QString &t : types.split(','))
            list << addElement(process, int(list.size()) + 1, t.toInt(), document);
        return list;
    }

    static int documentStatus(int document) {
        return Db::scalar("select STATUS from DOCUMENT where ID=?", {document}).toInt();
    }
    // 'W' waiting, 'R' running, 'F' finished, '?' a finish without a start.
    static QChar state(int element) {
        const Rows rows =
            Db::select("select START_DATETIME, FINISH_DATETIME from PROCESS_ELEMENT where ID=?", {element});
        const Row r = rows.first();
        const bool started = !r.isNull("START_DATETIME"), finished = !r.isNull("FINISH_DATETIME");
        if (finished && !started)
            return '?';
        // '<' marks a finish recorded before the start.
        if (finished && r.dateTime("FINISH_DATETIME") < r.dateTime("START_DATETIME"))
            return '<';
        return finished ? 'F' : started ? 'R' : 'W';
    }
    static QString states(const QList<Element> &elements) {
        QString s;
        for (const Element &e : elements)
            s += state(e.id);
        return s;
    }
    static bool ended(int process) {
        return !Db::select("select FINISH_DATETIME from PROCESS_LIST where ID=?", {process})
                    .first()
                    .isNull("FINISH_DATETIME");
    }
    // Type 7 is read from MISSION like type 1; type 8 and unknown types give a null variant, as
    // does a live row never started.
    static QVariant liveStatus(const Element &e) {
        static const char *tables[] = {"",          "MISSION",      "CONSIDER",    "AGREE",
                                       "SIGNATURE", "REGISTRATION", "EXAMINATION", "MISSION"};
        if (e.type < 1 || e.type > 7)
            return {};
        return Db::scalar(
            QStringLiteral("select STATUS from %1 where ID=?").arg(QLatin1String(tables[e.type])), {e.row});
    }
    // The running element's live row, as the stage handler passes it on.
    static int runningRow(const QList<Element> &elements) {
        for (const Element &e : elements)
            if (state(e.id) == 'R')
                return e.row;
        return 0;
    }

private slots:
    // Each test function gets its own environment and users, logged in as the creator.
    void init() {
        env = std::make_unique<Env>();
        const int status = addStatus("Сотрудник");
        creator = addUser("Автор Анна Андреевна", "author", "x", rootDepartment(), status);
        u1 = addUser("Первый Петр Петрович", "u1", "x", rootDepartment(), status);
        u2 = addUser("Второй Василий Васильевич", "u2", "x", rootDepartment(), status);
        u3 = addUser("Третий Семен Семенович", "u3", "x", rootDepartment(), status);
        loginAs(creator);
    }
    void cleanup() {
        flush();
        env.reset();
    }

    void statusNames_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        const QStringList names = {"Отмененный",   "Проект",     "Рассмотрение",
                                   "Согласование", "Подписание", "Регистрация",
                                   "Ознакомление", "Исполнение", "Архив"};
        // A code maps onto names[code + 1], so -1 gives the cancelled name and 7 the archive name.
        for (int code = -1; code <= 7; ++code)
            QTest::addRow("%d", code) << code << names[code + 1];
        // A code past the known range gives an empty name.
        QTest::newRow("unknown") << 8 << QString();
    }
    void statusNames() {
        QFETCH(int, code);
        QFETCH(QString, name);
        QCOMPARE(DocumentStatus::name(code), name);
    }

    // Each type sets the status to its type minus one; a mission's 0 is also the status the
    // document starts with.
    void startsEachType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("docStatus");
        QTest::newRow("mission keeps the status") << 1 << 0;
        QTest::newRow("consideration") << 2 << 1;
        QTest::newRow("agreement") << 3 << 2;
        QTest::newRow("signing") << 4 << 3;
        QTest::newRow("registration") << 5 << 4;
        QTest::newRow("familiarisation") << 6 << 5;
        QTest::newRow("execution") << 7 << 6;
        QTest::newRow("dispatch to the archive") << 8 << 7;
    }
    // The first element starts with its live row and the document's status;
    // the element after it waits.
    void startsEachType() {
        QFETCH(int, type);
        QFETCH(int, docStatus);
        const int doc = addDocument();
        const int p = addProcess(doc);
        const Element first = addElement(p, 1, type, doc);
        const Element next = addElement(p, 2, 6, doc);

        // Finished row 0: start the first element.
        Processes::advanceProcess(p, 0, doc);

        QCOMPARE(documentStatus(doc), docStatus);
        // A dispatch finishes at once and ends the process; every other type stays running.
        QCOMPARE(state(first.id), type == 8 ? QChar('F') : QChar('R'));
        QCOMPARE(state(next.id), QChar('W'));
        QVERIFY(liveStatus(next).isNull());
        QCOMPARE(ended(p), type == 8);
        // Missions start with status 2 and an accept time; other live rows start with status 1.
        if (type == 1 || type == 7) {
            QCOMPARE(liveStatus(first).toInt(), 2);
            QVERIFY(!Db::select("select ACCEPT_DATETIME from MISSION where ID=?", {first.row})
                         .first()
                         .isNull("ACCEPT_DATETIME"));
        } else if (type != 8) {
            QCOMPARE(liveStatus(first).toInt(), 1);
        }
        // Reads every route row, not only actual ones, to see which rows the start touched.
        if (type == 2 || type == 3) {
            const QString sql =
                type == 2 ? "select STEP_ITEM, SECTION_ITEM, VOTE, ACTUAL from DOCUMENT_CONSIDER_ROUTE"
                            " where CONSIDER_ID=? order by ID"
                          : "select STEP_ITEM, SECTION_ITEM, VOTE, ACTUAL from DOCUMENT_AGREE_ROUTE"
                            " where AGREE_ID=? order by ID";
            QStringList votes;
            for (const Row r : Db::select(sql, {first.row}))
                votes << (r.isNull("VOTE") ? QStringLiteral("-") : r.str("VOTE"));
            // Step 1 waits afresh, the superseded row and step 2 are left alone.
            QCOMPARE(votes, QStringList({"0", "0", "2", "-"}));
        }
    }

    // A scheme of every type, moved on by the main window's operation as the
    // stage handlers do: the status after each step and exactly one running
    // element, until the dispatch ends the process before its last element.
    void walksEveryType() {
        auto mw = mainWindow();
        // Installs the processes module so the main window's AdvanceProcess is available.
        Processes::install(mw.get());
        const int doc = addDocument();
        const int p = addProcess(doc);
        // The final signing follows the dispatch, so the process ends before reaching it.
        const QList<Element> elements = addElements(p, "1,2,3,4,5,6,7,8,4", doc);
        struct Expect {
            int docStatus;
            const char *states;
        };
        // Eight advances: the seventh finishes execution, and the dispatch started next finishes
        // at once, hence eight F letters and status 7.
        const Expect expected[] = {
            {0, "RWWWWWWWW"}, {1, "FRWWWWWWW"}, {2, "FFRWWWWWW"}, {3, "FFFRWWWWW"},
            {4, "FFFFRWWWW"}, {5, "FFFFFRWWW"}, {6, "FFFFFFRWW"}, {7, "FFFFFFFFW"},
        };
        int finished = 0;
        for (const Expect &e : expected) {
            mw->AdvanceProcess(p, finished, doc);
            QCOMPARE(states(elements), QString::fromLatin1(e.states));
            QCOMPARE(documentStatus(doc), e.docStatus);
            // The row of the element now running becomes the finished row of the next call;
            // registration is passed on this way too, even without a number.
            finished = runningRow(elements);
        }
        QVERIFY(ended(p));
        // The signing never started, so its live row keeps a null STATUS.
        QVERIFY(liveStatus(elements.last()).isNull());
        mw.reset();
    }

    void scenarios_data() {
        QTest::addColumn<QString>("types");
        QTest::addColumn<QString>("number"); // null: not numbered
        QTest::addColumn<bool>("withDocument");
        // For example, "3,8,4" with one step finishes the agreement; the dispatch then finishes
        // and ends the process, leaving the signing waiting at status 7.
        QTest::addColumn<int>("steps"); // advances after the start, each finishing the running element
        QTest::addColumn<QString>("states");
        QTest::addColumn<int>("docStatus");
        QTest::addColumn<bool>("ended");
        QTest::newRow("last element a consideration") << "2" << QString() << true << 1 << "F" << 7 << true;
        QTest::newRow("archive ends before signing")
            << "3,8,4" << QString() << true << 1 << "FFW" << 7 << true;
        QTest::newRow("archive first") << "8,2" << QString() << true << 0 << "FW" << 7 << true;
        QTest::newRow("missions without document") << "1,1" << QString() << false << 2 << "FF" << 0 << true;
        // With a number already set, the registration is finished on start and familiarisation
        // runs with status 5.
        QTest::newRow("numbered: registration passed") << "5,6"
                                                       << "А-1" << true << 0 << "FR" << 5 << false;
        QTest::newRow("numbered: registration last") << "2,5"
                                                     << "А-1" << true << 1 << "FF" << 7 << true;
        // Without a number, the registration keeps running with status 4 until a registrar acts.
        QTest::newRow("not numbered: registration runs")
            << "5,6" << QString() << true << 0 << "RW" << 4 << false;
        // A number of spaces alone counts as no number.
        QTest::newRow("blank number is none") << "5,6"
                                              << "  " << true << 0 << "RW" << 4 << false;
    }
    void scenarios() {
        QFETCH(QString, types);
        QFETCH(QString, number);
        QFETCH(bool, withDocument);
        QFETCH(int, steps);
        QFETCH(QString, states);
        QFETCH(int, docStatus);
        QFETCH(bool, ended);
        const int doc = addDocument(number);
        // A second document that the process never touches; its status must stay 0.
        const int bystander = addDocument();
        const int p = addProcess(withDocument ? doc : 0);
        const QList<Element> elements = addElements(p, types, withDocument ? doc : 0);
        // Without a document the advancement gets 0, and the missions leave the document status at
        // 0.
        const int passed = withDocument ? doc : 0;

        Processes::advanceProcess(p, 0, passed);
        for (int i = 0; i < steps; ++i)
            Processes::advanceProcess(p, runningRow(elements), passed);

        QCOMPARE(this->states(elements), states);
        QCOMPARE(documentStatus(doc), docStatus);
        QCOMPARE(this->ended(p), ended);
        QCOMPARE(documentStatus(bystander), 0);
        // A registration finished by the advancement gets status 0.
        for (const Element &e : elements)
            if (e.type == 5 && state(e.id) == 'F')
                QCOMPARE(liveStatus(e).toInt(), 0); // completed as a registrar would
    }

    // Elements of another process, and waiting elements of P, may carry the
    // same live row number; only P's running one finishes.
    void finishesOnlyTheRunningElementOfP() {
        const int doc = addDocument();
        const int p = addProcess(doc);
        const Element consider = addElement(p, 1, 2, doc);
        // The signing row is given the consideration's own id, so both of P's elements carry one
        // number.
        Db::exec("insert into SIGNATURE (ID, DOCUMENT_ID, PROCESS_ID) values (?, ?, ?)",
                 {consider.row, doc, p});
        const Element signing = addElement(p, 2, 4, doc, consider.row);
        const int other = addDocument();
        const int q = addProcess(other);
        // An element of another process with the same row number, started by hand so that it runs.
        const Element foreign = addElement(q, 1, 1, other, consider.row);
        Db::exec("update PROCESS_ELEMENT set START_DATETIME=current_timestamp where ID=?", {foreign.id});
        Processes::advanceProcess(p, 0, doc);

        // Only the running consideration of P may finish, and the signing starts with status 1 and
        // document status 3.
        Processes::advanceProcess(p, consider.row, doc);

        QCOMPARE(states({consider, signing}), QStringLiteral("FR"));
        QCOMPARE(liveStatus(signing).toInt(), 1);
        QCOMPARE(documentStatus(doc), 3);
        QCOMPARE(state(foreign.id), QChar('R'));
        QVERIFY(!ended(q));
        QCOMPARE(documentStatus(other), 0);
    }

    // Two clients completing the same element: the second finds it finished
    // and must not start the element after the next one.
    void secondCompletionChangesNothing() {
        const int doc = addDocument();
        const int p = addProcess(doc);
        // The agreement's row must not carry the consideration's number.
        Db::exec("insert into AGREE (DOCUMENT_ID, PROCESS_ID) values (-1, -1)");
        // The dummy row above keeps this agreement's id from equalling the consideration's, so a
        // match on the second call cannot be mere coincidence.
        const QList<Element> elements = addElements(p, "2,3,4", doc);
        Processes::advanceProcess(p, 0, doc);
        Processes::advanceProcess(p, elements[0].row, doc);

        // The consideration is already finished, so this call must leave the running agreement and
        // the waiting signing as they are.
        Processes::advanceProcess(p, elements[0].row, doc);

        QCOMPARE(states(elements), QStringLiteral("FRW"));
        QCOMPARE(documentStatus(doc), 2);
    }

    // An interrupted process stays as it was left, and so does its document.
    void endedProcessIsLeftAlone() {
        const int doc = addDocument();
        const int p = addProcess(doc);
        const QList<Element> elements = addElements(p, "2,3", doc);
        Processes::advanceProcess(p, 0, doc);
        // Mimics an interruption: cancelled document and finish time set directly.
        Db::exec("update DOCUMENT set STATUS=-1 where ID=?", {doc});
        Db::exec("update PROCESS_LIST set FINISH_DATETIME=current_timestamp where ID=?", {p});

        // The process has ended, so the element stays running and the status stays -1.
        Processes::advanceProcess(p, elements[0].row, doc);

        QCOMPARE(states(elements), QStringLiteral("RW"));
        QCOMPARE(documentStatus(doc), -1);
    }

    // Inside a stage action's transaction the advancement lands or goes with it.
    void joinsTheCallersTransaction_data() {
        QTest::addColumn<bool>("commit");
        QTest::newRow("committed") << true;
        QTest::newRow("rolled back") << false;
    }
    void joinsTheCallersTransaction() {
        QFETCH(bool, commit);
        const int doc = addDocument();
        const int p = addProcess(doc);
        const QList<Element> elements = addElements(p, "2,4", doc);
        Processes::advanceProcess(p, 0, doc);
        {
            // Leaving this scope without commit rolls everything back, as the expected states for
            // the rolled-back row show.
            Transaction tr;
            // Mimics a stage action's own writes: the step-1 votes and the consideration's status
            // closed.
            Db::exec("update DOCUMENT_CONSIDER_ROUTE set VOTE=1 where CONSIDER_ID=? and STEP_ITEM=1",
                     {elements[0].row});
            Db::exec("update CONSIDER set STATUS=0 where ID=?", {elements[0].row});
            Processes::advanceProcess(p, elements[0].row, doc);
            if (commit)
                tr.commit();
        }
        QCOMPARE(states(elements), commit ? QStringLiteral("FR") : QStringLiteral("RW"));
        QCOMPARE(documentStatus(doc), commit ? 3 : 1);
        // Committed, the consideration keeps the 0 written above; rolled back, it returns to its
        // running status 1.
        QCOMPARE(liveStatus(elements[0]).toInt(), commit ? 0 : 1);
    }

    // A statement that fails midway leaves the element running and the
    // document where it was.
    void failureLeavesNothing() {
        const int doc = addDocument();
        const int p = addProcess(doc);
        const QList<Element> elements = addElements(p, "2,4", doc);
        Processes::advanceProcess(p, 0, doc);
        // The trigger makes the update of SIGNATURE that starts the signing fail, after the
        // consideration has already been changed.
        Db::exec("create exception E_TEST_FAIL 'сбой'");
        Db::exec(
            "create trigger T_TEST_FAIL for SIGNATURE before update as begin exception E_TEST_FAIL; end");

        // The DbError reaches the caller, and nothing the call had written remains.
        QVERIFY_THROWS_EXCEPTION(DbError, Processes::advanceProcess(p, elements[0].row, doc));

        QCOMPARE(states(elements), QStringLiteral("RW"));
        QCOMPARE(documentStatus(doc), 1);
        QVERIFY(!ended(p));
    }
};

ORVELIN_TEST_MAIN(TstAdvance)
#include "tst_advance.moc"
