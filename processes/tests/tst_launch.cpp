/*
 * Tests how a process is launched from a scheme. LaunchData::prepare copies a scheme's active
 * elements into a new PROCESS_LIST row and into live element rows, resolving each post to the
 * visible users who hold it now. LaunchData::start writes the PROCESS_ELEMENT list and starts the
 * first element. LaunchData::cancel removes a launch that has not started. Fixtures insert plan
 * rows directly, and snapshot() counts every table a launch writes, so a refused or failed step
 * can be shown to leave nothing behind. The TProcessMaster wizard is then driven through its four
 * steps and its child editors, proxied clients count statements and round trips, and two clients
 * race to launch on one project.
 */
#include "tests/support/ProxiedClient.h"
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "documents/TSelectDocumentForm.h"
#include "processes/LaunchData.h"
#include "processes/ProcessesModule.h"
#include "processes/TDocumentWayEditorForm.h"
#include "processes/TMemberForm.h"
#include "processes/TProcessMaster.h"
#include "processes/TProcessNameForm.h"
#include "processes/TRegistratorNameForm.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <algorithm>
#include <functional>

using namespace TestSupport;

// A scheme whose templates name posts, launched on a document project.
class TstLaunch : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Ids shared by every test; init() sets them again on a fresh Env, so no value carries over
    // between tests. doc is created with STATUS 0, the project state a launch requires.
    int status = 0, creator = 0, doc = 0;
    // vacant is never given a holder, so any template cell or member naming it resolves to nobody.
    int director = 0, lawyer = 0, clerk = 0, vacant = 0;     // posts
    // hiddenDirector holds the director post but is not visible; dir1 and dir2 are the visible
    // holders, in insertion order.
    int hiddenDirector = 0, dir1 = 0, dir2 = 0, lawyer1 = 0; // users

    // Delivers pending deleteLater calls so closed forms are really destroyed; without it,
    // findChildWindow would still find a window the code has just closed.
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // visible 0 gives a removed scheme, which launchableSchemes must skip.
    static int addPlan(const QString &title, int visible = 1) {
        return Db::insertReturningId("insert into PLAN_LIST (TITLE, VISIBLE) values (?, ?) returning ID",
                                     {title, visible});
    }
    // place is the element's position in the scheme and type chooses which live table prepare
    // fills. ready 0 gives an unready template, and actual 0 gives a removed element that prepare
    // drops: addFullScheme inserts 9 elements and prepare returns 8.
    static int addPlanElement(int plan, int place, int type, const QString &title, int ready = 1,
                              int actual = 1) {
        return Db::insertReturningId(
            "insert into PLAN_ELEMENT (PLAN_ID, PLACE_ITEM, ELEMENT_TYPE, TITLE, READY,"
            " ACTUAL) values (?, ?, ?, ?, ?, ?) returning ID",
            {plan, place, type, title, ready, actual});
    }
    // A single cell of a consideration or agreement template. At launch it becomes one route row
    // whose user is the first visible holder of post, or 0 when nobody holds it.
    static void addRouteCell(int element, int step, int section, int post, int actual = 1) {
        Db::exec("insert into DOCUMENT_PLAN_ROUTE (ELEMENT_ID, STEP_ITEM, SECTION_ITEM, POST_ID, ACTUAL)"
                 " values (?, ?, ?, ?, ?)",
                 {element, step, section, post, actual});
    }
    // Adds a signature or familiarisation template member. At launch every visible holder of the
    // post is listed, and an inactive row is ignored.
    static void addMember(int element, int post, int actual = 1) {
        Db::exec("insert into DOCUMENT_PLAN_MEMBERS (ELEMENT_ID, POST_ID, ACTUAL) values (?, ?, ?)",
                 {element, post, actual});
    }
    // Not static because it reads creator, so it must run after init(). The deadline and texts are
    // copied verbatim into the MISSION row that prepare writes.
    void addBlank(int element, int workerPost) {
        Db::exec(
            "insert into MISSION_BLANK (ELEMENT_ID, TITLE, DESCRIPTON, WORKER_POST_ID, FINISH_NEED_DATETIME,"
            " CREATOR_ID) values (?, 'Подготовить ответ', 'Ответ в трёхдневный срок', ?,"
            " '2030-01-15 12:30:00', ?)",
            {element, workerPost, creator});
    }

    // The scheme used by most tests, one element of every type; the
    // familiarisation and the execution name a post nobody holds.
    int plan = 0;
    // Places 1 to 8 carry types 1 to 8 in order, and place 9 is a removed consideration. Each
    // element also gets one inactive row (workgroup, attachment, route cell, member) so filtering
    // on ACTUAL can be checked. Only the vacant post is named by the familiarisation and the
    // execution, which leaves both of them not ready.
    void addFullScheme() {
        plan = addPlan("Входящие письма");
        const int m = addPlanElement(plan, 1, 1, "Поручение 1");
        // The worker post is director: the hidden holder comes first, so the mission must go to
        // dir1.
        addBlank(m, director);
        Db::exec("insert into MISSION_BLANK_WORKGROUP (ELEMENT_ID, POST_ID, ACTUAL) values (?, ?, 1)",
                 {m, lawyer});
        Db::exec("insert into MISSION_BLANK_WORKGROUP (ELEMENT_ID, POST_ID, ACTUAL) values (?, ?, 0)",
                 {m, clerk});
        // Only this active attachment should be copied; the inactive one at the next insert must
        // not be.
        Db::exec("insert into MISSION_BLANK_ATTACHMENT (ELEMENT_ID, ATTACHMENT, FILENAME, ACTUAL)"
                 " values (?, ?, 'бланк.txt', 1)",
                 {m, QByteArray("abc")});
        Db::exec("insert into MISSION_BLANK_ATTACHMENT (ELEMENT_ID, ATTACHMENT, FILENAME, ACTUAL)"
                 " values (?, ?, 'старый.txt', 0)",
                 {m, QByteArray("old")});
        const int c = addPlanElement(plan, 2, 2, "Рассмотрение документа 1");
        // Cells are inserted in route order, and route() reads them back ordered by ID, so this
        // order is the order the test expects.
        addRouteCell(c, 1, 1, director);
        addRouteCell(c, 1, 2, vacant);
        addRouteCell(c, 2, 1, lawyer);
        // Inactive cell: it must not appear in the live route.
        addRouteCell(c, 2, 2, clerk, 0);
        const int a = addPlanElement(plan, 3, 3, "Согласование документа 1");
        addRouteCell(a, 1, 1, lawyer);
        const int s = addPlanElement(plan, 4, 4, "Подписание документа 1");
        addMember(s, director);
        addMember(s, lawyer);
        addMember(s, clerk, 0);
        const int r = addPlanElement(plan, 5, 5, "Регистрация документа");
        // The registration's post has three holders, and the live row must take the first visible
        // one.
        Db::exec("insert into DOCUMENT_PLAN_REGISTRATION (ELEMENT_ID, POST_ID) values (?, ?)", {r, director});
        const int e = addPlanElement(plan, 6, 6, "Ознакомление с документом 1");
        addMember(e, vacant);
        const int x = addPlanElement(plan, 7, 7, "Исполнение документа 1");
        addBlank(x, vacant);
        addPlanElement(plan, 8, 8, "Отправка документа в архив");
        // Removed element (actual 0): prepare must not return it, so elements stay at 8.
        addPlanElement(plan, 9, 2, "Удалённое рассмотрение", 1, 0);
    }

    // where is appended as raw SQL and params bind its placeholders. The table argument may be a
    // join, as prepareIsOneRequest uses it.
    static int count(const QString &table, const QString &where = QString(),
                     const QVariantList &params = {}) {
        return Db::scalar("select count(*) from " + table + (where.isEmpty() ? QString() : " where " + where),
                          params)
            .toInt();
    }
    // Every row a launch can write, table by table.
    static QMap<QString, int> snapshot() {
        // The map comparison covers both row counts and table names, so any extra row in any
        // listed table makes two snapshots differ.
        QMap<QString, int> m;
        for (const char *t :
             {"PROCESS_LIST", "PROCESS_ELEMENT", "MISSION", "MISSION_WORKGROUP", "MISSION_ATTACHMENT",
              "CONSIDER", "DOCUMENT_CONSIDER_ROUTE", "AGREE", "DOCUMENT_AGREE_ROUTE", "SIGNATURE",
              "DOCUMENT_SIGNATURE_MEMBERS", "REGISTRATION", "EXAMINATION", "DOCUMENT_EXAMINATION_MEMBERS"})
            m[t] = count(t);
        return m;
    }
    // Renders each active live route row as "step.section:user" with "/vote" appended when a vote
    // is set. For example, a vacant cell at step 1 section 2 gives "1.2:0", and the started first
    // cell of an agreement gives "1.1:<dir1>/0". Rows come in ID order, so the list follows
    // insertion order.
    static QStringList route(const QString &table, const QString &key, int id) {
        QStringList cells;
        for (const Row r :
             Db::select(QStringLiteral("select STEP_ITEM, SECTION_ITEM, USER_ID, VOTE from %1 where %2=?"
                                       " and ACTUAL=1 order by ID")
                            .arg(table, key),
                        {id}))
            cells << QStringLiteral("%1.%2:%3%4")
                         .arg(r.toInt("STEP_ITEM"))
                         .arg(r.toInt("SECTION_ITEM"))
                         .arg(r.toInt("USER_ID"))
                         .arg(r.isNull("VOTE") ? QString() : "/" + r.str("VOTE"));
        return cells;
    }
    // The ids are sorted so that comparisons do not depend on the order in which the database
    // returns rows.
    static QList<int> users(const QString &sql, int id) {
        QList<int> list;
        for (const Row r : Db::select(sql, {id}))
            list << r.toInt("USER_ID");
        std::sort(list.begin(), list.end());
        return list;
    }

