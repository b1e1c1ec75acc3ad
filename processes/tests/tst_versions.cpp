// A document's next version and its restarted process ("Вернуть в работу",
// "Новая версия" with "Запустить"), registration through the number dialog,
// the live editing of the running element, and the editor's process tab.
#include "tests/support/ProbeForm.h"
#include "tests/support/TestSupport.h"

#include "cards/TAttachmentSample.h"
#include "cards/TDocNumberForm.h"
#include "core/Db.h"
#include "core/HtmlGrid.h"
#include "core/TGenMDIForm.h"
#include "documents/DocumentListData.h"
#include "documents/DocumentsModule.h"
#include "documents/TDocumentEdit.h"
#include "missions/TMissionEditForm.h"
#include "processes/Advance.h"
#include "processes/ProcessTab.h"
#include "processes/ProcessesModule.h"
#include "processes/StageActions.h"
#include "processes/TDocumentWayEditorForm.h"
#include "processes/TMemberForm.h"
#include "processes/TRegistratorNameForm.h"
#include "processes/VersionActions.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <future>
#include <thread>

using namespace TestSupport;
using VersionActions::Kind;

// Qt Test case whose slots each get a fresh database through Env, created in init and dropped in
// cleanup. Fixtures are inserted with plain SQL, and then Processes::advanceProcess starts the
// first element. VersionActions, StageActions and the editor windows therefore run against real
// rows, and the assertions read those rows back.
class TstVersions : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Id of the user who creates every fixture document and process. init logs in as this user,
    // and restart requests are made in this user's name.
    int author = 0;
    // Maps the letters used in route and member layouts to user ids. init refills it on every run.
    // people() reverses it with key(), which works because each letter gets its own user.
    QHash<QChar, int> users; // 'A'..'F'
    // The DOCUMENT_CARD that every fixture document points at. Its name is the prefix of the
    // number dialog's title.
    int card = 0;

    // Ids of the rows a fixture made. A field stays 0 when the fixture does not create that row:
    // runningType fills only id and process, and a project built from an id alone has process 0.
    struct Doc {
        int id = 0;
        int process = 0;
        int filesField = 0;
        int agree = 0, sign = 0, reg = 0, mission = 0;
    };

    // Delivers pending deleteLater events. Windows that closed are then destroyed and their
    // QPointers become null before the assertions, or before the next Env replaces the database.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Prepends "select count(*) from ", so callers pass the table and its condition, e.g.
    // count("PROCESS_LIST where DOCUMENT_ID=?", {id}).
    static int count(const QString &sql, const QVariantList &params = {}) {
        return Db::scalar(QStringLiteral("select count(*) from ") + sql, params).toInt();
    }
    // The full user name for a letter. The process tab and the member forms show this same text,
    // so tests match grid rows and form contents by it.
    QString name(QChar c) const { return QStringLiteral("Участник %1 Иванович").arg(c); }

    // Makes a version 1 document in status 0 with two fields: a text field at place 1 and a file
    // field at place 2 that holds one actual attachment of file version 1. FILES_EDIT is 0, which
    // newVersionButton uses to show that a new version enables file editing anyway. prefixEdit
    // goes into PREFIX_EDIT.
    int addDocument(bool prefixEdit = false) {
        const int doc = Db::insertReturningId(
            "insert into DOCUMENT (DOCUMENT_CARD_ID, NAME, CREATOR_ID, STATUS, USE_PREFIX, PREFIX_EDIT,"
            " FILES_EDIT, DOCUMENT_VERSION) values (?, 'Письмо', ?, 0, 0, ?, 0, 1) returning ID",
            {card, author, int(prefixEdit)});
        // The value "Первый" is what failedRestartWritesNothing expects to find again after a
        // restart that threw.
        Db::exec(
            "insert into DOCUMENT_OBJECT (DOCUMENT_ID, PLACE_ITEM, OBJECT_TYPE, OBJECT_CAPTION, OBJECT_WIDTH,"
            " TEXT_VALUE) values (?, 1, 1, 'Заголовок', 80, 'Первый')",
            {doc});
        // The file field's own id is needed because attachments hang off the document object, not
        // off the document.
        const int files = Db::insertReturningId(
            "insert into DOCUMENT_OBJECT (DOCUMENT_ID, PLACE_ITEM, OBJECT_TYPE, OBJECT_CAPTION, OBJECT_WIDTH)"
            " values (?, 2, 4, 'Файлы : ', 80) returning ID",
            {doc});
        // The only attachment of file version 1. Later tests count FILE_VERSION=1 rows to see that
        // it stays actual after a version 2 file is stored.
        Db::exec("insert into DOCUMENT_ATTACHMENT (DOCUMENT_OBJECT_ID, FILENAME, FILE_VERSION, ACTUAL)"
                 " values (?, 'v1.txt', 1, 1)",
                 {files});
        return doc;
    }
    // PLAN_ID is always 77 here. returnToWorkRestarts checks that a restart copies it unchanged
    // into the new process.
    int addProcess(int doc, int version = 1) {
        return Db::insertReturningId(
            "insert into PROCESS_LIST (TITLE, DOCUMENT_ID, CREATOR_ID, PROCESS_VERSION,"
            " PLAN_ID) values ('Процесс', ?, ?, ?, 77) returning ID",
            {doc, author, version});
    }
    // The table name is formatted into the SQL text, so only the literal stage table names in this
    // file are passed. The row ties the stage to both the document and the process.
    int addStage(const char *table, int doc, int process) {
        return Db::insertReturningId(
            QStringLiteral("insert into %1 (DOCUMENT_ID, PROCESS_ID) values (?, ?) returning ID").arg(table),
            {doc, process});
    }
    // "1.1:A 2.1:B": step.section and the users of the cell.
    void addRoute(const char *table, const char *key, int row, const QString &layout) {
        // A cell is "step.section:letters", and cells are separated by spaces, with empty pieces
        // skipped. For "1.1:AB 1.2:C" this writes three rows: A and B at step 1, section 1, and C
        // at step 1, section 2.
        for (const QString &cell : layout.split(' ', Qt::SkipEmptyParts)) {
            const QStringList parts = cell.split(':');
            const QStringList place = parts[0].split('.');
            // One route row per letter. QHash::operator[] yields 0 for a letter missing from
            // users, so layouts use only A to F.
            for (const QChar u : parts[1])
                Db::exec(QStringLiteral(
                             "insert into %1 (%2, STEP_ITEM, SECTION_ITEM, USER_ID) values (?, ?, ?, ?)")
                             .arg(table, key),
                         {row, place[0].toInt(), place[1].toInt(), users[u]});
        }
    }
    // One member row per letter, for stages whose participants form a plain list (signing,
    // familiarisation), so there is no step or section.
    void addMembers(const char *table, const char *key, int row, const QString &people) {
        for (const QChar u : people)
            Db::exec(QStringLiteral("insert into %1 (%2, USER_ID) values (?, ?)").arg(table, key),
                     {row, users[u]});
    }
    // The mission is worked by F in status 0. Its workgroup has one actual member (A) and one
    // non-actual member (B), and it has one actual and one non-actual attachment. The restart
    // tests check that only the actual member and file reach the copy.
    int addMission(int doc, int process) {
        const int m = Db::insertReturningId(
            "insert into MISSION (TITLE, DESCRIPTION, WORKER_ID, CREATOR_ID, STATUS, PROCESS_ID, DOCUMENT_ID)"
            " values ('Исполнить', 'Подробно', ?, ?, 0, ?, ?) returning ID",
            {users['F'], author, process, doc});
        Db::exec("insert into MISSION_WORKGROUP (MISSION_ID, USER_ID, ACTUAL) values (?, ?, 1)",
                 {m, users['A']});
        Db::exec("insert into MISSION_WORKGROUP (MISSION_ID, USER_ID, ACTUAL) values (?, ?, 0)",
                 {m, users['B']});
        Db::exec("insert into MISSION_ATTACHMENT (MISSION_ID, FILENAME, ACTUAL) values (?, 'план.txt', 1)",
                 {m});
        Db::exec("insert into MISSION_ATTACHMENT (MISSION_ID, FILENAME, ACTUAL) values (?, 'старый.txt', 0)",
                 {m});
        return m;
    }
    // row 0 stores NULL in ELEMENT_ID. The archive dispatch element uses this because it has no
    // stage row.
    void addElement(int process, int place, int type, int row, const QString &title) {
        Db::exec("insert into PROCESS_ELEMENT (PROCESS_ID, PLACE_ITEM, ELEMENT_TYPE, ELEMENT_ID, TITLE)"
                 " values (?, ?, ?, ?, ?)",
                 {process, place, type, row ? QVariant(row) : Db::nullInt(), title});
    }
    // Agreement (1.1:A, 2.1:B), signing (C, D), registration (E), a mission
    // (worker F), dispatch to the archive; the agreement running.
    Doc running(bool prefixEdit = false) {
        Doc d;
        d.id = addDocument(prefixEdit);
        // addDocument returns only the document id, so the file field is found again by its place,
        // 2.
        d.filesField =
            Db::scalar("select ID from DOCUMENT_OBJECT where DOCUMENT_ID=? and PLACE_ITEM=2", {d.id}).toInt();
        d.process = addProcess(d.id);
        d.agree = addStage("AGREE", d.id, d.process);
        addRoute("DOCUMENT_AGREE_ROUTE", "AGREE_ID", d.agree, "1.1:A 2.1:B");
        d.sign = addStage("SIGNATURE", d.id, d.process);
        addMembers("DOCUMENT_SIGNATURE_MEMBERS", "SIGNATURE_ID", d.sign, "CD");
        d.reg = Db::insertReturningId(
            "insert into REGISTRATION (DOCUMENT_ID, PROCESS_ID, USER_ID) values (?, ?, ?) returning ID",
            {d.id, d.process, users['E']});
        d.mission = addMission(d.id, d.process);
        // PLACE_ITEM 1 to 5 fixes the scheme's order, which elements() lists. The type numbers
        // pair with the stage tables as runningType also shows.
        addElement(d.process, 1, 3, d.agree, "Согласование");
        addElement(d.process, 2, 4, d.sign, "Подписание");
        addElement(d.process, 3, 5, d.reg, "Регистрация");
        addElement(d.process, 4, 1, d.mission, "Поручение");
        addElement(d.process, 5, 8, 0, "Архив");
        // Starts the scheme, so when the fixture returns the agreement at place 1 runs: its AGREE
        // row has status 1 and its element has a start time but no finish time.
        Processes::advanceProcess(d.process, 0, d.id);
        return d;
    }
    // A document whose only element of this type runs, followed by a familiarisation.
    Doc runningType(int type) {
        // A one-element scheme of the given type followed by a familiarisation. Tests can then
        // watch the process move on, or look at the first element alone.
        Doc d;
        d.id = addDocument();
        d.process = addProcess(d.id);
        int row = 0;
        // Types 2 and 3 use a one-cell route of A (consideration, agreement). Types 4 and 6 use a
        // member list of A (signing, familiarisation). Type 5 is a registration by E. Any other
        // value, as 1 is in these tests, builds a mission.
        switch (type) {
        case 2:
        case 3:
            row = addStage(type == 2 ? "CONSIDER" : "AGREE", d.id, d.process);
            addRoute(type == 2 ? "DOCUMENT_CONSIDER_ROUTE" : "DOCUMENT_AGREE_ROUTE",
                     type == 2 ? "CONSIDER_ID" : "AGREE_ID", row, "1.1:A");
            break;
        case 4:
        case 6:
            row = addStage(type == 4 ? "SIGNATURE" : "EXAMINATION", d.id, d.process);
            addMembers(type == 4 ? "DOCUMENT_SIGNATURE_MEMBERS" : "DOCUMENT_EXAMINATION_MEMBERS",
                       type == 4 ? "SIGNATURE_ID" : "EXAMINATION_ID", row, "A");
            break;
        case 5:
            row = Db::insertReturningId(
                "insert into REGISTRATION (DOCUMENT_ID, PROCESS_ID, USER_ID) values (?, ?, ?) returning ID",
                {d.id, d.process, users['E']});
            break;
        default:
            row = addMission(d.id, d.process);
            break;
        }
        // The familiarisation by F at place 2. It starts only once the first element completes,
        // which liveEditRemovesTheLastWaiting relies on.
        const int next = addStage("EXAMINATION", d.id, d.process);
        addMembers("DOCUMENT_EXAMINATION_MEMBERS", "EXAMINATION_ID", next, "F");
        addElement(d.process, 1, type, row, "Этап");
        addElement(d.process, 2, 6, next, "Ознакомление");
        Processes::advanceProcess(d.process, 0, d.id);
        return d;
    }

    // Fills a restart request the way the editor would. version is the document version the
    // restart should produce; the accepted calls here pass 2 for a document stored at 1. stateStep
    // defaults to 2 as in the agreement fixtures, while the mission and project calls pass 0.
    VersionActions::Request request(const Doc &d, Kind kind, int version, int step = 2) const {
        VersionActions::Request r;
        r.documentId = d.id;
        r.userId = author;
        r.stateStep = step;
        r.kind = kind;
        r.version = version;
        return r;
    }
    // A objects to the running agreement with ToImprove. The restart tests rely on what this
    // leaves behind: RETURN_TO_IMPROVE set to 1 and one DOCUMENT_REMARKS row.
    void sendBack(const Doc &d) {
        QCOMPARE(StageActions::objectToAgreement({d.id, users['A'], 2}, StageActions::Objection::ToImprove,
                                                 QStringLiteral("Поправить"))
                     .outcome,
                 StageActions::Outcome::Done);
    }
    // Goes through VersionActions::currentProcess, so tests see the same choice of process that
    // the production code makes.
    int latestProcess(int doc) const { return VersionActions::currentProcess(doc); }
    // "type:title" of each element in order, "*" marking the running one.
    static QString elements(int process) {
        // An element counts as running when it has started and has not finished. For example,
        // "3:Согласование* 4:Подписание" means the agreement runs and the signing has not started.
        QStringList out;
        for (const Row r : Db::select("select ELEMENT_TYPE, TITLE, START_DATETIME, FINISH_DATETIME from"
                                      " PROCESS_ELEMENT where PROCESS_ID=? order by PLACE_ITEM",
                                      {process}))
            out << r.str("ELEMENT_TYPE") + ':' + r.str("TITLE") +
                       (!r.isNull("START_DATETIME") && r.isNull("FINISH_DATETIME") ? "*" : "");
        return out.join(' ');
    }
    // The stage row id behind the element at a place. A missing element gives a null scalar, and
    // toInt turns that into 0.
    static int rowAt(int process, int place) {
        return Db::scalar("select ELEMENT_ID from PROCESS_ELEMENT where PROCESS_ID=? and PLACE_ITEM=?",
                          {process, place})
            .toInt();
    }
    // Picks an element by type, so it is used only where that type appears once in the process.
    // runningType(6) has two elements of type 6 and is never asked this way.
    static int liveRow(int process, int type) {
        return Db::scalar("select ELEMENT_ID from PROCESS_ELEMENT where PROCESS_ID=? and ELEMENT_TYPE=?",
                          {process, type})
            .toInt();
    }
    // "A:0 B:-": the participants of the actual rows with their votes.
    QString people(const char *table, const char *key, int row) const {
        // Only ACTUAL=1 rows, in insertion order. An unknown user id shows as '?' and a null vote
        // as '-'. For example, "A:0 D:-" means A has vote 0 and D none yet.
        QStringList out;
        for (const Row r : Db::select(QStringLiteral("select USER_ID, VOTE from %1 where %2=? and ACTUAL=1"
                                                     " order by ID")
                                          .arg(table, key),
                                      {row})) {
            const QChar who = users.key(r.toInt("USER_ID"), '?');
            out << QString(who) + ':' + (r.isNull("VOTE") ? QStringLiteral("-") : r.str("VOTE"));
        }
        return out.join(' ');
    }
    // Each entry is "state step|message text" in id order. This lets tests compare whole logs
    // before and after an action.
    static QStringList log(int doc) {
        QStringList out;
        for (const Row r :
             Db::select("select STATE_STEP, MESSAGE_TEXT from DOCUMENT_ACTIONS where DOCUMENT_ID=?"
                        " order by ID",
                        {doc}))
            out << r.str("STATE_STEP") + '|' + r.str("MESSAGE_TEXT");
        return out;
    }
    // A process has ended once FINISH_DATETIME is set. first() requires the process row to exist.
    static bool ended(int process) {
        return !Db::select("select FINISH_DATETIME from PROCESS_LIST where ID=?", {process})
                    .first()
                    .isNull("FINISH_DATETIME");
    }
    // The table name is formatted into the SQL text, like addStage's.
    static int status(const char *table, int row) {
        return Db::scalar(QStringLiteral("select STATUS from %1 where ID=?").arg(table), {row}).toInt();
    }

    // A main window with the Documents and Processes modules installed, so the editor and the
    // process forms can open as its children. Tests reset it before settle so the windows go while
    // Env still exists.
    std::unique_ptr<TGenMDIForm> editorWindow() {
        auto w = mainWindow();
        Documents::install(w.get());
        Processes::install(w.get());
        return w;
    }
    // Returns the first child window of type T, or nullptr. Tests use it to find the number dialog
    // and the live editors after a click.
    template <class T> static T *window(TGenMDIForm *w) {
        for (TChildForm *c : w->childWindows())
            if (auto *t = qobject_cast<T *>(c))
                return t;
        return nullptr;
    }
    // The first attachment widget among the editor's fields. Fixture documents have exactly one
    // file field, so that is the one.
    static TAttachmentSample *filesOf(TDocumentEdit *e) {
        for (TFieldSample *f : e->fieldWidgets())
            if (auto *a = qobject_cast<TAttachmentSample *>(f))
                return a;
        return nullptr;
    }
    // Writes a small real file into the test directory, so addNew gets an existing path to store.
    QString localFile(const QString &fileName) {
        const QString path = QDir(env->dir()).filePath(fileName);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("new version");
        return path;
    }
    // Plain texts of the tab's rows, cells joined by "|".
    static QStringList gridRows(HtmlGrid *g) {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < g->columnCount(); ++c)
                cells << (g->item(r, c) ? g->item(r, c)->text().trimmed() : QString());
            // Trailing empty cells are dropped, so a heading row that spans the whole width reads
            // as its text alone, e.g. "Подписание документа", not followed by five "|".
            while (!cells.isEmpty() && cells.last().isEmpty())
                cells.removeLast();
            out << cells.join('|');
        }
        return out;
    }