private slots:
    void init() {
        // A fresh environment per test, so rows, triggers and ids from one test do not leak into
        // the next.
        env = std::make_unique<Env>();
        status = addStatus("Сотрудник");
        const int root = rootDepartment();
        director = addPost("Директор", root, 3);
        lawyer = addPost("Юрист", root);
        clerk = addPost("Секретарь", root);
        vacant = addPost("Консультант", root);
        // The author holds the clerk post. Every clerk row in addFullScheme is inactive, so the
        // author should appear in no participant list.
        creator = addUser("Автор Анна Андреевна", "author", "x", root, status, true, clerk);
        // The hidden holder comes first, so a query that forgets VISIBLE picks him.
        hiddenDirector = addUser("Бывший Борис Борисович", "old", "x", root, status, false, director);
        dir1 = addUser("Главный Глеб Глебович", "dir1", "x", root, status, true, director);
        dir2 = addUser("Заместитель Захар Захарович", "dir2", "x", root, status, true, director);
        lawyer1 = addUser("Правов Павел Павлович", "law", "x", root, status, true, lawyer);
        // This user holds no post. noPostFindsNobody checks that post 0 never matches him.
        addUser("Внештатный Иван Иванович", "free", "x", root, status); // holds no post (0)
        // Logs in before the document is inserted, with the author as its creator.
        loginAs(creator);
        doc = Db::insertReturningId(
            "insert into DOCUMENT (NAME, CREATOR_ID, STATUS) values ('Письмо', ?, 0) returning ID",
            {creator});
    }
    void cleanup() {
        flush();
        env.reset();
    }

    // The process header, every element's live row and the participants,
    // posts resolved to the users who hold them now.
    void prepareWritesTheLiveRows() {
        addFullScheme();

        // prepare writes the header and the live element rows, but not the element list:
        // PROCESS_ELEMENT stays empty until start.
        const LaunchData::Launch l = LaunchData::prepare(plan, "Входящие письма от 14.12.26", doc, creator);

        QVERIFY(l.processId > 0);
        const Rows process = Db::select("select * from PROCESS_LIST where ID=?", {l.processId});
        const Row p = process.first();
        QCOMPARE(p.str("TITLE"), QStringLiteral("Входящие письма от 14.12.26"));
        QCOMPARE(p.toInt("DOCUMENT_ID"), doc);
        QCOMPARE(p.toInt("CREATOR_ID"), creator);
        QCOMPARE(p.toInt("PROCESS_VERSION"), 1);
        QCOMPARE(p.toInt("PLAN_ID"), plan);
        QVERIFY(p.isNull("FINISH_DATETIME"));
        QCOMPARE(count("PROCESS_ELEMENT"), 0); // nothing listed until the start

        // Nine template elements minus the removed one leaves eight, in place order 1 to 8.
        QCOMPARE(l.elements.size(), 8);
        QString types, ready;
        for (int i = 0; i < l.elements.size(); ++i) {
            QCOMPARE(l.elements[i].place, i + 1);
            types += QString::number(l.elements[i].type);
            ready += l.elements[i].ready ? '+' : '-';
        }
        QCOMPARE(types, QStringLiteral("12345678"));
        // Places 6 and 7 are not ready because their only post is vacant: the familiarisation has
        // no members and the execution has no worker.
        QCOMPARE(ready, QStringLiteral("+++++--+"));
        QCOMPARE(l.elements[1].title, QStringLiteral("Рассмотрение документа 1"));

        // Mission: the first visible holder of the worker post works on it.
        const Rows missions = Db::select("select * from MISSION where ID=?", {l.elements[0].liveId});
        const Row m = missions.first();
        QCOMPARE(m.str("TITLE"), QStringLiteral("Подготовить ответ"));
        QCOMPARE(m.str("DESCRIPTION"), QStringLiteral("Ответ в трёхдневный срок"));
        // dir1, not the hidden holder inserted before him: resolution skips users who are not
        // visible.
        QCOMPARE(m.toInt("WORKER_ID"), dir1);
        QCOMPARE(m.toInt("CREATOR_ID"), creator);
        QCOMPARE(m.toInt("STATUS"), 0);
        QCOMPARE(m.toInt("PROCESS_ID"), l.processId);
        // A mission of type 1 is not tied to the document, whereas an execution's mission is (see
        // executionCarriesTheDocument).
        QVERIFY(m.isNull("DOCUMENT_ID"));
        QCOMPARE(m.dateTime("FINISH_NEED_DATETIME"), QDateTime(QDate(2030, 1, 15), QTime(12, 30)));
        // Only the active workgroup post (lawyer) is resolved; the inactive clerk row contributes
        // nothing.
        QCOMPARE(
            users("select USER_ID from MISSION_WORKGROUP where MISSION_ID=? and ACTUAL=1", m.toInt("ID")),
            QList<int>({lawyer1}));
        const Rows files = Db::select(
            "select FILENAME, ATTACHMENT from MISSION_ATTACHMENT where MISSION_ID=?", {m.toInt("ID")});
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().str("FILENAME"), QStringLiteral("бланк.txt"));
        QCOMPARE(files.first().bytes("ATTACHMENT"), QByteArray("abc"));
        // Only one mission exists for the process because the execution's vacant worker post
        // yields no mission row at all.
        QCOMPARE(count("MISSION", "PROCESS_ID=?", {l.processId}), 1); // nobody holds the execution's post

        // Routes: one row per template cell, a vacant post gives user 0.
        const int consider = l.elements[1].liveId;
        QCOMPARE(Db::scalar("select DOCUMENT_ID from CONSIDER where ID=?", {consider}).toInt(), doc);
        // Three rows from four template cells: the inactive clerk cell is dropped, and the vacant
        // cell keeps its place with user 0.
        QCOMPARE(route("DOCUMENT_CONSIDER_ROUTE", "CONSIDER_ID", consider),
                 QStringList(
                     {QStringLiteral("1.1:%1").arg(dir1), "1.2:0", QStringLiteral("2.1:%1").arg(lawyer1)}));
        QCOMPARE(count("DOCUMENT_CONSIDER_ROUTE"), 3);
        QCOMPARE(route("DOCUMENT_AGREE_ROUTE", "AGREE_ID", l.elements[2].liveId),
                 QStringList({QStringLiteral("1.1:%1").arg(lawyer1)}));

        // Members: every visible holder of every post.
        QCOMPARE(users("select USER_ID from DOCUMENT_SIGNATURE_MEMBERS where SIGNATURE_ID=?",
                       l.elements[3].liveId),
                 QList<int>({dir1, dir2, lawyer1}));
        QCOMPARE(count("DOCUMENT_SIGNATURE_MEMBERS"), 3);
        QCOMPARE(Db::scalar("select USER_ID from REGISTRATION where ID=?", {l.elements[4].liveId}).toInt(),
                 dir1);
        // The familiarisation gets its live row even with no members, which is why its liveId is
        // set while its ready flag is false.
        QVERIFY(l.elements[5].liveId > 0);
        QCOMPARE(count("DOCUMENT_EXAMINATION_MEMBERS"), 0);
        // Neither the execution (no worker found) nor the archive step (no live table) has a live
        // row, so both report 0.
        QCOMPARE(l.elements[6].liveId, 0);
        QCOMPARE(l.elements[7].liveId, 0);
        // Each document-bound element table holds exactly this one row, tied to both the process
        // and the document.
        for (const char *t : {"CONSIDER", "AGREE", "SIGNATURE", "REGISTRATION", "EXAMINATION"}) {
            QCOMPARE(count(t, "PROCESS_ID=? and DOCUMENT_ID=?", {l.processId, doc}), 1);
            QCOMPARE(count(t), 1);
        }
    }

    // A scheme of missions only works without a document, and starts with
    // no document to set.
    void missionsOnlyNeedNoDocument() {
        plan = addPlan("Поручения");
        const int m = addPlanElement(plan, 1, 1, "Поручение 1");
        addBlank(m, lawyer);
        // needsDocument looks only at element types; here every element is a mission.
        QVERIFY(!LaunchData::needsDocument(LaunchData::schemeElements(plan)));

        const LaunchData::Launch l = LaunchData::prepare(plan, "Поручения", doc, creator);
        // The document passed to prepare is ignored, and the process is stored with DOCUMENT_ID
        // -1.
        QCOMPARE(Db::scalar("select DOCUMENT_ID from PROCESS_LIST where ID=?", {l.processId}).toInt(), -1);
        QCOMPARE(LaunchData::start(l.processId, l.elements), LaunchData::StartOutcome::Started);

        const Rows missions =
            Db::select("select STATUS, WORKER_ID from MISSION where ID=?", {l.elements[0].liveId});
        const Row mission = missions.first();
        // Starting a mission-first scheme moves the mission from STATUS 0 to 2. The document keeps
        // STATUS 0, and the process stays unfinished.
        QCOMPARE(mission.toInt("STATUS"), 2);
        QCOMPARE(mission.toInt("WORKER_ID"), lawyer1);
        QCOMPARE(Db::scalar("select STATUS from DOCUMENT where ID=?", {doc}).toInt(), 0);
        QVERIFY(Db::select("select FINISH_DATETIME from PROCESS_LIST where ID=?", {l.processId})
                    .first()
                    .isNull("FINISH_DATETIME"));
    }

    // An execution belongs to the document; a scheme that needs a document
    // and has none writes nothing.
    void executionCarriesTheDocument() {
        plan = addPlan("Исполнение");
        addBlank(addPlanElement(plan, 1, 7, "Исполнение документа 1"), lawyer);
        // An execution element alone is enough to require a document.
        QVERIFY(LaunchData::needsDocument(LaunchData::schemeElements(plan)));

        const QMap<QString, int> before = snapshot();
        // With document -1 on a scheme that needs one, prepare returns processId 0, and the
        // snapshot comparison proves it wrote nothing.
        QCOMPARE(LaunchData::prepare(plan, "Без документа", -1, creator).processId, 0);
        QCOMPARE(snapshot(), before);

        const LaunchData::Launch l = LaunchData::prepare(plan, "Исполнение", doc, creator);
        // The execution's mission is tied to the document, unlike a plain mission.
        QCOMPARE(Db::scalar("select DOCUMENT_ID from MISSION where ID=?", {l.elements[0].liveId}).toInt(),
                 doc);
    }

    // A blank without a worker post makes no mission, even though users
    // without a post exist; nor does a template cell of post 0 find them.
    void noPostFindsNobody() {
        plan = addPlan("Без должности");
        // Worker post 0: no mission is written and the element is reported not ready.
        addBlank(addPlanElement(plan, 1, 1, "Поручение 1"), 0);
        const int c = addPlanElement(plan, 2, 2, "Рассмотрение документа 1");
        // A cell of post 0 resolves to user 0 rather than to the user who holds no post.
        addRouteCell(c, 1, 1, 0);

        const LaunchData::Launch l = LaunchData::prepare(plan, "Без должности", doc, creator);

        QVERIFY(!l.elements[0].ready);
        QCOMPARE(count("MISSION"), 0);
        QCOMPARE(route("DOCUMENT_CONSIDER_ROUTE", "CONSIDER_ID", l.elements[1].liveId),
                 QStringList({"1.1:0"}));
    }

    // The start writes the list in its order with the titles it holds (a
    // renamed element keeps the scheme's title) and starts the first element.
    void startWritesTheListAndRunsTheFirst() {
        plan = addPlan("Согласование");
        const int a = addPlanElement(plan, 1, 3, "Согласование документа 1");
        addRouteCell(a, 1, 1, director);
        addRouteCell(a, 2, 1, lawyer);
        addPlanElement(plan, 2, 8, "Отправка документа в архив");
        LaunchData::Launch l = LaunchData::prepare(plan, "Согласование", doc, creator);
        // The rename lives only in the in-memory element list, and start is expected to write this
        // title.
        l.elements[0].title = "Согласование с директором";

        QCOMPARE(LaunchData::start(l.processId, l.elements), LaunchData::StartOutcome::Started);

        const Rows rows =
            Db::select("select PLACE_ITEM, ELEMENT_TYPE, ELEMENT_ID, TITLE, START_DATETIME,"
                       " FINISH_DATETIME from PROCESS_ELEMENT where PROCESS_ID=? order by PLACE_ITEM",
                       {l.processId});
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toInt("ELEMENT_ID"), l.elements[0].liveId);
        QCOMPARE(rows.at(0).str("TITLE"), QStringLiteral("Согласование с директором"));
        // Only the first element is started; it has a start time and no finish time.
        QVERIFY(!rows.at(0).isNull("START_DATETIME") && rows.at(0).isNull("FINISH_DATETIME"));
        QCOMPARE(rows.at(1).toInt("ELEMENT_TYPE"), 8);
        // The archive element is listed with no live row and is not started.
        QVERIFY(rows.at(1).isNull("ELEMENT_ID"));
        QVERIFY(rows.at(1).isNull("START_DATETIME"));
        // The scheme's own element keeps its title; the rename affects only this process.
        QCOMPARE(Db::scalar("select TITLE from PLAN_ELEMENT where ID=?", {a}).toString(),
                 QStringLiteral("Согласование документа 1"));
        // An agreement-first start moves the document from STATUS 0 to 2 (a consideration-first
        // start gives 1 in wizardEditsParticipants).
        QCOMPARE(Db::scalar("select STATUS from DOCUMENT where ID=?", {doc}).toInt(), 2);
        // Starting the agreement gives a vote of 0 only to the first step's cell; the step 2 cell
        // still has no vote.
        QCOMPARE(route("DOCUMENT_AGREE_ROUTE", "AGREE_ID", l.elements[0].liveId),
                 QStringList({QStringLiteral("1.1:%1/0").arg(dir1), QStringLiteral("2.1:%1").arg(lawyer1)}));
    }

    // An element that is not ready, or one without its row, stops the start
    // before anything is written.
    void startRefusesUnreadyElements() {
        addFullScheme();
        LaunchData::Launch l = LaunchData::prepare(plan, "Письма", doc, creator);
        const QMap<QString, int> before = snapshot();
        // Places 6 and 7 are not ready, so the start is refused.
        QCOMPARE(LaunchData::start(l.processId, l.elements), LaunchData::StartOutcome::NotReady);

        l.elements[5].ready = true; // marked ready, and still no live row for the execution
        l.elements[6].ready = true;
        // With every flag set, the execution still has liveId 0, so start refuses again. The
        // snapshot and document checks show both refusals happen before any write.
        QCOMPARE(LaunchData::start(l.processId, l.elements), LaunchData::StartOutcome::NotReady);
        QCOMPARE(snapshot(), before);
        QCOMPARE(Db::scalar("select STATUS from DOCUMENT where ID=?", {doc}).toInt(), 0);
    }

    // Cancelling removes every row made for the process, including a mission
    // made for it afterwards and all per-user rows; a started one stays.
    void cancelLeavesNothing() {
        addFullScheme();
        // Another process's rows must survive.
        const LaunchData::Launch other = LaunchData::prepare(plan, "Другие письма", doc, creator);
        const QMap<QString, int> before = snapshot();
        const LaunchData::Launch l = LaunchData::prepare(plan, "Письма", doc, creator);
        // A mission added to the process after prepare, with its own workgroup row. cancel must
        // remove it too, because it selects by process and not by what prepare wrote.
        const int later =
            Db::insertReturningId("insert into MISSION (TITLE, WORKER_ID, CREATOR_ID, STATUS, PROCESS_ID,"
                                  " DOCUMENT_ID) values ('Исполнить', ?, ?, 0, ?, ?) returning ID",
                                  {lawyer1, creator, l.processId, doc});
        Db::exec("insert into MISSION_WORKGROUP (MISSION_ID, USER_ID) values (?, ?)", {later, dir2});

        Db::resetStatementCount();
        QVERIFY(LaunchData::cancel(l.processId));
        // All deletions go out as a single statement, whatever the number of rows.
        QCOMPARE(Db::statementCount(), 1); // one request, however many rows go

        QCOMPARE(snapshot(), before);
        QCOMPARE(count("MISSION", "PROCESS_ID=?", {other.processId}), 1);
        // The three route rows that remain belong to the other process.
        QCOMPARE(count("DOCUMENT_CONSIDER_ROUTE"), 3);

        // A hand-built one-element list is enough to start the other process and make it no longer
        // cancellable.
        QCOMPARE(LaunchData::start(other.processId, {{1, 8, "В архив", 0, true}}),
                 LaunchData::StartOutcome::Started);
        const QMap<QString, int> started = snapshot();
        // cancel reports false on a started process and deletes nothing from it.
        QVERIFY(!LaunchData::cancel(other.processId));
        QCOMPARE(snapshot(), started);
    }

    // A statement that fails in the middle of a launch leaves no row of it.
    void failedPrepareLeavesNothing() {
        addFullScheme();
        const QMap<QString, int> before = snapshot();
        Db::exec("create exception E_TEST_FAIL 'сбой'");
        // Every insert into the signature members fails, so prepare dies after the earlier
        // elements have already written their rows.
        Db::exec("create trigger T_TEST_FAIL for DOCUMENT_SIGNATURE_MEMBERS before insert as"
                 " begin exception E_TEST_FAIL; end");

        QVERIFY_THROWS_EXCEPTION(DbError, LaunchData::prepare(plan, "Письма", doc, creator));

        // Equal counts show that the rows written before the failure were rolled back together
        // with the rest.
        QCOMPARE(snapshot(), before);
    }

    // A start that fails while the first element starts leaves the list
    // unwritten and the document a project.
    void failedStartLeavesNothing() {
        plan = addPlan("Согласование");
        addRouteCell(addPlanElement(plan, 1, 3, "Согласование документа 1"), 1, 1, director);
        const LaunchData::Launch l = LaunchData::prepare(plan, "Согласование", doc, creator);
        const QMap<QString, int> before = snapshot();
        Db::exec("create exception E_TEST_FAIL 'сбой'");
        // The start fails when it updates DOCUMENT. The list and the first element's start must
        // then be undone with it.
        Db::exec("create trigger T_TEST_FAIL for DOCUMENT before update as begin exception E_TEST_FAIL; end");

        QVERIFY_THROWS_EXCEPTION(DbError, LaunchData::start(l.processId, l.elements));

        QCOMPARE(snapshot(), before);
        // The agreement's STATUS stays null, so its start did not survive the failure.
        QVERIFY(Db::scalar("select STATUS from AGREE where ID=?", {l.elements[0].liveId}).isNull());
    }

    // Only visible schemes with elements, all ready, whose right the user's
    // status holds; the right is read afresh.
    void launchableSchemes() {
        // Two active elements; the removed third one is not counted in the listed total.
        const int ok = addPlan("Б: готовая");
        addPlanElement(ok, 1, 8, "Отправка документа в архив");
        addPlanElement(ok, 2, 2, "Рассмотрение документа 1");
        addPlanElement(ok, 3, 2, "Удалённое", 0, 0); // removed elements do not count
        // Inserted after the first plan but listed first: the result is ordered by title, not by
        // id.
        const int first = addPlan("А: первая");
        addPlanElement(first, 1, 8, "Отправка документа в архив");
        const int unready = addPlan("В: не готова");
        addPlanElement(unready, 1, 8, "Отправка документа в архив");
        addPlanElement(unready, 2, 3, "Согласование документа 1", 0);
        const int empty = addPlan("Г: пустая");
        const int hidden = addPlan("Д: удалена", 0);
        addPlanElement(hidden, 1, 8, "Отправка документа в архив");
        const int noRight = addPlan("Е: без права");
        addPlanElement(noRight, 1, 8, "Отправка документа в архив");
        // noRight is left out, so its only missing condition is the right.
        for (int id : {ok, first, unready, empty, hidden})
            grant(status, QStringLiteral("Plan%1").arg(id));

        QStringList listed;
        for (const LaunchData::Scheme &s : LaunchData::launchableSchemes())
            listed << QStringLiteral("%1 (%2)").arg(s.title).arg(s.elements);
        // Only the complete, visible schemes with elements and a right are listed. The unready,
        // empty and hidden ones are excluded even though they are granted.
        QCOMPARE(listed, QStringList({"А: первая (1)", "Б: готовая (2)"}));

        // Granting the right after the first call makes the scheme appear at once, so the rights
        // are not cached between calls.
        grant(status, QStringLiteral("Plan%1").arg(noRight));
        QCOMPARE(LaunchData::launchableSchemes().size(), 3);
    }

    TProcessMaster *openWizard(TGenMDIForm *mw) {
        // Registers the module's side buttons on the main window; the wizard opens under the name
        // ProcessMaster1. The cast yields null if that window is missing or of another class.
        Processes::install(mw);
        mw->sideButton("ProcessMasterBtn")->click();
        return qobject_cast<TProcessMaster *>(mw->findChildWindow("ProcessMaster1"));
    }
    // The first scheme launched on the fixture's document, up to step 4.
    TProcessMaster *wizardAtStep4(TGenMDIForm *mw) {
        TProcessMaster *w = openWizard(mw);
        if (!w)
            return nullptr;
        w->ToStep2Btn->click();
        w->ToStep3Btn->click();
        // Queues a reply for the wizard's window carrying the document id, and activated() makes
        // the wizard read it. Clicking to step 4 then prepares the launch.
        mw->setReply(w->windowNumber(), 28, QString::number(doc));
        w->activated();
        w->ToStep4Btn->click();
        return w;
    }
    // Collects the text of column c row by row, so the result follows the grid's display order.
    static QStringList column(const QTableWidget *grid, int c) {
        QStringList texts;
        for (int r = 0; r < grid->rowCount(); ++r)
            texts << grid->item(r, c)->text();
        return texts;
    }

    // The wizard from the button to the start: the scheme, its elements, the
    // title, the document picked, a renamed element, and the process running.
    void wizardLaunches() {
        plan = addPlan("Согласование");
        const int a = addPlanElement(plan, 1, 3, "Согласование документа 1");
        addRouteCell(a, 1, 1, director);
        addPlanElement(plan, 2, 8, "Отправка документа в архив");
        grant(status, QStringLiteral("Plan%1").arg(plan));
        auto mw = mainWindow();
        Msg::Recorder rec;
        TProcessMaster *w = openWizard(mw.get());
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Запуск процесса"));
        QCOMPARE(column(w->Grid, 1), QStringList({"Согласование"}));
        // Step 1 lists the launchable schemes and reports how many there are.
        QCOMPARE(w->StatusBar->text(), QStringLiteral("Всего доступных схем:  <b>1</b>"));

        w->ToStep2Btn->click();
        QCOMPARE(w->step(), 2);
        QCOMPARE(w->StatusBar->text(), QStringLiteral("<b>Согласование</b>"));
        w->DownToStep1Btn->click();
        QCOMPARE(w->step(), 1);
        QCOMPARE(w->StatusBar->text(), QStringLiteral("Всего доступных схем:  <b>1</b>"));
        w->ToStep2Btn->click();
        // Step 2 shows the chosen scheme's elements in place order.
        QCOMPARE(column(w->PlanElementGrid, 2),
                 QStringList({"Согласование документа 1", "Отправка документа в архив"}));
        w->ToStep3Btn->click();
        QCOMPARE(w->step(), 3);
        QVERIFY(!w->SelectDocPanel->isHidden());
        // The default process title is the scheme title followed by today's date in dd.MM.yy form.
        QCOMPARE(w->ProcessTitle->text(), "Согласование от " + QDate::currentDate().toString("dd.MM.yy"));

        // Without a document the wizard stays on step 3 and prepares nothing.
        w->ToStep4Btn->click(); // no document yet
        QCOMPARE(w->step(), 3);
        QCOMPARE(count("PROCESS_LIST"), 0);
        // Three replies for the wizard's window, of which only the document id and the name are
        // checked afterwards.
        mw->setReply(w->windowNumber(), 28, QString::number(doc));
        mw->setReply(w->windowNumber(), 29, "0");
        mw->setReply(w->windowNumber(), 30, "Письмо");
        w->activated();
        QCOMPARE(w->ProcessDocument->text(), QStringLiteral("Письмо"));
        // An empty title blocks step 4 with a single message.
        w->ProcessTitle->clear();
        w->ToStep4Btn->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].text, QStringLiteral("Не определено наименование процесса."));
        w->ProcessTitle->setText("Согласование письма");
        w->ToStep4Btn->click();
        QCOMPARE(w->step(), 4);
        // Reaching step 4 has prepared the launch; both elements resolve to holders and show as
        // ready.
        QCOMPARE(column(w->ProcessElementGrid, 3), QStringList({"Готов", "Готов"}));

        w->ProcessElementGrid->selectRow(0);
        // Renaming opens ProcessNameForm prefilled with the element's current title.
        w->RenameBtn->click();
        auto *name = qobject_cast<TProcessNameForm *>(mw->findChildWindow("ProcessNameForm1"));
        QVERIFY(name);
        QCOMPARE(name->Value->text(), QStringLiteral("Согласование документа 1"));
        name->Value->setText("Согласование с директором");
        name->OKBtn->click();
        // The name form must be deleted and the wizard reactivated before its grid shows the new
        // title.
        flush();
        w->activated();
        QCOMPARE(column(w->ProcessElementGrid, 2),
                 QStringList({"Согласование с директором", "Отправка документа в архив"}));

        // Finishing starts the launch and closes the wizard, which flush() confirms by destroying
        // it.
        w->FinishBtn->click();
        flush();
        QVERIFY(!mw->findChildWindow("ProcessMaster1"));
        const int p = Db::scalar("select ID from PROCESS_LIST").toInt();
        QCOMPARE(Db::scalar("select TITLE from PROCESS_LIST where ID=?", {p}).toString(),
                 QStringLiteral("Согласование письма"));
        QCOMPARE(Db::scalar("select TITLE from PROCESS_ELEMENT where PROCESS_ID=? and PLACE_ITEM=1", {p})
                     .toString(),
                 QStringLiteral("Согласование с директором"));
        QCOMPARE(Db::scalar("select STATUS from DOCUMENT where ID=?", {doc}).toInt(), 2);
        mw.reset();
    }

    // A scheme of missions only asks for no document and runs without one.
    void wizardMissionsOnly() {
        plan = addPlan("Поручения");
        addBlank(addPlanElement(plan, 1, 1, "Поручение 1"), lawyer);
        grant(status, QStringLiteral("Plan%1").arg(plan));
        auto mw = mainWindow();
        TProcessMaster *w = openWizard(mw.get());
        QVERIFY(w);
        w->ToStep2Btn->click();
        w->ToStep3Btn->click();
        // A missions-only scheme hides the document panel and reaches step 4 without a document.
        QVERIFY(w->SelectDocPanel->isHidden());
        w->ToStep4Btn->click();
        QCOMPARE(w->step(), 4);
        w->FinishBtn->click();
        flush();
        // The process is stored without a document and its mission starts, while the fixture
        // document keeps STATUS 0.
        QCOMPARE(Db::scalar("select DOCUMENT_ID from PROCESS_LIST").toInt(), -1);
        QCOMPARE(Db::scalar("select STATUS from MISSION").toInt(), 2);
        QCOMPARE(Db::scalar("select STATUS from DOCUMENT where ID=?", {doc}).toInt(), 0);
        mw.reset();
    }

    // The wizard's document comes from the project chooser: a launch without
    // one opens it, and the project chosen there is the one launched on.
    void wizardPicksDocument() {
        plan = addPlan("Согласование");
        const int a = addPlanElement(plan, 1, 3, "Согласование документа 1");
        addRouteCell(a, 1, 1, director);
        grant(status, QStringLiteral("Plan%1").arg(plan));
        // The document is attached to a card and the status is granted that card's right, which is
        // what lets the chooser list it.
        const int card =
            Db::insertReturningId("insert into DOCUMENT_CARD (NAME) values ('Письма') returning ID");
        Db::exec("update DOCUMENT set DOCUMENT_CARD_ID=? where ID=?", {card, doc});
        grant(status, QStringLiteral("DocCard%1").arg(card));
        auto mw = mainWindow();
        Msg::Recorder rec;
        TProcessMaster *w = openWizard(mw.get());
        QVERIFY(w);
        w->ToStep2Btn->click();
        w->ToStep3Btn->click();
        // Asking for step 4 with no document opens the project chooser, and the wizard stays on
        // step 3.
        w->ToStep4Btn->click();
        QCOMPARE(w->step(), 3);
        auto *picker = qobject_cast<TSelectDocumentForm *>(mw->findChildWindow("SelectDocumentForm1"));
        QVERIFY(picker);
        QCOMPARE(picker->windowTitle(), QStringLiteral("Запуск процесса: Выбор документа"));
        QCOMPARE(picker->Grid->rowCount(), 1);
        QCOMPARE(picker->Grid->item(0, TSelectDocumentForm::NameColumn)->text(), QStringLiteral("Письмо"));
        picker->Grid->selectRow(0);
        picker->OkBtn->click();
        // OK closes the chooser, and after activated() the wizard holds the chosen document's name
        // and id.
        flush();
        QVERIFY(!mw->findChildWindow("SelectDocumentForm1"));
        w->activated();
        QCOMPARE(w->ProcessDocument->text(), QStringLiteral("Письмо"));
        QCOMPARE(w->documentId(), doc);
        w->ToStep4Btn->click();
        QCOMPARE(w->step(), 4);
        // The launch prepared at step 4 uses the document picked in the chooser.
        QCOMPARE(Db::scalar("select DOCUMENT_ID from PROCESS_LIST").toInt(), doc);
        mw.reset();
    }

    // "Просмотр" on step 4 opens each element's people in its live editor,
    // titled for the launch; saving answers the wizard, which marks the row
    // ready, and the launch runs with the people chosen there.
    void wizardEditsParticipants() {
        plan = addPlan("Просмотр");
        const int c = addPlanElement(plan, 1, 2, "Рассмотрение документа 1");
        addRouteCell(c, 1, 1, vacant);
        const int a = addPlanElement(plan, 2, 3, "Согласование документа 1");
        addRouteCell(a, 1, 1, director);
        const int s = addPlanElement(plan, 3, 4, "Подписание документа 1");
        addMember(s, director);
        const int e = addPlanElement(plan, 4, 6, "Ознакомление с документом 1");
        addMember(e, vacant);
        const int r = addPlanElement(plan, 5, 5, "Регистрация документа");
        Db::exec("insert into DOCUMENT_PLAN_REGISTRATION (ELEMENT_ID, POST_ID) values (?, ?)", {r, director});
        grant(status, QStringLiteral("Plan%1").arg(plan));
        const QString dirName = "Главный Глеб Глебович", dir2Name = "Заместитель Захар Захарович",
                      lawName = "Правов Павел Павлович";

        auto mw = mainWindow();
        Msg::Recorder rec;
        TProcessMaster *w = wizardAtStep4(mw.get());
        QVERIFY(w);
        QCOMPARE(w->step(), 4);
        // Only the familiarisation is not ready: it resolves no member, while the consideration
        // route with a vacant cell is still ready.
        QCOMPARE(column(w->ProcessElementGrid, 3),
                 QStringList({"Готов", "Готов", "Готов", "Не готов", "Готов"}));

        // row is the 1-based grid row, family is the editor window's name without its number,
        // heading is the expected caption, and edit changes people and presses OK.
        struct Case {
            int row;
            QString family;
            QString heading;
            std::function<void(TChildForm *)> edit;
        };
        const QList<Case> cases = {
            {1, "ProcessDocumentWayEditorForm", "Просмотр рассмотрения документа",
             [&](TChildForm *f) {
                 auto *ed = qobject_cast<TDocumentWayEditorForm *>(f);
                 QCOMPARE(ed->TitleLabel->text(), QStringLiteral("Участники прохождения документа:"));
                 // The template cell held the vacant post; the consideration gets a director and a
                 // lawyer instead.
                 ed->fillCell(1, 1, {dirName});
                 ed->fillCell(2, 1, {lawName});
                 ed->OKBtn->click();
             }},
            {2, "ProcessDocumentWayEditorForm", "Просмотр согласования документа",
             [&](TChildForm *f) {
                 auto *ed = qobject_cast<TDocumentWayEditorForm *>(f);
                 ed->fillCell(1, 1, {lawName});
                 ed->OKBtn->click();
             }},
            {3, "ProcessMemberForm", "Просмотр подписания документа",
             [&](TChildForm *f) {
                 auto *ed = qobject_cast<TMemberForm *>(f);
                 // The editor opens with the two visible directors and not the hidden one.
                 QCOMPARE(ed->names(), QStringList({dirName, dir2Name}));
                 ed->setMembers({dir2Name, lawName}, {});
                 ed->OKBtn->click();
             }},
            {4, "ProcessMemberForm", "Просмотр ознакомления с документом",
             [&](TChildForm *f) {
                 auto *ed = qobject_cast<TMemberForm *>(f);
                 // The familiarisation starts with no members because its only post is vacant.
                 QVERIFY(ed->names().isEmpty());
                 ed->setMembers({dirName}, {});
                 ed->OKBtn->click();
             }},
            {5, "ProcessRegistratorNameForm", "Регистратор документа",
             [&](TChildForm *f) {
                 auto *ed = qobject_cast<TRegistratorNameForm *>(f);
                 // The registrator defaults to the first visible director.
                 QCOMPARE(ed->registratorId(), dir1);
                 ed->setRegistrator(lawyer1, lawName);
                 ed->OKBtn->click();
             }},
        };
        for (const Case &k : cases) {
            // The title is read before the editor opens, since the editor's window title and
            // status bar must repeat it.
            const QString title = w->ProcessElementGrid->item(k.row - 1, 2)->text();
            w->ProcessElementGrid->selectRow(k.row - 1);
            w->SeeBtn->click();
            auto *f = qobject_cast<TChildForm *>(mw->findChildWindow(k.family + "1"));
            QVERIFY2(f, qPrintable(k.family));
            QCOMPARE(f->windowTitle(), "Запуск процесса: " + title);
            QCOMPARE(child<QLabel>(f, "CaptionBar")->text(), k.heading);
            QCOMPARE(child<QLabel>(f, "StatusBar")->text(), "<b>" + title + "</b>");
            k.edit(f);
            flush();
            // OK closes the editor, and after activated() the row is marked ready.
            QVERIFY2(!mw->findChildWindow(k.family + "1"), qPrintable(k.family));
            w->activated();
            QCOMPARE(w->ProcessElementGrid->item(k.row - 1, 3)->text(), QStringLiteral("Готов"));
        }
        // No step of editing showed a message.
        QVERIFY(rec.shown.isEmpty());

        w->FinishBtn->click();
        flush();
        QVERIFY(!mw->findChildWindow("ProcessMaster1"));
        const int p = Db::scalar("select ID from PROCESS_LIST").toInt();
        // Maps a place in the process to the live row id written into PROCESS_ELEMENT.
        auto live = [p](int place) {
            return Db::scalar("select ELEMENT_ID from PROCESS_ELEMENT where PROCESS_ID=? and PLACE_ITEM=?",
                              {p, place})
                .toInt();
        };
        // The people chosen in the editor replace the template's. The consideration started first,
        // so both cells of its step 1 carry vote 0.
        QCOMPARE(
            route("DOCUMENT_CONSIDER_ROUTE", "CONSIDER_ID", live(1)),
            QStringList({QStringLiteral("1.1:%1/0").arg(dir1), QStringLiteral("1.2:%1/0").arg(lawyer1)}));
        QCOMPARE(route("DOCUMENT_AGREE_ROUTE", "AGREE_ID", live(2)),
                 QStringList({QStringLiteral("1.1:%1/0").arg(lawyer1)}));
        QList<int> signers = {dir2, lawyer1};
        std::sort(signers.begin(), signers.end());
        QCOMPARE(users("select USER_ID from DOCUMENT_SIGNATURE_MEMBERS where SIGNATURE_ID=? and ACTUAL=1",
                       live(3)),
                 signers);
        QCOMPARE(users("select USER_ID from DOCUMENT_EXAMINATION_MEMBERS where EXAMINATION_ID=? and ACTUAL=1",
                       live(4)),
                 QList<int>({dir1}));
        QCOMPARE(Db::scalar("select USER_ID from REGISTRATION where ID=?", {live(5)}).toInt(), lawyer1);
        // A consideration-first start leaves the document at STATUS 1.
        QCOMPARE(Db::scalar("select STATUS from DOCUMENT where ID=?", {doc}).toInt(), 1);
        mw.reset();
    }

    // Elements that are not ready keep the wizard open; "Отмена" asks, and on
    // Yes nothing of the launch remains.
    void wizardCancels() {
        addFullScheme();
        grant(status, QStringLiteral("Plan%1").arg(plan));
        // Taken before the wizard opens, because step 4 prepares the launch and cancelling must
        // return to this state.
        const QMap<QString, int> before = snapshot();
        auto mw = mainWindow();
        Msg::Recorder rec;
        TProcessMaster *w = wizardAtStep4(mw.get());
        QVERIFY(w);
        QCOMPARE(column(w->ProcessElementGrid, 3),
                 QStringList({"Готов", "Готов", "Готов", "Готов", "Готов", "Не готов", "Не готов", "Готов"}));

        // With places 6 and 7 not ready, Finish refuses and lists nothing.
        w->FinishBtn->click();
        QCOMPARE(rec.shown.last().text, QStringLiteral("Не все элементы процесса готовы."));
        QCOMPARE(count("PROCESS_ELEMENT"), 0);

        // Answering No keeps the prepared process; only Yes leads to cancel.
        rec.answerNext(QMessageBox::No);
        w->CancelBtn->click();
        QCOMPARE(rec.shown.last().title, QStringLiteral("Подтверждение отмены"));
        QCOMPARE(rec.shown.last().text, QStringLiteral("Вы действительно хотите отменить запуск процесса?"));
        QCOMPARE(count("PROCESS_LIST"), 1);
        rec.answerNext(QMessageBox::Yes);
        w->CancelBtn->click();
        flush();
        QVERIFY(!mw->findChildWindow("ProcessMaster1"));
        QCOMPARE(snapshot(), before);
        mw.reset();
    }

    // "Готово / Запуск" over the network is one request however long the
    // scheme: the list written, the document checked and the first element
    // started.
    void startIsOneRequest() {
        ProxiedClient client;
        // The test is skipped when the proxied client cannot be set up; missing holds the reason.
        if (!client.missing.isEmpty())
            QSKIP(qPrintable(client.missing));
        // While u lives, statements go through the proxied connection, so its round trips can be
        // counted.
        Db::Use u(client.connection);
        const int root = rootDepartment();
        const int post = addPost("Юрист", root);
        const int holder =
            addUser("Правов Павел Павлович", "law", "x", root, addStatus("Сотрудник"), true, post);
        const int letter = Db::insertReturningId(
            "insert into DOCUMENT (NAME, CREATOR_ID, STATUS) values ('Письмо', ?, 0) returning ID", {holder});
        const int scheme = addPlan("Тридцать согласований");
        // Thirty agreements, each with one cell of the post, so prepare gives every element a live
        // row.
        for (int i = 1; i <= 30; ++i)
            addRouteCell(addPlanElement(scheme, i, 3, QStringLiteral("Согласование %1").arg(i)), 1, 1, post);
        const LaunchData::Launch l = LaunchData::prepare(scheme, "Процесс", letter, holder);
        QCOMPARE(l.elements.size(), 30);

        Db::resetStatementCount();
        const qint64 before = client.proxy->roundTrips();
        QCOMPARE(LaunchData::start(l.processId, l.elements), LaunchData::StartOutcome::Started);
        const qint64 trips = client.proxy->roundTrips() - before;
        qInfo("launch start of 30 elements: %lld statements, %lld round trips", Db::statementCount(), trips);
        // The list of thirty elements, the document check and the first start all go as a single
        // statement, in at most three round trips.
        QCOMPARE(Db::statementCount(), qint64(1));
        QVERIFY2(trips <= 3, qPrintable(QString::number(trips)));
        QCOMPARE(count("PROCESS_ELEMENT", "PROCESS_ID=?", {l.processId}), 30);
        // Only the first of the thirty elements is started, and only its agreement reaches STATUS
        // 1.
        QCOMPARE(count("PROCESS_ELEMENT", "PROCESS_ID=? and START_DATETIME is not null", {l.processId}), 1);
        QCOMPARE(count("AGREE", "PROCESS_ID=? and STATUS=1", {l.processId}), 1);
        QCOMPARE(Db::scalar("select STATUS from DOCUMENT where ID=?", {letter}).toInt(), 2);
    }

    // Preparing a launch over the network is one statement however long the
    // scheme, with every kind of element and a blank's file among them.
    void prepareIsOneRequest() {
        ProxiedClient client;
        if (!client.missing.isEmpty())
            QSKIP(qPrintable(client.missing));
        Db::Use u(client.connection);
        const int root = rootDepartment();
        const int post = addPost("Юрист", root);
        const int holder =
            addUser("Правов Павел Павлович", "law", "x", root, addStatus("Сотрудник"), true, post);
        const int letter = Db::insertReturningId(
            "insert into DOCUMENT (NAME, CREATOR_ID, STATUS) values ('Письмо', ?, 0) returning ID", {holder});
        const int scheme = addPlan("Тридцать элементов");
        for (int i = 1; i <= 30; ++i) {
            // Types cycle 1 to 7 for places 1 to 29 and place 30 is the archive. For example,
            // place 8 gives (8-1)%7+1 = 1, a mission again.
            const int type = i == 30 ? 8 : (i - 1) % 7 + 1;
            const int e = addPlanElement(scheme, i, type, QStringLiteral("Элемент %1").arg(i));
            if (type == 2 || type == 3)
                addRouteCell(e, 1, 1, post);
            else if (type == 4 || type == 6)
                addMember(e, post);
            else if (type == 5)
                Db::exec("insert into DOCUMENT_PLAN_REGISTRATION (ELEMENT_ID, POST_ID) values (?, ?)",
                         {e, post});
            else if (type == 1 || type == 7) {
                // Each mission or execution blank carries a 100000-byte file, so the single
                // prepare statement also has to move large data.
                Db::exec(
                    "insert into MISSION_BLANK (ELEMENT_ID, TITLE, WORKER_POST_ID) values (?, 'Ответ', ?)",
                    {e, post});
                Db::exec("insert into MISSION_BLANK_ATTACHMENT (ELEMENT_ID, ATTACHMENT, FILENAME, ACTUAL)"
                         " values (?, ?, 'бланк.txt', 1)",
                         {e, QByteArray(100000, 'x')});
            }
        }

        Db::resetStatementCount();
        const qint64 before = client.proxy->roundTrips();
        const LaunchData::Launch l = LaunchData::prepare(scheme, "Процесс", letter, holder);
        const qint64 trips = client.proxy->roundTrips() - before;
        qInfo("launch prepare of 30 elements: %lld statements, %lld round trips", Db::statementCount(),
              trips);
        QCOMPARE(Db::statementCount(), qint64(1));
        QVERIFY2(trips <= 6, qPrintable(QString::number(trips)));
        QCOMPARE(l.elements.size(), 30);
        // Every element resolves and is ready, and the only element without a live row is the
        // archive.
        QVERIFY(std::all_of(l.elements.cbegin(), l.elements.cend(), [](const LaunchData::Element &e) {
            return e.ready && (e.type == 8) == (e.liveId == 0);
        }));
        // Missions and executions fall at places 1, 7, 8, 14, 15, 21, 22, 28 and 29, which gives
        // nine copied files of 100000 bytes each.
        QCOMPARE(count("MISSION_ATTACHMENT a join MISSION m on m.ID=a.MISSION_ID",
                       "m.PROCESS_ID=? and octet_length(a.ATTACHMENT)=100000", {l.processId}),
                 9);
    }

    // "Готово / Запуск" reads the document again: one deleted, registered or
    // archived at another workplace since it was picked, or launched there
    // meanwhile (also by a scheme that starts with a mission and leaves the
    // document's state alone), is refused; nothing of this launch starts and
    // the document stays as the other workplace left it.
    void launchReadsTheDocumentAgain_data() {
        // meanwhile is either SQL run against the document or a marker naming the other scheme to
        // launch, and running tells which of the two it is.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("running");
        QTest::newRow("deleted") << "update DOCUMENT set STATUS=-1 where ID=?" << false;
        QTest::newRow("registered") << "update DOCUMENT set REGISTER_DATETIME=current_timestamp where ID=?"
                                    << false;
        QTest::newRow("archived") << "update DOCUMENT set STATUS=7 where ID=?" << false;
        QTest::newRow("launched") << "agreement" << true;
        QTest::newRow("launched, mission first") << "mission" << true;
    }
    void launchReadsTheDocumentAgain() {
        QFETCH(QString, meanwhile);
        QFETCH(bool, running);
        plan = addPlan("Согласование");
        addRouteCell(addPlanElement(plan, 1, 3, "Согласование документа 1"), 1, 1, director);
        grant(status, QStringLiteral("Plan%1").arg(plan));
        auto mw = mainWindow();
        Msg::Recorder rec;
        TProcessMaster *w = wizardAtStep4(mw.get());
        QVERIFY(w);
        QCOMPARE(w->step(), 4);
        // The highest process id is the one that reaching step 4 has just prepared.
        const int mine = Db::scalar("select max(ID) from PROCESS_LIST").toInt();

        if (running) {
            const int other = addPlan("Другая схема");
            // The mission-first variant leaves the document's STATUS alone, so the refusal must
            // come from finding a running process and not from the status alone.
            if (meanwhile == "mission")
                addBlank(addPlanElement(other, 1, 1, "Поручение 1"), lawyer);
            addRouteCell(addPlanElement(other, 2, 3, "Согласование документа 1"), 1, 1, director);
            LaunchData::Launch l = LaunchData::prepare(other, "Другой запуск", doc, creator);
            QCOMPARE(LaunchData::start(l.processId, l.elements), LaunchData::StartOutcome::Started);
        } else {
            // The change is made directly in the database, outside the wizard, after the document
            // was picked.
            Db::exec(meanwhile, {doc});
        }
        // The status read here is the state the other workplace left, and the refused launch must
        // not alter it.
        const QString before = Db::select("select STATUS, REGISTER_DATETIME from DOCUMENT where ID=?", {doc})
                                   .first()
                                   .str("STATUS");

        w->FinishBtn->click();
        flush();
        // A refused start keeps the wizard open and shows exactly one error.
        QVERIFY(mw->findChildWindow("ProcessMaster1"));
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown.last().title, QStringLiteral("Ошибка"));
        QCOMPARE(rec.shown.last().text,
                 running ? QStringLiteral("По документу уже запущен процесс на другом рабочем месте. "
                                          "Процесс не запущен.")
                         : QStringLiteral("Документ больше не является проектом: он был удалён, "
                                          "зарегистрирован или отправлен в архив на другом рабочем месте. "
                                          "Процесс не запущен."));
        // Nothing of this launch is listed or started.
        QCOMPARE(count("PROCESS_ELEMENT", "PROCESS_ID=?", {mine}), 0);
        QCOMPARE(count("AGREE", "PROCESS_ID=? and STATUS=1", {mine}), 0);
        QCOMPARE(Db::scalar("select STATUS from DOCUMENT where ID=?", {doc}).toString(), before);
        // Counts unfinished processes on the document that have a written list: the other
        // workplace's single process when one ran, otherwise none.
        QCOMPARE(count("PROCESS_LIST",
                       "DOCUMENT_ID=? and FINISH_DATETIME is null and ID in"
                       " (select PROCESS_ID from PROCESS_ELEMENT)",
                       {doc}),
                 running ? 1 : 0);
        mw.reset();
    }
};