private slots:
    // Env is rebuilt for each test. The author and users A to F share one status and the root
    // department, and each user gets a login "u" plus the letter.
    void init() {
        env = std::make_unique<Env>();
        const int st = addStatus("Сотрудник");
        const int dep = rootDepartment();
        author = addUser("Автор Анна Андреевна", "author", "x", dep, st);
        users.clear();
        // The letters are inserted in order A to F. People, routes and expected rows all refer to
        // users by these letters.
        for (const QChar c : QStringLiteral("ABCDEF"))
            users[c] = addUser(name(c), QStringLiteral("u%1").arg(c), "x", dep, st);
        card = Db::insertReturningId("insert into DOCUMENT_CARD (NAME) values ('Письмо') returning ID");
        loginAs(author);
    }
    // Dropping Env discards the database together with anything a test created in it, such as the
    // failure trigger.
    void cleanup() { env.reset(); }

    // Sent back, then returned: a new process of the same elements with the
    // participants the old one had last, all votes empty and its first
    // element running; the old process ended; remarks kept.
    void returnToWorkRestarts() {
        // The agreement runs with A at step 1 and B at step 2.
        const Doc d = running();
        sendBack(d);
        // The route was edited while the old process ran: B left, D came.
        Db::exec("update DOCUMENT_AGREE_ROUTE set ACTUAL=0 where AGREE_ID=? and USER_ID=?",
                 {d.agree, users['B']});
        addRoute("DOCUMENT_AGREE_ROUTE", "AGREE_ID", d.agree, "2.1:D");

        // The document is stored at version 1, so asking for 2 is the accepted next version.
        const auto r = VersionActions::restart(request(d, Kind::ReturnToWork, 2));
        QCOMPARE(r.outcome, VersionActions::Outcome::Done);
        const int p = r.processId;
        // The test expects the new process's id to be above the old one, and currentProcess to
        // pick it.
        QVERIFY(p > d.process);
        QCOMPARE(latestProcess(d.id), p);

        // Title, creator and plan are copied, while PROCESS_VERSION takes the requested version.
        const Rows pr = Db::select(
            "select TITLE, CREATOR_ID, PROCESS_VERSION, PLAN_ID from PROCESS_LIST where ID=?", {p});
        QCOMPARE(pr.first().str("TITLE"), QStringLiteral("Процесс"));
        QCOMPARE(pr.first().toInt("CREATOR_ID"), author);
        QCOMPARE(pr.first().toInt("PROCESS_VERSION"), 2);
        QCOMPARE(pr.first().toInt("PLAN_ID"), 77);
        // The same elements in the same order, with only the first one running again.
        QCOMPARE(elements(p),
                 QStringLiteral("3:Согласование* 4:Подписание 5:Регистрация 1:Поручение 8:Архив"));

        // Only the new process is current: the old one ended with nothing running.
        QVERIFY(ended(d.process));
        QVERIFY(!ended(p));
        // Exactly one process of the document is left open.
        QCOMPARE(count("PROCESS_LIST where DOCUMENT_ID=? and FINISH_DATETIME is null", {d.id}), 1);
        QCOMPARE(elements(d.process),
                 QStringLiteral("3:Согласование 4:Подписание 5:Регистрация 1:Поручение 8:Архив"));
        // The old agreement and the old mission are both back to status 0, so nothing of the old
        // run can still act.
        QCOMPARE(status("AGREE", d.agree), 0);
        QCOMPARE(status("MISSION", d.mission), 0);

        // A shows 0 and D shows '-'. Together with the later "A:1 D:0", this means the participant
        // whose step runs gets 0 and later steps stay empty until their turn. B is absent because
        // only actual rows were copied.
        QCOMPARE(people("DOCUMENT_AGREE_ROUTE", "AGREE_ID", liveRow(p, 3)), QStringLiteral("A:0 D:-"));
        QCOMPARE(status("AGREE", liveRow(p, 3)), 1);
        QCOMPARE(people("DOCUMENT_SIGNATURE_MEMBERS", "SIGNATURE_ID", liveRow(p, 4)),
                 QStringLiteral("C:- D:-"));
        // The registration keeps its registrar, E.
        QCOMPARE(Db::scalar("select USER_ID from REGISTRATION where ID=?", {liveRow(p, 5)}).toInt(),
                 users['E']);
        // The mission is copied, not reused: the new element points at a new row that has the old
        // title, description and worker, status 0, and the new process.
        const int mission = liveRow(p, 1);
        QVERIFY(mission != d.mission);
        const Rows m = Db::select(
            "select TITLE, DESCRIPTION, WORKER_ID, STATUS, PROCESS_ID, DOCUMENT_ID from MISSION where ID=?",
            {mission});
        QCOMPARE(m.first().str("TITLE") + '/' + m.first().str("DESCRIPTION"),
                 QStringLiteral("Исполнить/Подробно"));
        QCOMPARE(m.first().toInt("WORKER_ID"), users['F']);
        QCOMPARE(m.first().toInt("STATUS"), 0);
        QCOMPARE(m.first().toInt("PROCESS_ID"), p);
        QCOMPARE(m.first().toInt("DOCUMENT_ID"), d.id);
        // list() joins all ids, so a single id shows that only the actual workgroup member A was
        // copied; the same holds for the one attachment.
        QCOMPARE(Db::scalar("select list(USER_ID) from MISSION_WORKGROUP where MISSION_ID=?", {mission})
                     .toString(),
                 QString::number(users['A']));
        QCOMPARE(Db::scalar("select list(FILENAME) from MISSION_ATTACHMENT where MISSION_ID=?", {mission})
                     .toString(),
                 QStringLiteral("план.txt"));

        // The document is in STATUS 2, with the sent-back flag cleared and version 2.
        const Rows doc =
            Db::select("select STATUS, RETURN_TO_IMPROVE, DOCUMENT_VERSION from DOCUMENT where ID=?", {d.id});
        QCOMPARE(doc.first().toInt("STATUS"), 2);
        QVERIFY(doc.first().isNull("RETURN_TO_IMPROVE"));
        QCOMPARE(doc.first().toInt("DOCUMENT_VERSION"), 2);
        QCOMPARE(log(d.id).last(),
                 QStringLiteral("2|<font color=\"#808080\">Документ возвращен в работу.<br>Новая "
                                "версия документа — 2.</font>"));
        // The sent-back round's remark is kept.
        QCOMPARE(count("DOCUMENT_REMARKS where DOCUMENT_ID=?", {d.id}), 1);

        // The new run goes on as any other: A agrees, D's step starts.
        QCOMPARE(StageActions::agree({d.id, users['A'], 2}).outcome, StageActions::Outcome::Done);
        QCOMPARE(people("DOCUMENT_AGREE_ROUTE", "AGREE_ID", liveRow(p, 3)), QStringLiteral("A:1 D:0"));

        // A second return (another window of the author) finds nothing to return.
        const int logged = log(d.id).size();
        QCOMPARE(VersionActions::restart(request(d, Kind::ReturnToWork, 2)).outcome,
                 VersionActions::Outcome::Handled);
        QCOMPARE(count("PROCESS_LIST where DOCUMENT_ID=?", {d.id}), 2);
        QCOMPARE(log(d.id).size(), logged);
    }

    // A new version while the process runs: the version is raised, the
    // process starts again from its first element and the old one ends.
    void newVersionRestarts() {
        // A agrees first, so the restart must reset a vote that was already cast: the new route
        // reads "A:0 B:-" again.
        const Doc d = running();
        QCOMPARE(StageActions::agree({d.id, users['A'], 2}).outcome, StageActions::Outcome::Done);
        const auto r = VersionActions::restart(request(d, Kind::NewVersion, 2));
        QCOMPARE(r.outcome, VersionActions::Outcome::Done);
        QCOMPARE(Db::scalar("select DOCUMENT_VERSION from DOCUMENT where ID=?", {d.id}).toInt(), 2);
        QCOMPARE(Db::scalar("select PROCESS_VERSION from PROCESS_LIST where ID=?", {r.processId}).toInt(), 2);
        QCOMPARE(people("DOCUMENT_AGREE_ROUTE", "AGREE_ID", liveRow(r.processId, 3)),
                 QStringLiteral("A:0 B:-"));
        QVERIFY(ended(d.process));
        QCOMPARE(log(d.id).last(),
                 QStringLiteral("2|<font color=\"#808080\">Запущена новая версия документа — 2.</font>"));

        // A mission under way stops and its copy starts; a finished one keeps its state.
        for (const int finished : {0, 7}) {
            const Doc m = runningType(1);
            if (finished)
                Db::exec("update MISSION set STATUS=7 where ID=?", {liveRow(m.process, 1)});
            const auto rm = VersionActions::restart(request(m, Kind::NewVersion, 2, 0));
            QCOMPARE(rm.outcome, VersionActions::Outcome::Done);
            QCOMPARE(status("MISSION", liveRow(m.process, 1)), finished);
            QCOMPARE(status("MISSION", liveRow(rm.processId, 1)), 2);
        }

        // A project has no process: the version is stored and nothing started.
        const Doc project{addDocument()};
        const auto p = VersionActions::restart(request(project, Kind::NewVersion, 2, 0));
        QCOMPARE(p.outcome, VersionActions::Outcome::Done);
        QCOMPARE(p.processId, 0);
        QCOMPARE(count("PROCESS_LIST where DOCUMENT_ID=?", {project.id}), 0);
        QCOMPARE(Db::scalar("select STATUS from DOCUMENT where ID=?", {project.id}).toInt(), 0);
    }

    // A restart the document no longer allows writes nothing, not even the
    // editor's fields.
    void refusedRestart_data() {
        // "before" chooses what happens first: "" nothing, "back" sendBack, "cancel"
        // StageActions::shelve, "archive" STATUS set to 7. The accepted tests ask for version 2 of
        // a document at 1. Each row here either names 1 or 3, or asks for a kind the prepared
        // state does not allow.
        QTest::addColumn<QString>("before"); // what happened meanwhile
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("version");
        QTest::newRow("return of a document not sent back") << "" << int(Kind::ReturnToWork) << 1;
        QTest::newRow("return seen at an older version") << "back" << int(Kind::ReturnToWork) << 1;
        QTest::newRow("new version of a document sent back") << "back" << int(Kind::NewVersion) << 3;
        QTest::newRow("new version made elsewhere") << "" << int(Kind::NewVersion) << 3;
        QTest::newRow("cancelled") << "cancel" << int(Kind::NewVersion) << 2;
        QTest::newRow("archived") << "archive" << int(Kind::NewVersion) << 2;
    }
    void refusedRestart() {
        QFETCH(QString, before);
        QFETCH(int, kind);
        QFETCH(int, version);
        const Doc d = running();
        if (before == "back")
            sendBack(d);
        if (before == "cancel")
            QCOMPARE(StageActions::shelve({d.id, author, 2}).outcome, StageActions::Outcome::Done);
        if (before == "archive")
            Db::exec("update DOCUMENT set STATUS=7 where ID=?", {d.id});
        const int storedVersion =
            Db::scalar("select DOCUMENT_VERSION from DOCUMENT where ID=?", {d.id}).toInt();
        const QStringList logBefore = log(d.id);
        // saveFields is the editor's hook for writing its fields. It must not run when the restart
        // is refused, so the checks come before any write.
        bool saved = false;
        auto req = request(d, Kind(kind), version);
        req.saveFields = [&] { saved = true; };

        // Handled, not Done, and nothing changes: one process, the same stored version, the same
        // log.
        QCOMPARE(VersionActions::restart(req).outcome, VersionActions::Outcome::Handled);
        QVERIFY(!saved);
        QCOMPARE(count("PROCESS_LIST where DOCUMENT_ID=?", {d.id}), 1);
        QCOMPARE(Db::scalar("select DOCUMENT_VERSION from DOCUMENT where ID=?", {d.id}).toInt(),
                 storedVersion);
        QCOMPARE(log(d.id), logBefore);
    }

    // A failure midway (here: starting the new process) leaves everything as
    // it was: fields, version flag, old process still current.
    void failedRestartWritesNothing() {
        // With one process running and the document sent back, a ReturnToWork for version 2 would
        // normally be accepted.
        const Doc d = running();
        sendBack(d);
        // The exception and the trigger make every update of PROCESS_ELEMENT fail. Per the test's
        // comment, starting the new process is where the restart hits this.
        Db::exec("create exception E_TEST_FAIL 'сбой'");
        Db::exec("create trigger T_TEST_FAIL for PROCESS_ELEMENT before update as begin exception "
                 "E_TEST_FAIL; end");
        auto req = request(d, Kind::ReturnToWork, 2);
        // The field change is written through the hook, inside the restart. Its rollback shows
        // that the fields share the restart's transaction.
        req.saveFields = [&] {
            Db::exec("update DOCUMENT_OBJECT set TEXT_VALUE='Второй' where DOCUMENT_ID=? and PLACE_ITEM=1",
                     {d.id});
        };
        // The DbError from the trigger leaves restart as an exception; it is not turned into an
        // outcome.
        QVERIFY_THROWS_EXCEPTION(DbError, VersionActions::restart(req));
        // Everything is as before: one open process, the agreement still in status 1, the
        // sent-back flag still 1, the text "Первый", and the log with only its earlier entry.
        QCOMPARE(count("PROCESS_LIST where DOCUMENT_ID=?", {d.id}), 1);
        QVERIFY(!ended(d.process));
        QCOMPARE(status("AGREE", d.agree), 1);
        QCOMPARE(Db::scalar("select RETURN_TO_IMPROVE from DOCUMENT where ID=?", {d.id}).toInt(), 1);
        QCOMPARE(
            Db::scalar("select TEXT_VALUE from DOCUMENT_OBJECT where DOCUMENT_ID=? and PLACE_ITEM=1", {d.id})
                .toString(),
            QStringLiteral("Первый"));
        QCOMPARE(log(d.id).size(), 1);
    }

    // --- through the editor's buttons

    // "Вернуть в работу" asks, warns about a file field without new files,
    // and restarts with the version 2 files; the lists are refreshed even
    // when one of them fails.
    void returnToWorkButton() {
        // The confirmation and the file warning are answered through the message recorder. The
        // editor must close after a successful restart and refresh the open lists.
        const Doc d = running();
        sendBack(d);
        auto w = editorWindow();
        int summaries = 0;
        // The summary refresh throws on purpose. The assertions further down check that the list
        // reload still happens and that the click itself does not fail.
        w->onRefreshSummaries = [&] {
            ++summaries;
            throw DbError(QStringLiteral("сводка недоступна"));
        };
        // An open list window that counts its reloads.
        auto *lists = w->createChild<ListProbe>(QStringLiteral("DocumentForm"), 1);
        w->showChild(lists);
        QPointer<TDocumentEdit> e = TDocumentEdit::open(w.get(), d.id, false);
        QVERIFY(e && !e->ReturnToWorkBtn->isHidden());
        // A sent-back document opens at the next version, 2, with its file field empty for that
        // version.
        QCOMPARE(e->DocVersion->value(), 2);
        TAttachmentSample *files = filesOf(e);
        QVERIFY(files && files->isEmptyValue());

        Msg::Recorder rec;
        // The answers are taken in order: Yes to the confirmation, No to the warning about missing
        // new files. Nothing is restarted and the editor stays open.
        rec.answerNext(QMessageBox::Yes);
        rec.answerNext(QMessageBox::No);
        e->ReturnToWorkBtn->click();
        QCOMPARE(rec.shown.size(), 2);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Подтверждение"));
        QCOMPARE(rec.shown[0].text,
                 QStringLiteral("Внимание! Вы действительно хотите вернуть документ в работу?"));
        QCOMPARE(rec.shown[1].text,
                 QStringLiteral("Внимание! В поле «Файлы» не обнаружены новые версии файлов.\n"
                                "Вы действительно намерены вернуть документ в работу?"));
        QCOMPARE(count("PROCESS_LIST where DOCUMENT_ID=?", {d.id}), 1);
        QVERIFY(e);

        // Once a new file is pending, only the confirmation is asked.
        files->addNew(localFile("v2.txt"));
        rec.shown.clear();
        rec.answerNext(QMessageBox::Yes);
        e->ReturnToWorkBtn->click();
        settle();
        QCOMPARE(rec.shown.size(), 1);
        // After settle the editor is either deleted (QPointer null) or hidden.
        QVERIFY(!e || e->isHidden());
        const int p = latestProcess(d.id);
        QVERIFY(p != d.process && ended(d.process));
        QCOMPARE(status("AGREE", liveRow(p, 3)), 1);
        // The new file is stored in the same field as file version 2, and the version 1 file stays
        // actual next to it.
        QCOMPARE(Db::scalar("select list(FILENAME) from DOCUMENT_ATTACHMENT where DOCUMENT_OBJECT_ID=? and"
                            " FILE_VERSION=2 and ACTUAL=1",
                            {d.filesField})
                     .toString(),
                 QStringLiteral("v2.txt"));
        QCOMPARE(count("DOCUMENT_ATTACHMENT where DOCUMENT_OBJECT_ID=? and FILE_VERSION=1 and ACTUAL=1",
                       {d.filesField}),
                 1);
        QCOMPARE(count("DOCUMENT_REMARKS where DOCUMENT_ID=?", {d.id}), 1);
        // Each refresh ran exactly once, even though the summary refresh threw.
        QCOMPARE(summaries, 1);
        QCOMPARE(lists->reloads, 1);
        w.reset();
        settle();
    }

    // Another window of the author returned the document first: the late
    // click is refused with the message, its buttons go, nothing is written.
    void lateReturnToWork() {
        // The restart is made directly before the click, so the open editor still shows the
        // sent-back state.
        const Doc d = running();
        sendBack(d);
        auto w = editorWindow();
        QPointer<TDocumentEdit> e = TDocumentEdit::open(w.get(), d.id, false);
        QCOMPARE(VersionActions::restart(request(d, Kind::ReturnToWork, 2)).outcome,
                 VersionActions::Outcome::Done);
        const QStringList logBefore = log(d.id);
        // A file is added so that the missing-files warning does not come up. The second message
        // is then the handled notice.
        filesOf(e)->addNew(localFile("late.txt"));
        Msg::Recorder rec;
        e->ReturnToWorkBtn->click();
        // Two messages: the confirmation, then kHandledMessage. The return button is hidden
        // afterwards and late.txt is never stored.
        QCOMPARE(rec.shown.size(), 2);
        QCOMPARE(rec.shown[1].text, StageActions::kHandledMessage);
        QVERIFY(e && e->ReturnToWorkBtn->isHidden());
        QCOMPARE(count("PROCESS_LIST where DOCUMENT_ID=?", {d.id}), 2);
        QCOMPARE(count("DOCUMENT_ATTACHMENT where FILENAME='late.txt'"), 0);
        QCOMPARE(log(d.id), logBefore);
        w.reset();
        settle();
    }

    // "Новая версия" writes nothing until "Запустить"; its new files wait
    // while another version is shown; "Запустить" stores them as version 2
    // and restarts.
    void newVersionButton() {
        // The first click is answered No, and the version range stays at 1. The second click is
        // answered Yes and a file is added, but Cancel then writes nothing: the document stays at
        // version 1 with one attachment.
        const Doc d = running();
        auto w = editorWindow();
        Msg::Recorder rec;
        {
            QPointer<TDocumentEdit> e = TDocumentEdit::open(w.get(), d.id, false);
            QVERIFY(e && !e->NewVersionBtn->isHidden());
            rec.answerNext(QMessageBox::No);
            e->NewVersionBtn->click();
            QVERIFY(e->RunNewVersionBtn->isHidden());
            QCOMPARE(e->DocVersion->maximum(), 1);
            rec.answerNext(QMessageBox::Yes);
            e->NewVersionBtn->click();
            filesOf(e)->addNew(localFile("lost.txt"));
            e->CancelBtn->click();
            settle();
        }
        QCOMPARE(Db::scalar("select DOCUMENT_VERSION from DOCUMENT where ID=?", {d.id}).toInt(), 1);
        QCOMPARE(count("DOCUMENT_ATTACHMENT where DOCUMENT_OBJECT_ID=?", {d.filesField}), 1);

        rec.shown.clear();
        // A fresh editor. One Yes gives two messages: the warning with its Warning icon, then the
        // notice that the new version's form is open.
        QPointer<TDocumentEdit> e = TDocumentEdit::open(w.get(), d.id, false);
        rec.answerNext(QMessageBox::Yes);
        e->NewVersionBtn->click();
        QCOMPARE(rec.shown.size(), 2);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Предупреждение"));
        QCOMPARE(rec.shown[0].icon, QMessageBox::Warning);
        QCOMPARE(rec.shown[1].title, QStringLiteral("Новая версия документа"));
        QCOMPARE(rec.shown[1].text,
                 QStringLiteral("Создана и открыта форма новой версии документа.\n\nДалее:\n1.  "
                                "Прикрепите файл(ы) новой версии документа.\n2.  Нажмите кнопку "
                                "«Запустить»."));
        // The new-version form shows version 2 with the info panel enabled. "Запустить" takes the
        // new-version button's place, and that button and OK are hidden.
        QCOMPARE(e->DocVersion->value(), 2);
        QVERIFY(e->InfoPanel->isEnabled());
        QVERIFY(!e->RunNewVersionBtn->isHidden());
        QCOMPARE(e->RunNewVersionBtn->pos(), e->NewVersionBtn->pos());
        QVERIFY(e->NewVersionBtn->isHidden() && e->OKBtn->isHidden());
        TAttachmentSample *files = filesOf(e);
        // The card does not let files be edited; a new version takes them anyway.
        QVERIFY(files->isEmptyValue() && files->isEditingEnabled());

        files->addNew(localFile("v2.txt"));
        // Switching to version 1 shows its stored file while the pending v2.txt waits unwritten.
        // Back at 2, it is still pending.
        e->DocVersion->setValue(1);
        QCOMPARE(files->rowText(0), QStringLiteral("v1.txt"));
        QCOMPARE(count("DOCUMENT_ATTACHMENT where FILE_VERSION=2"), 0);
        e->DocVersion->setValue(2);
        QCOMPARE(files->newPaths().size(), 1);

        rec.shown.clear();
        // With a new file pending no question is asked. The file is stored as version 2, the
        // document and the new process become version 2, the old process ends, and the editor
        // closes.
        e->RunNewVersionBtn->click();
        settle();
        QCOMPARE(rec.shown.size(), 0); // every file field has its files: nothing to ask
        QVERIFY(!e || e->isHidden());
        QCOMPARE(Db::scalar("select DOCUMENT_VERSION from DOCUMENT where ID=?", {d.id}).toInt(), 2);
        QCOMPARE(Db::scalar("select list(FILENAME) from DOCUMENT_ATTACHMENT where FILE_VERSION=2").toString(),
                 QStringLiteral("v2.txt"));
        const int p = latestProcess(d.id);
        QCOMPARE(Db::scalar("select PROCESS_VERSION from PROCESS_LIST where ID=?", {p}).toInt(), 2);
        QVERIFY(ended(d.process) && !ended(p));
        QCOMPARE(log(d.id).last(),
                 QStringLiteral("2|<font color=\"#808080\">Запущена новая версия документа — 2.</font>"));
        w.reset();
        settle();
    }

    // "Регистрировать" on a card without numbering: the dialog only answers;
    // the editor then registers, writing the number once, and advances.
    // A template that comes out empty (a department without an abbreviation)
    // asks in the same way.
    void registrationByDialog_data() {
        // An empty format turns USE_PREFIX off, so the card does not number the document. The
        // "$ПДР$" row uses the template that, per the test's comment, comes out empty once the
        // department's abbreviation is cleared.
        QTest::addColumn<bool>("prefixEdit");
        QTest::addColumn<QString>("format");
        QTest::newRow("number may be corrected") << true << QString();
        QTest::newRow("number fixed") << false << QString();
        QTest::newRow("template comes out empty") << false << QStringLiteral("$ПДР$");
    }
    void registrationByDialog() {
        QFETCH(bool, prefixEdit);
        QFETCH(QString, format);
        Doc d = runningType(5);
        // USE_PREFIX is set only when a format is given, and PREFIX_FORMAT stores the format as
        // is.
        Db::exec("update DOCUMENT set PREFIX_EDIT=?, USE_PREFIX=?, PREFIX_FORMAT=? where ID=?",
                 {int(prefixEdit), int(!format.isEmpty()), format, d.id});
        // All users share the root department, so this clears the abbreviation of E's department
        // too.
        Db::exec(
            "update DEPARTMENT set ABBREVIATE=null where ID=(select DEPARTMENT_ID from USERS where ID=?)",
            {users['E']});
        // E is the registrar that runningType(5) assigned, so only E gets the register button.
        loginAs(users['E']);
        auto w = editorWindow();
        QPointer<TDocumentEdit> e = TDocumentEdit::open(w.get(), d.id, false);
        QVERIFY(e && !e->RegisterBtn->isHidden());
        e->RegisterBtn->click();
        // The number dialog opens as a child window titled with the card name followed by ": Ввод
        // номера".
        auto *dialog = window<TDocNumberForm>(w.get());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Письмо: Ввод номера"));
        dialog->Value->setText(QStringLiteral("17/з"));
        dialog->OKBtn->click();
        settle();
        // The editor, active again, reads its slot and registers.
        w->showChild(e);
        e->activated();
        const Rows doc =
            Db::select("select PREFIX_NUMBER, REGISTRATOR_ID, STATUS from DOCUMENT where ID=?", {d.id});
        QCOMPARE(doc.first().str("PREFIX_NUMBER"), QStringLiteral("17/з"));
        QCOMPARE(doc.first().toInt("REGISTRATOR_ID"), users['E']);
        // The number is written with E as registrar and the document moves on. STATUS 5 is also
        // what liveEditRemovesTheLastWaiting expects once the familiarisation runs.
        QCOMPARE(doc.first().toInt("STATUS"), 5);
        // Exactly one log line, under step 4, so the number is written once.
        QCOMPARE(log(d.id),
                 QStringList({"4|<font color=\"#808080\">Документу присвоен регистрационный номер.</font>"}));
        QCOMPARE(e->PrefixNumber->text(), QStringLiteral("17/з"));
        // With PREFIX_EDIT the edit-number button is shown and the register button is hidden but
        // stays enabled. Without it the edit button is hidden and the register button stays
        // visible but disabled.
        QCOMPARE(e->EditPrefixNumberBtn->isHidden(), !prefixEdit);
        QCOMPARE(e->RegisterBtn->isHidden(), prefixEdit);
        QCOMPARE(e->RegisterBtn->isEnabled(), prefixEdit);
        w.reset();
        settle();
    }

    // A card that numbers documents: "Регистрировать" issues the number at
    // once, without the dialog, and the editor stays open showing it.
    void registrationIssuedByTheCard() {
        // The card numbers documents, and its template yields "ВХ-1" in the test's fresh database.
        Doc d = runningType(5);
        Db::exec("update DOCUMENT set USE_PREFIX=1, PREFIX_FORMAT='ВХ-$ОБЩСЧ$' where ID=?", {d.id});
        loginAs(users['E']);
        auto w = editorWindow();
        QPointer<TDocumentEdit> e = TDocumentEdit::open(w.get(), d.id, false);
        Msg::Recorder rec;
        e->RegisterBtn->click();
        // No dialog and no message. The editor stays open showing the number, and the register
        // button is disabled.
        QVERIFY(!window<TDocNumberForm>(w.get()));
        QVERIFY(rec.shown.isEmpty());
        QVERIFY(e && !e->isHidden());
        QCOMPARE(e->PrefixNumber->text(), QStringLiteral("ВХ-1"));
        QCOMPARE(Db::scalar("select PREFIX_NUMBER from DOCUMENT where ID=?", {d.id}).toString(),
                 QStringLiteral("ВХ-1"));
        QCOMPARE(Db::scalar("select STATUS from DOCUMENT where ID=?", {d.id}).toInt(), 5);
        QVERIFY(!e->RegisterBtn->isEnabled());
        w.reset();
        settle();
    }

    // Another registrar numbered the document while the dialog was open: the
    // typed number is not written and the editor shows the other one.
    void registrationConflict() {
        // The registrar has typed a number when another registrar's number is written straight
        // into the document.
        Doc d = runningType(5);
        loginAs(users['E']);
        auto w = editorWindow();
        QPointer<TDocumentEdit> e = TDocumentEdit::open(w.get(), d.id, false);
        e->RegisterBtn->click();
        auto *dialog = window<TDocNumberForm>(w.get());
        QVERIFY(dialog);
        dialog->Value->setText(QStringLiteral("17/з"));
        Db::exec("update DOCUMENT set PREFIX_NUMBER='99', REGISTRATOR_ID=? where ID=?", {users['A'], d.id});
        Msg::Recorder rec;
        // On activation the editor finds the stored number. It shows kRegisteredMessage and the
        // stored "99", keeps A as registrar, writes no log line and disables the register button.
        dialog->OKBtn->click();
        settle();
        w->showChild(e);
        e->activated();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].text, StageActions::kRegisteredMessage);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Сообщение"));
        QCOMPARE(e->PrefixNumber->text(), QStringLiteral("99"));
        QCOMPARE(Db::scalar("select REGISTRATOR_ID from DOCUMENT where ID=?", {d.id}).toInt(), users['A']);
        QCOMPARE(log(d.id).size(), 0);
        QVERIFY(!e->RegisterBtn->isEnabled());
        w.reset();
        settle();
    }

    // "Редактировать" opens the live editor of the running element's type,
    // which answers "NeedRefresh"; nothing opens when nothing runs.
    void editRunningElement_data() {
        // "window" is matched as a prefix of the opened child's windowName, and "caption" must
        // equal its title. Type 0 means no element runs.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("window"); // family of the editor
        QTest::addColumn<QString>("caption");
        QTest::newRow("consideration") << 2 << "ProcessStateDocumentWayEditorForm"
                                       << "Этап: Участники";
        QTest::newRow("agreement") << 3 << "ProcessStateDocumentWayEditorForm"
                                   << "Этап: Участники";
        QTest::newRow("signing") << 4 << "ProcessStateMemberForm"
                                 << "Этап: Участники";
        QTest::newRow("registration") << 5 << "ProcessStateRegistratorNameForm"
                                      << "Этап: Регистратор документа";
        QTest::newRow("familiarisation") << 6 << "ProcessStateMemberForm"
                                         << "Этап: Участники";
        QTest::newRow("mission") << 1 << "ProcessStateMissionEditForm"
                                 << "Этап: Участники";
        QTest::newRow("nothing runs") << 0 << ""
                                      << "";
    }
    void editRunningElement() {
        QFETCH(int, type);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        // For type 0 a familiarisation document is built and every element is then stamped
        // finished, so nothing runs.
        const Doc d = runningType(type ? type : 6);
        if (type == 0)
            Db::exec("update PROCESS_ELEMENT set FINISH_DATETIME=current_timestamp where PROCESS_ID=?",
                     {d.process});
        auto w = editorWindow();
        TDocumentEdit *e = TDocumentEdit::open(w.get(), d.id, false);
        // Nothing opens when nothing runs, which shows as an unchanged number of child windows.
        const int before = w->childWindows().size();
        e->EditProcessLinkClick();
        if (type == 0) {
            QCOMPARE(w->childWindows().size(), before);
            return;
        }
        TChildForm *opened = nullptr;
        // The last child whose windowName starts with the expected prefix counts as the opened
        // editor.
        for (TChildForm *c : w->childWindows())
            if (c->windowName().startsWith(window))
                opened = c;
        QVERIFY(opened);
        QCOMPARE(opened->windowTitle(), caption);
        // The mission editor also shows the process title.
        if (auto *m = qobject_cast<TMissionEditForm *>(opened))
            QCOMPARE(m->ProcessNameLabel->text(), QStringLiteral("Процесс"));
        w.reset();
        settle();
    }

    // Saving the live route tells the editor, which reloads its tab.
    void liveEditReloadsTheTab() {
        // The running agreement's route lists B at step 2 until the live edit.
        const Doc d = running();
        auto w = editorWindow();
        TDocumentEdit *e = TDocumentEdit::open(w.get(), d.id, false);
        QVERIFY(gridRows(e->ListGrid).join('\n').contains(name('B')));
        e->EditProcessLinkClick();
        auto *route = window<TDocumentWayEditorForm>(w.get());
        QVERIFY(route);
        // fillCell(1, 2, ...) makes D the cell's only participant. Afterwards the tab shows D and
        // no longer B, so the cell set is the one that held B.
        route->fillCell(1, 2, {name('D')});
        route->OKBtn->click();
        settle();
        // The route form saves and tells the editor; the tab is rebuilt when the editor is
        // activated.
        w->showChild(e);
        e->activated();
        const QString tab = gridRows(e->ListGrid).join('\n');
        QVERIFY(tab.contains(name('D')));
        QVERIFY(!tab.contains(name('B')));
        QVERIFY(w->reply(e->windowNumber(), 46).isEmpty());
        w.reset();
        settle();
    }

    // The tab's rows on a small process: steps and cells merged, the "или"
    // of a further alternative, results and vote times, the registration,
    // the mission's people with their discussion, the closing row.
    void processTabRows() {
        // Consideration route "1.1:AB 1.2:C 2.1:D": step 1 has cell 1.1 with A and B as
        // alternatives and cell 1.2 with C, and step 2 has D. The tab columns are step, section,
        // "или", name, result and time.
        const int doc = addDocument();
        const int p = addProcess(doc);
        const int consider = addStage("CONSIDER", doc, p);
        addRoute("DOCUMENT_CONSIDER_ROUTE", "CONSIDER_ID", consider, "1.1:AB 1.2:C 2.1:D");
        const int sign = addStage("SIGNATURE", doc, p);
        addMembers("DOCUMENT_SIGNATURE_MEMBERS", "SIGNATURE_ID", sign, "EF");
        const int reg = Db::insertReturningId(
            "insert into REGISTRATION (DOCUMENT_ID, PROCESS_ID, USER_ID) values (?, ?, ?) returning ID",
            {doc, p, users['A']});
        const int mission = addMission(doc, p);
        addElement(p, 1, 2, consider, "Рассмотрение");
        addElement(p, 2, 4, sign, "Подписание");
        addElement(p, 3, 5, reg, "Регистрация");
        addElement(p, 4, 1, mission, "Поручение");
        addElement(p, 5, 8, 0, "Архив");
        Processes::advanceProcess(p, 0, doc);
        // Votes, times and the number are set after advancing, so the result cells are known. A's
        // vote 1 shows "В работу", B's -1 shows "Не рассмотрен" like no vote, and E's 3 shows
        // "Замечания".
        const QDateTime at(QDate(2026, 3, 5), QTime(9, 7));
        Db::exec(
            "update DOCUMENT_CONSIDER_ROUTE set VOTE=1, VOTE_DATETIME=? where USER_ID=? and CONSIDER_ID=?",
            {at, users['A'], consider});
        Db::exec("update DOCUMENT_CONSIDER_ROUTE set VOTE=-1 where USER_ID=? and CONSIDER_ID=?",
                 {users['B'], consider});
        Db::exec("update DOCUMENT_SIGNATURE_MEMBERS set VOTE=3, VOTE_DATETIME=? where USER_ID=?",
                 {QDateTime(QDate(2026, 3, 6), QTime(14, 30)), users['E']});
        Db::exec("update DOCUMENT set PREFIX_NUMBER='ВХ-5', REGISTER_DATETIME=? where ID=?",
                 {QDateTime(QDate(2026, 3, 7), QTime(10, 0)), doc});
        // The server stamps a message when it is written; these are set afterwards.
        for (const QDateTime &when :
             {QDateTime(QDate(2026, 3, 8), QTime(8, 0)), QDateTime(QDate(2026, 3, 9), QTime(16, 45))}) {
            const int action = Db::insertReturningId("insert into MISSION_ACTIONS (MISSION_ID, USER_ID, "
                                                     "MESSAGE_TEXT) values (?, ?, 'x') returning ID",
                                                     {mission, users['F']});
            Db::exec("update MISSION_ACTIONS set MESSAGE_DATETIME=? where ID=?", {when, action});
        }

        auto w = editorWindow();
        TDocumentEdit *e = TDocumentEdit::open(w.get(), doc, false);
        // The mission rows list the author, the actual workgroup member A (B is left out), then F,
        // with their status numbers in the result column.
        const QStringList expected = {
            "Рассмотрение документа",
            "Шаг 1|1||" + name('A') + "|В работу|05.03.26  9:07",
            "|||" + name('B') + "|Не рассмотрен|—",
            "|2||" + name('C') + "|Не рассмотрен|—",
            "Шаг 2|1||" + name('D') + "|Не рассмотрен|—",
            "Подписание документа",
            "Шаг 1|||" + name('E') + "|Замечания|06.03.26  14:30",
            "|||" + name('F') + "|Не подписан|—",
            "Регистрация документа",
            "Шаг 1|1||" + name('A') + "|ВХ-5|07.03.26  10:00",
            "Поручение",
            "Шаг 1|1||Автор Анна Андреевна|0|—",
            "|2||" + name('A') + "|0|—",
            "|3||" + name('F') + "|2|09.03.26  16:45",
            "Отправка документа в архив",
        };
        // "или" marks the second alternative of cell 1.1.
        QStringList rows = gridRows(e->ListGrid);
        // Column 2 of row 2 holds "или" for B. It is removed from the text before the whole list
        // is compared.
        QCOMPARE(e->ListGrid->item(2, 2)->text(), QStringLiteral("или"));
        rows[2].replace("||или|", "|||");
        QCOMPARE(rows, expected);
        // Step 1 spans its three participant rows and cell 1.1 spans A and B. Heading rows span
        // all six columns.
        QCOMPARE(e->ListGrid->rowSpan(1, 0), 3); // step 1
        QCOMPARE(e->ListGrid->rowSpan(1, 1), 2); // cell 1.1
        QCOMPARE(e->ListGrid->columnSpan(0, 0), 6);
        QCOMPARE(e->ProcessNameLabel->text(), QStringLiteral("Процесс"));
        // The running element's heading in the link colour, the others black.
        const QString link = e->EditProcessLink->palette().color(QPalette::Link).name();
        QVERIFY(e->ListGrid->html(0, 0).contains(link));
        QVERIFY(e->ListGrid->html(5, 0).contains("#000000"));
        // Headings cannot be selected, participant rows select columns 3 to 5.
        e->ListGridCellClick(0, 0);
        QVERIFY(e->ListGrid->selectedItems().isEmpty());
        e->ListGridCellClick(1, 0);
        QCOMPARE(e->ListGrid->selectedRanges().first().leftColumn(), 3);
        w.reset();
        settle();
    }

    // A dispatch element has its heading wherever it stands, the first place
    // included: a scheme of the dispatch alone does not show an empty tab.
    void dispatchHeadingFirst_data() {
        // The dispatch element stands at place 1. Its heading row still appears, spanning all six
        // columns, whether or not a familiarisation follows.
        QTest::addColumn<bool>("withFamiliarisation");
        QTest::newRow("dispatch alone") << false;
        QTest::newRow("dispatch, then familiarisation") << true;
    }
    void dispatchHeadingFirst() {
        QFETCH(bool, withFamiliarisation);
        const int doc = addDocument();
        const int p = addProcess(doc);
        addElement(p, 1, 8, 0, "Архив");
        QStringList expected = {"Отправка документа в архив"};
        if (withFamiliarisation) {
            const int exam = addStage("EXAMINATION", doc, p);
            addMembers("DOCUMENT_EXAMINATION_MEMBERS", "EXAMINATION_ID", exam, "F");
            addElement(p, 2, 6, exam, "Ознакомление");
            expected << "Ознакомление с документом"
                     << "Шаг 1|||" + name('F') + "|Не ознакомлен|—";
        }
        Processes::advanceProcess(p, 0, doc);
        auto w = editorWindow();
        TDocumentEdit *e = TDocumentEdit::open(w.get(), doc, false);
        QCOMPARE(gridRows(e->ListGrid), expected);
        QCOMPARE(e->ListGrid->columnSpan(0, 0), 6);
        w.reset();
        settle();
    }

    // A version without a process of its own leaves the tab as it was.
    void tabKeptForVersionWithoutProcess() {
        // The version is raised directly and no process is made for it. Version 2 then has no
        // process of its own, so the tab keeps showing version 1's process and its title.
        const Doc d = running();
        Db::exec("update DOCUMENT set DOCUMENT_VERSION=2 where ID=?", {d.id});
        auto w = editorWindow();
        TDocumentEdit *e = TDocumentEdit::open(w.get(), d.id, false);
        QCOMPARE(e->DocVersion->value(), 2);
        e->DocVersion->setValue(1);
        const QStringList first = gridRows(e->ListGrid);
        QCOMPARE(first.value(0), QStringLiteral("Согласование документа"));
        e->DocVersion->setValue(2);
        QCOMPARE(gridRows(e->ListGrid), first);
        QCOMPARE(e->ProcessNameLabel->text(), QStringLiteral("Процесс"));
        w.reset();
        settle();
    }

    // The copy of a mission belongs to the new process and to the document,
    // also when the old one had no document link.
    void restartedMissionBelongsToTheDocument_data() {
        // Run once with the old mission linked to the document and once with DOCUMENT_ID cleared.
        QTest::addColumn<bool>("linked");
        QTest::newRow("old mission linked") << true;
        QTest::newRow("old mission without document") << false;
    }
    void restartedMissionBelongsToTheDocument() {
        QFETCH(bool, linked);
        const Doc d = runningType(1);
        const int old = rowAt(d.process, 1);
        // With the old row's DOCUMENT_ID cleared, the copy's document id cannot come from that
        // row.
        if (!linked)
            Db::exec("update MISSION set DOCUMENT_ID=null where ID=?", {old});
        const auto r = VersionActions::restart(request(d, Kind::NewVersion, 2, 0));
        QCOMPARE(r.outcome, VersionActions::Outcome::Done);
        // The copy is a new row that belongs to the new process and to the document in both cases.
        const int copy = rowAt(r.processId, 1);
        QVERIFY(copy != 0 && copy != old);
        const Rows m = Db::select("select PROCESS_ID, DOCUMENT_ID from MISSION where ID=?", {copy});
        QCOMPARE(m.first().toInt("PROCESS_ID"), r.processId);
        QCOMPARE(m.first().toInt("DOCUMENT_ID"), d.id);
    }

    // Removing, in the live editor, the last member who has not acted yet
    // completes the element at once and the process moves on, as the last
    // vote would; while someone still waits, or the document was sent back,
    // the element keeps running.
    void liveEditRemovesTheLastWaiting_data() {
        // "keep" is the list of members the live form receives: "A" drops B, "AC" drops B but adds
        // C, who has not acted. "sentBack" marks A's vote as a send-back and sets the document
        // flag.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("keep"); // the members the editor keeps
        QTest::addColumn<bool>("sentBack");
        QTest::addColumn<bool>("completes");
        QTest::newRow("signing") << 4 << "A" << false << true;
        QTest::newRow("familiarisation") << 6 << "A" << false << true;
        QTest::newRow("a new member waits") << 4 << "AC" << false << false;
        QTest::newRow("sent back") << 4 << "A" << true << false;
    }
    void liveEditRemovesTheLastWaiting() {
        QFETCH(int, type);
        QFETCH(QString, keep);
        QFETCH(bool, sentBack);
        QFETCH(bool, completes);
        const bool sign = type == 4;
        const char *table = sign ? "DOCUMENT_SIGNATURE_MEMBERS" : "DOCUMENT_EXAMINATION_MEMBERS";
        const char *key = sign ? "SIGNATURE_ID" : "EXAMINATION_ID";
        const char *element = sign ? "SIGNATURE" : "EXAMINATION";
        const Doc d = runningType(type);
        // row is the stage at place 1 and next is the familiarisation at place 2.
        const int row = rowAt(d.process, 1), next = rowAt(d.process, 2);
        addMembers(table, key, row, "B");
        // A has acted (or sent the document back); B still waits.
        Db::exec(QStringLiteral("update %1 set VOTE=? where %2=? and USER_ID=?").arg(table, key),
                 {sentBack ? 2 : 1, row, users['A']});
        if (sentBack)
            Db::exec("update DOCUMENT set RETURN_TO_IMPROVE=1 where ID=?", {d.id});
        // The document's status before the edit. It must be unchanged when the element does not
        // complete.
        const int stage = Db::scalar("select STATUS from DOCUMENT where ID=?", {d.id}).toInt();

        auto w = editorWindow();
        TDocumentEdit *e = TDocumentEdit::open(w.get(), d.id, false);
        e->EditProcessLinkClick();
        auto *f = window<TMemberForm>(w.get());
        QVERIFY(f);
        QStringList names;
        for (const QChar c : keep)
            names << name(c);
        // The member form reads the names stored under reply 36 for its window when it is
        // activated, as the names() check shows.
        w->setReply(f->windowNumber(), 36, names.join('\n'));
        f->activated();
        QCOMPARE(f->names(), names);
        f->OKBtn->click();
        settle();

        // When the element completes, the stage drops to status 0 and the familiarisation starts
        // in status 1, and the document reaches STATUS 5. Otherwise all three stay as they were.
        QCOMPARE(status(element, row), completes ? 0 : 1);
        QCOMPARE(status("EXAMINATION", next), completes ? 1 : 0);
        QCOMPARE(elements(d.process), completes ? QStringLiteral("%1:Этап 6:Ознакомление*").arg(type)
                                                : QStringLiteral("%1:Этап* 6:Ознакомление").arg(type));
        QCOMPARE(Db::scalar("select STATUS from DOCUMENT where ID=?", {d.id}).toInt(), completes ? 5 : stage);
        // The editor is told and shows the process as it now stands.
        w->showChild(e);
        e->activated();
        const QString tab = gridRows(e->ListGrid).join('\n');
        // B is gone from the reloaded tab in every row of the data.
        QVERIFY(!tab.contains(name('B')));
        w.reset();
        settle();
    }

    // After "Вернуть в работу" the document is new again for the
    // participants of the new round, though they read it in the first one;
    // a later step's participant finds it new when his step starts. Marks of
    // other stages stay as they were.
    void returnedDocumentIsNewAgain() {
        // A and B mark the document read in category 2, and A also in category 3. unread() reports
        // "bold", "read" or "absent" for category 2.
        const Doc d = running();
        for (const QChar c : QStringLiteral("AB"))
            DocumentList::setRead(d.id, users[c], 2, true);
        DocumentList::setRead(d.id, users['A'], 3, true);
        auto unread = [&](QChar who) {
            for (const DocumentList::Item &i : DocumentList::categoryItems(2, users[who]))
                if (i.id == d.id)
                    return i.unread ? QStringLiteral("bold") : QStringLiteral("read");
            return QStringLiteral("absent");
        };
        QCOMPARE(unread('A'), QStringLiteral("read"));
        sendBack(d);
        QCOMPARE(VersionActions::restart(request(d, Kind::ReturnToWork, 2)).outcome,
                 VersionActions::Outcome::Done);
        // The restart makes the document unread again for A, and A's category 2 counter is 1.
        QCOMPARE(unread('A'), QStringLiteral("bold"));
        QCOMPARE(DocumentList::unreadCounters(users['A']).value(2), 1);
        // A's agreement starts B's step, and B sees the document as new again even though B had
        // read it before the restart.
        QCOMPARE(StageActions::agree({d.id, users['A'], 2}).outcome, StageActions::Outcome::Done);
        QCOMPARE(unread('B'), QStringLiteral("bold"));
        // A's mark for state 3 keeps UNREAD 0.
        QCOMPARE(
            Db::scalar("select UNREAD from DOCUMENT_UNREAD where DOCUMENT_ID=? and USER_ID=? and STATE=3",
                       {d.id, users['A']})
                .toInt(),
            0);
    }

    // After a restart the tab shows the shown version's process.
    void tabFollowsTheVersion() {
        // After the restart, version 2 shows the new run, where A has not yet voted.
        const Doc d = running();
        sendBack(d);
        QCOMPARE(VersionActions::restart(request(d, Kind::ReturnToWork, 2)).outcome,
                 VersionActions::Outcome::Done);
        auto w = editorWindow();
        TDocumentEdit *e = TDocumentEdit::open(w.get(), d.id, false);
        QCOMPARE(e->DocVersion->value(), 2);
        QCOMPARE(gridRows(e->ListGrid).value(1), "Шаг 1|1||" + name('A') + "|Не согласован|—");
        // Version 1 shows the old run with A's send-back result and its time.
        e->DocVersion->setValue(1);
        QVERIFY(gridRows(e->ListGrid).value(1).startsWith("Шаг 1|1||" + name('A') + "|На доработку|"));
        w.reset();
        settle();
    }
};