// Two workplaces launch on one project at the same moment, on the private
// server of the test run: the second waits for the first and is refused.
class TstLaunchTwoClients : public TwoClientTest {
    Q_OBJECT

private slots:
    // The first launch is held open until the second has tried; whether the
    // first commits or rolls back, exactly one process runs on the document.
    void oneLaunchPerProject_data() { commitOrRollBack(); }
    void oneLaunchPerProject() {
        QFETCH(bool, commit);
        // The clock-based suffix, cut to at most eight digits, gives this run's names a distinct
        // value.
        const QString run = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
        const int root = rootDepartment();
        const int st = addStatus("Сотрудник " + run);
        const int post = addPost("Директор " + run, root);
        // The author holds no post; the one other user is the director, to whom the agreement cell
        // resolves.
        const int author = addUser("Автор " + run, "a" + run, "x", root, st, true);
        addUser("Директор " + run, "d" + run, "x", root, st, true, post);
        loginAs(author);
        const int doc = Db::insertReturningId(
            "insert into DOCUMENT (NAME, CREATOR_ID, STATUS) values ('Письмо', ?, 0) returning ID", {author});
        const int plan =
            Db::insertReturningId("insert into PLAN_LIST (TITLE) values (?) returning ID", {"Схема " + run});
        const int element = Db::insertReturningId(
            "insert into PLAN_ELEMENT (PLAN_ID, PLACE_ITEM, ELEMENT_TYPE, TITLE, READY) values (?, 1, 3,"
            " 'Согласование', 1) returning ID",
            {plan});
        Db::exec(
            "insert into DOCUMENT_PLAN_ROUTE (ELEMENT_ID, STEP_ITEM, SECTION_ITEM, POST_ID) values (?, 1,"
            " 1, ?)",
            {element, post});
        // Both launches prepare on the same project without conflict; only the start decides which
        // one runs.
        const LaunchData::Launch a = LaunchData::prepare(plan, "Первый", doc, author);
        const LaunchData::Launch b = LaunchData::prepare(plan, "Второй", doc, author);

        // The transaction stays open over the first start, so its writes are uncommitted while the
        // second client tries.
        auto first = std::make_unique<Transaction>();
        QCOMPARE(LaunchData::start(a.processId, a.elements), LaunchData::StartOutcome::Started);
        // The second start runs on the other client while the first transaction is held, and
        // waited reports that it blocked. The held transaction then commits or rolls back
        // according to commit.
        const auto [waited, second] = whileHeld<LaunchData::StartOutcome>(
            *clients.other, first, commit, [&] { return LaunchData::start(b.processId, b.elements); });
        QVERIFY(waited);
        // After a commit the second start sees a running process and is refused; after a rollback
        // it proceeds.
        QCOMPARE(second,
                 commit ? LaunchData::StartOutcome::AlreadyRunning : LaunchData::StartOutcome::Started);
        // Exactly one of the two processes has a written element list.
        QCOMPARE(
            Db::scalar("select count(distinct PROCESS_ID) from PROCESS_ELEMENT where PROCESS_ID in (?, ?)",
                       {a.processId, b.processId})
                .toInt(),
            1);
        // Exactly one agreement on the document was started, whichever launch won.
        QCOMPARE(Db::scalar("select count(*) from AGREE where DOCUMENT_ID=? and STATUS=1", {doc}).toInt(), 1);
    }
};

ORVELIN_TEST_MAINS(TstLaunch, TstLaunchTwoClients)
#include "tst_launch.moc"