// Two clients restarting one document at once, on the private server of the
// test run: the second waits for the first and then finds nothing to do.
class TstVersionsTwoClients : public TwoClientTest {
    Q_OBJECT

private slots:
    // The suffix derived from the current time makes the status, logins and card names differ from
    // run to run.
    void secondReturnWaitsAndIsRefused() {
        const QString run = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
        const int dep = rootDepartment();
        const int st = addStatus("Сотрудник" + run);
        const int author = addUser("Автор " + run, "a" + run, "x", dep, st);
        const int agreer = addUser("Согласующий " + run, "g" + run, "x", dep, st);
        const int card = Db::insertReturningId("insert into DOCUMENT_CARD (NAME) values (?) returning ID",
                                               {"Письмо " + run});
        const int doc =
            Db::insertReturningId("insert into DOCUMENT (DOCUMENT_CARD_ID, NAME, CREATOR_ID, STATUS,"
                                  " DOCUMENT_VERSION) values (?, 'Письмо', ?, 0, 1) returning ID",
                                  {card, author});
        const int p = Db::insertReturningId("insert into PROCESS_LIST (TITLE, DOCUMENT_ID, CREATOR_ID,"
                                            " PROCESS_VERSION) values ('Процесс', ?, ?, 1) returning ID",
                                            {doc, author});
        const int agree = Db::insertReturningId(
            "insert into AGREE (DOCUMENT_ID, PROCESS_ID) values (?, ?) returning ID", {doc, p});
        Db::exec("insert into DOCUMENT_AGREE_ROUTE (AGREE_ID, STEP_ITEM, SECTION_ITEM, USER_ID) values (?, "
                 "1, 1, ?)",
                 {agree, agreer});
        Db::exec("insert into PROCESS_ELEMENT (PROCESS_ID, PLACE_ITEM, ELEMENT_TYPE, ELEMENT_ID, TITLE)"
                 " values (?, 1, 3, ?, 'Согласование')",
                 {p, agree});
        Processes::advanceProcess(p, 0, doc);
        // The agreer sends the document back, so ReturnToWork to version 2 is allowed.
        QCOMPARE(StageActions::objectToAgreement({doc, agreer, 2}, StageActions::Objection::ToImprove, "Нет")
                     .outcome,
                 StageActions::Outcome::Done);

        VersionActions::Request r;
        r.documentId = doc;
        r.userId = author;
        r.stateStep = 2;
        r.kind = Kind::ReturnToWork;
        r.version = 2;
        // The first restart is made but not yet committed when the second starts.
        auto first = std::make_unique<Transaction>();
        QCOMPARE(VersionActions::restart(r).outcome, VersionActions::Outcome::Done);
        const auto [waited, got] = whileHeld<VersionActions::Outcome>(
            *clients.other, first, true, [&r] { return VersionActions::restart(r).outcome; });
        // The second restart must have blocked and, once let through, must find nothing to return.
        QVERIFY2(waited, "the second restart did not wait for the first");
        QCOMPARE(got, VersionActions::Outcome::Handled);
        // Two processes exist and one is open, so the first restart took effect and the second
        // added nothing.
        QCOMPARE(Db::scalar("select count(*) from PROCESS_LIST where DOCUMENT_ID=?", {doc}).toInt(), 2);
        QCOMPARE(
            Db::scalar("select count(*) from PROCESS_LIST where DOCUMENT_ID=? and FINISH_DATETIME is null",
                       {doc})
                .toInt(),
            1);
    }
};

ORVELIN_TEST_MAINS(TstVersions, TstVersionsTwoClients)
#include "tst_versions.moc"
