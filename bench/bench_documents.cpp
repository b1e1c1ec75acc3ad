// Seeds a large document base (200,000 documents on 20 cards, 5,000 users,
// 50,000 processes with 10 participants each, 1,000,000 log entries, read
// marks) and times the document lists for a user with work in every stage:
// every category, the counters, the summary table in both modes and searches,
// beside the bare statement that fetches the same rows; then a participant's
// stage actions and list refresh on elements of 3 and 30 participants, and
// the process viewer on the same base. Statements, round trips over a slow
// link and milliseconds. With --growth (on a smaller base), other users'
// documents grow tenfold and the lists, counters and summary table are
// measured again, with the ratio of the two. Prints figures; asserts nothing.
//   bench_documents                                                embedded only
//   bench_documents [--server-only] [--growth] HOST PORT DATABASE [RTT_PORT]
//   --seeded FILE   embedded: start from FILE when it exists, else seed and keep
//                   a copy there, so a second run skips the seeding
#include "BenchSupport.h"

#include "core/Db.h"
#include "core/Ini.h"
#include "core/TGenMDIForm.h"
#include "documents/DocumentListData.h"
#include "documents/DocumentSearch.h"
#include "documents/DocumentsModule.h"
#include "documents/TDocumentForm.h"
#include "documents/TTotalTableForm.h"
#include "documents/TotalTableData.h"
#include "processes/Advance.h"
#include "processes/ProcessesModule.h"
#include "processes/StageActions.h"
#include "processes/TProcessViewerForm.h"
#include "processes/ViewerData.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <functional>

using namespace TestSupport;

namespace {

struct Sizes {
    int users = 5000;
    int documents = 200000;
    int cards = 20;
    int processEvery = 4; // one process per fourth document: 50,000
    int participants = 10;
    int actions = 1000000;
};

QTextStream out(stdout);

// Loops run on the server inside EXECUTE BLOCK. Document i has status
// mod(i, 9) - 1; every fourth document has a process whose element matches
// its stage, with ten participants; with `mine`, the measured user ("dl-0")
// is the first participant of every tenth process and has not acted yet, and
// creates every hundredth document; without it the user has no part in them.
// Documents i0 .. i0 + n - 1 are added, with their log and read marks.
void addDocuments(const Sizes &s, int me, int i0, int n, bool mine) {
    const int c0 = Db::scalar(QStringLiteral("select ID from DOCUMENT_CARD where NAME='Вид-0'")).toInt();
    const int plan =
        Db::scalar(QStringLiteral("select ID from PLAN_LIST where TITLE='Маршрут списков'")).toInt();
    const int before = Db::scalar(QStringLiteral("select coalesce(max(ID), 0) from DOCUMENT")).toInt();
    Db::exec(
        QStringLiteral(
            "execute block (i0 int = ?, n int = ?, me int = ?, nu int = ?, c0 int = ?, nc int = ?, pe int = "
            "?, "
            "k int = ?, pl int = ?, mine int = ?) as "
            "declare i int; declare j int; declare st int; declare creator int; declare did int; "
            "declare pid int; declare rid int; declare p int; declare u int; declare typ int; "
            "declare live int; declare first_user int; "
            "begin i = i0; while (i < i0 + n) do begin "
            "st = mod(i, 9) - 1; creator = iif(mine = 1 and mod(i, 100) = 0, me, me + 1 + mod(i, nu - 1)); "
            "insert into DOCUMENT (NAME, CREATOR_ID, DOCUMENT_CARD_ID, STATUS, PREFIX_NUMBER, "
            "DOCUMENT_VERSION) values ('Документ ' || :i, :creator, :c0 + mod(:i, :nc), :st, "
            "iif(:st >= 5, 'N-' || :i, null), 1) returning ID into :did; "
            "insert into DOCUMENT_OBJECT (DOCUMENT_ID, PLACE_ITEM, OBJECT_TYPE, OBJECT_CAPTION, TEXT_VALUE) "
            "values (:did, 1, 1, 'Контрагент', 'ООО Контрагент ' || lpad(mod(:i, 1000), 4, '0')); "
            "if (mod(i, pe) = 0) then begin "
            "p = i / pe; live = iif(st >= 1 and st <= 6, 1, 0); "
            "first_user = iif(mine = 1 and mod(p, 10) = 0, me, me + 1 + mod(p * 10, nu - 1)); "
            "typ = decode(st, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 1, 3); "
            "insert into PROCESS_LIST (TITLE, CREATOR_ID, DOCUMENT_ID, PROCESS_VERSION, PLAN_ID) "
            "values ('Процесс ' || :p, :creator, :did, 1, :pl) returning ID into :pid; "
            "if (typ = 1) then "
            "insert into MISSION (TITLE, WORKER_ID, CREATOR_ID, STATUS, PROCESS_ID, DOCUMENT_ID) values "
            "('Исполнить ' || :p, :first_user, :creator, 2, :pid, :did) returning ID into :rid; "
            "else if (typ = 2) then insert into CONSIDER (DOCUMENT_ID, PROCESS_ID, STATUS) values "
            "(:did, :pid, :live) returning ID into :rid; "
            "else if (typ = 3) then insert into AGREE (DOCUMENT_ID, PROCESS_ID, STATUS) values "
            "(:did, :pid, :live) returning ID into :rid; "
            "else if (typ = 4) then insert into SIGNATURE (DOCUMENT_ID, PROCESS_ID, STATUS) values "
            "(:did, :pid, :live) returning ID into :rid; "
            "else if (typ = 5) then insert into REGISTRATION (DOCUMENT_ID, PROCESS_ID, USER_ID, STATUS) "
            "values (:did, :pid, :first_user, :live) returning ID into :rid; "
            "else insert into EXAMINATION (DOCUMENT_ID, PROCESS_ID, STATUS) values (:did, :pid, :live) "
            "returning ID into :rid; "
            "insert into PROCESS_ELEMENT (PROCESS_ID, PLACE_ITEM, ELEMENT_TYPE, ELEMENT_ID, TITLE, "
            "START_DATETIME, FINISH_DATETIME) values (:pid, 1, :typ, :rid, 'Этап', current_timestamp, "
            "iif(:live = 1, null, current_timestamp)); "
            "if (live = 0) then update PROCESS_LIST set FINISH_DATETIME=current_timestamp where ID=:pid; "
            "j = 0; while (j < k) do begin "
            "u = iif(j = 0, first_user, me + 1 + mod(p * 10 + j, nu - 1)); "
            "if (typ = 1 and j > 0) then insert into MISSION_WORKGROUP (MISSION_ID, USER_ID) values "
            "(:rid, :u); "
            "else if (typ = 2) then insert into DOCUMENT_CONSIDER_ROUTE (CONSIDER_ID, STEP_ITEM, "
            "SECTION_ITEM, USER_ID, VOTE, ACTUAL) values (:rid, 1, :j + 1, :u, "
            "iif(:j > 0 and mod(:j, 2) = 0, 1, 0), 1); "
            "else if (typ = 3) then insert into DOCUMENT_AGREE_ROUTE (AGREE_ID, STEP_ITEM, SECTION_ITEM, "
            "USER_ID, VOTE, ACTUAL) values (:rid, 1, :j + 1, :u, iif(:j > 0 and mod(:j, 2) = 0, 1, 0), 1); "
            "else if (typ = 4) then insert into DOCUMENT_SIGNATURE_MEMBERS (SIGNATURE_ID, USER_ID, VOTE) "
            "values (:rid, :u, iif(:j > 0 and mod(:j, 2) = 0, 1, null)); "
            "else if (typ = 6) then insert into DOCUMENT_EXAMINATION_MEMBERS (EXAMINATION_ID, USER_ID, "
            "VOTE) values (:rid, :u, iif(:j > 0 and mod(:j, 2) = 0, 1, null)); "
            "j = j + 1; end end "
            "i = i + 1; end end"),
        {i0, n, me, s.users, c0, s.cards, s.processEvery, s.participants, plan, mine ? 1 : 0});
    const int d0 = Db::scalar(QStringLiteral("select min(ID) from DOCUMENT where ID>?"), {before}).toInt();
    // The log: five entries per document on average, by various users (the
    // measured one only with `mine`).
    Db::exec(
        QStringLiteral("execute block (n int = ?, d0 int = ?, nd int = ?, me int = ?, nu int = ?, "
                       "mine int = ?) as "
                       "declare i int = 0; begin while (i < n) do begin "
                       "insert into DOCUMENT_ACTIONS (DOCUMENT_ID, USER_ID, MESSAGE_TEXT, ATTACH_FLAG, "
                       "STATE_STEP) values (:d0 + mod(:i, :nd), iif(:mine = 1, :me + mod(:i * 7, :nu), "
                       ":me + 1 + mod(:i * 7, :nu - 1)), 'Согласовано', 0, mod(:i, 7)); i = i + 1; end end"),
        {qint64(n) * s.actions / s.documents, d0, n, me, s.users, mine ? 1 : 0});
    // Read marks: creators have read half of their documents at the current
    // stage; participants a third of theirs.
    Db::exec(QStringLiteral("insert into DOCUMENT_UNREAD (DOCUMENT_ID, USER_ID, STATE, UNREAD) "
                            "select ID, CREATOR_ID, STATUS, 0 from DOCUMENT where ID>=? and mod(ID, 2)=0"),
             {d0});
    const struct {
        const char *table, *key, *route;
    } routes[] = {{"CONSIDER", "CONSIDER_ID", "DOCUMENT_CONSIDER_ROUTE"},
                  {"AGREE", "AGREE_ID", "DOCUMENT_AGREE_ROUTE"},
                  {"SIGNATURE", "SIGNATURE_ID", "DOCUMENT_SIGNATURE_MEMBERS"},
                  {"EXAMINATION", "EXAMINATION_ID", "DOCUMENT_EXAMINATION_MEMBERS"}};
    for (const auto &r : routes)
        Db::exec(QStringLiteral("insert into DOCUMENT_UNREAD (DOCUMENT_ID, USER_ID, STATE, UNREAD) "
                                "select E.DOCUMENT_ID, R.USER_ID, D.STATUS, 0 from %1 R join %2 E on "
                                "E.ID=R.%3 join DOCUMENT D on D.ID=E.DOCUMENT_ID where E.DOCUMENT_ID>=? and "
                                "mod(R.ID, 3)=0")
                     .arg(QLatin1String(r.route), QLatin1String(r.table), QLatin1String(r.key)),
                 {d0});
}

// The users, the cards, the scheme and the documents. Returns the measured
// user's ID.
int seed(const Sizes &s) {
    Transaction t;
    const int root = rootDepartment();
    const int status = Db::scalar(QStringLiteral("select min(ID) from STATUS where VISIBLE=1")).toInt();
    const int post = Db::insertReturningId(QStringLiteral("insert into POST (NAME, POSTCOUNT, DEPARTMENT_ID) "
                                                          "values ('Исполнитель', ?, ?) returning ID"),
                                           {s.users, root});
    Db::exec(QStringLiteral("execute block (n int = ?, d int = ?, post int = ?, st int = ?) as "
                            "declare i int = 0; begin while (i < n) do begin "
                            "insert into USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, "
                            "CREATOR_ID) values ('Работник ' || lpad(:i, 5, '0') || ' Петр Ильич', "
                            "'dl-' || :i, '', :d, :post, :st, 0); i = i + 1; end end"),
             {s.users, root, post, status});
    const int me = Db::scalar(QStringLiteral("select ID from USERS where LOGIN='dl-0'")).toInt();
    Db::exec(QStringLiteral("execute block (n int = ?) as declare i int = 0; begin while (i < n) do begin "
                            "insert into DOCUMENT_CARD (NAME) values ('Вид-' || :i); i = i + 1; end end"),
             {s.cards});
    Db::exec(QStringLiteral("insert into PLAN_LIST (TITLE) values ('Маршрут списков')"));
    addDocuments(s, me, 0, s.documents, true);
    t.commit();
    return me;
}

// Other users' documents nine times as many again, numbered on after the
// first ones, without the user in any of them.
void grow(const Sizes &s, int me) {
    Transaction t;
    addDocuments(s, me, s.documents, s.documents * 9, false);
    t.commit();
}

struct Figure {
    qint64 statements = 0;
    qint64 trips = -1; // round trips over the link, -1 when not over one
    qint64 bareTrips = -1;
    double ms = -1; // to a tenth: small lists take a few milliseconds
    double bareMs = -1;
    int rows = -1;
};

void best(double &b, const QElapsedTimer &timer) {
    const double v = double(timer.nsecsElapsed()) / 1e6;
    b = b < 0 ? v : qMin(b, v);
}

void header(const QString &title) {
    out << QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8\n")
               .arg(title, -48)
               .arg(QStringLiteral("stmts"), 6)
               .arg(QStringLiteral("trips"), 6)
               .arg(QStringLiteral("ms"), 7)
               .arg(QStringLiteral("bare trips"), 10)
               .arg(QStringLiteral("bare ms"), 8)
               .arg(QStringLiteral("ratio"), 6)
               .arg(QStringLiteral("rows"), 6);
    out.flush();
}

// The list steps of one size, by name, for the growth comparison.
QList<std::pair<QString, Figure>> g_figures;

void print(const QString &what, const Figure &f) {
    g_figures.append({what, f});
    const QString ratio = f.bareMs > 0 ? QString::number(f.ms / f.bareMs, 'f', 2) : QStringLiteral("-");
    out << QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8\n")
               .arg(what.left(48), -48)
               .arg(f.statements, 6)
               .arg(Bench::trips(f.trips), 6)
               .arg(QString::number(f.ms, 'f', 1), 7)
               .arg(Bench::trips(f.bareTrips), 10)
               .arg(f.bareMs >= 0 ? QString::number(f.bareMs, 'f', 1) : QStringLiteral("-"), 8)
               .arg(ratio, 6)
               .arg(f.rows >= 0 ? QString::number(f.rows) : QString(), 6);
    out.flush();
}

// The window step and the bare statement, each warmed once and then the best
// of five (of three over the slow link), so a stray pause on the machine does
// not decide a ratio.
Figure compare(const std::function<void()> &window, const std::function<int()> &bare, QWidget *paint) {
    Figure f;
    bare();
    window();
    const int runs = Bench::overSlowLink() ? 3 : 5;
    for (int run = 0; run < runs; ++run) {
        qint64 before = Bench::roundTrips();
        QElapsedTimer timer;
        timer.start();
        f.rows = bare();
        best(f.bareMs, timer);
        if (before >= 0)
            f.bareTrips = Bench::roundTrips() - before;

        QCoreApplication::processEvents();
        Db::resetStatementCount();
        before = Bench::roundTrips();
        timer.start();
        window();
        QCoreApplication::processEvents();
        if (paint)
            paint->repaint();
        best(f.ms, timer);
        if (before >= 0)
            f.trips = Bench::roundTrips() - before;
        f.statements = Db::statementCount();
    }
    return f;
}

// The bare statement of a list: the rows it shows, fetched and nothing more.
template <class Statement> int bare(const Statement &st) {
    return Db::select(st.sql, st.params).size();
}

int bareSearch(const DocumentSearch::Criteria &c, int me) {
    const DocumentList::Condition criteria = DocumentSearch::condition(c);
    return bare(DocumentList::itemsStatement(DocumentList::searchCondition(criteria, me), me, true));
}

// Every category, the counters and the summary table in both modes; the
// searches too unless `listsOnly`.
void documentLists(TGenMDIForm *w, int me, bool listsOnly) {
    g_figures.clear();
    TDocumentForm *f = TDocumentForm::showFor(w, TDocumentForm::Entry::ByType);
    header(QStringLiteral("document lists"));
    for (const DocumentList::Category &c : DocumentList::categories()) {
        const int code = c.code;
        print(QStringLiteral("category ") + c.anchor,
              compare([&] { f->showCategory(code); },
                      [&] {
                          return bare(
                              DocumentList::itemsStatement(DocumentList::categoryCondition(code, me), me));
                      },
                      f));
    }
    print(QStringLiteral("counters"), compare([&] { f->loadCounters(); },
                                              [&] {
                                                  const auto c = DocumentList::unreadCounters(me);
                                                  return DocumentList::toMeSum(c) +
                                                         DocumentList::fromMeSum(c);
                                              },
                                              f));
    for (bool newElements : {true, false}) {
        TTotalTableForm *t = TTotalTableForm::open(w, newElements);
        print(newElements ? QStringLiteral("summary: new elements") : QStringLiteral("summary: all elements"),
              compare([&] { t->LoadTable(); },
                      [&] {
                          int n = 0;
                          for (const auto &part : {TotalTable::missions(me), TotalTable::documents(me)})
                              for (const auto &it : part)
                                  n += !newElements || it.unread ? 1 : 0;
                          return n;
                      },
                      t));
    }
    if (listsOnly) {
        Bench::closeAll(w);
        return;
    }
    DocumentSearch::Criteria byName;
    byName.name = QStringLiteral("Документ 1234");
    print(QStringLiteral("search: a phrase in the name"),
          compare([&] { f->showSearch(byName); }, [&] { return bareSearch(byName, me); }, f));
    DocumentSearch::Criteria byField;
    byField.cardId = Db::scalar(QStringLiteral("select ID from DOCUMENT_CARD where NAME='Вид-0'")).toInt();
    byField.fields.append({1, 1, QStringLiteral("Контрагент 0400"), 0});
    print(QStringLiteral("search: a field value on a card"),
          compare([&] { f->showSearch(byField); }, [&] { return bareSearch(byField, me); }, f));
    DocumentSearch::Criteria fieldAnyCard;
    fieldAnyCard.fields.append({1, 1, QStringLiteral("Контрагент 0400"), 0});
    print(QStringLiteral("search: a field value, any card"),
          compare([&] { f->showSearch(fieldAnyCard); }, [&] { return bareSearch(fieldAnyCard, me); }, f));
    Bench::closeAll(w);
}

void processViewer(TGenMDIForm *w, int me) {
    TProcessViewerForm *v = TProcessViewerForm::open(w, TProcessViewerForm::Entry::ByProcesses);
    header(QStringLiteral("process viewer"));
    for (const ViewerData::Category &c : ViewerData::categories()) {
        const QString anchor = c.anchor;
        print(QStringLiteral("category ") + anchor,
              compare([&] { v->showCategory(anchor); },
                      [&] { return bare(ViewerData::categoryStatement(anchor, me)); }, v));
    }
    ViewerData::SearchCriteria phrase;
    phrase.phrase = QStringLiteral("Процесс 123");
    print(QStringLiteral("search: a phrase in the title"),
          compare([&] { v->showSearch(phrase); },
                  [&] { return bare(ViewerData::searchStatement(phrase, me)); }, v));
    ViewerData::SearchCriteria current;
    current.status = ViewerData::SearchCriteria::Current;
    print(QStringLiteral("search: current"),
          compare([&] { v->showSearch(current); },
                  [&] { return bare(ViewerData::searchStatement(current, me)); }, v));
    Bench::closeAll(w);
}

// A fresh document in agreement with n participants, each in a section of
// its own in the first step, and a signing after it. With lastOne, every
// participant but the first has agreed already, so the first one's vote
// completes the element and moves the process on.
int agreementOf(const QList<int> &people, int n, bool lastOne) {
    Transaction t;
    const int card = Db::scalar(QStringLiteral("select ID from DOCUMENT_CARD where NAME='Вид-0'")).toInt();
    const int doc = Db::insertReturningId(
        QStringLiteral("insert into DOCUMENT (DOCUMENT_CARD_ID, NAME, CREATOR_ID, STATUS, DOCUMENT_VERSION) "
                       "values (?, 'Договор поставки', ?, 0, 1) returning ID"),
        {card, people.last()});
    const int process = Db::insertReturningId(
        QStringLiteral("insert into PROCESS_LIST (TITLE, DOCUMENT_ID, CREATOR_ID, PROCESS_VERSION) "
                       "values ('Согласование договора', ?, ?, 1) returning ID"),
        {doc, people.last()});
    const int agree = Db::insertReturningId(
        QStringLiteral("insert into AGREE (DOCUMENT_ID, PROCESS_ID) values (?, ?) returning ID"),
        {doc, process});
    for (int i = 0; i < n; ++i)
        Db::exec(
            QStringLiteral("insert into DOCUMENT_AGREE_ROUTE (AGREE_ID, STEP_ITEM, SECTION_ITEM, USER_ID, "
                           "ACTUAL) values (?, 1, ?, ?, 1)"),
            {agree, i + 1, people[i]});
    const int sign = Db::insertReturningId(
        QStringLiteral("insert into SIGNATURE (DOCUMENT_ID, PROCESS_ID) values (?, ?) returning ID"),
        {doc, process});
    Db::exec(QStringLiteral("insert into DOCUMENT_SIGNATURE_MEMBERS (SIGNATURE_ID, USER_ID) values (?, ?)"),
             {sign, people.last()});
    const QString element = QStringLiteral(
        "insert into PROCESS_ELEMENT (PROCESS_ID, PLACE_ITEM, ELEMENT_TYPE, ELEMENT_ID, TITLE) "
        "values (?, ?, ?, ?, 'Этап')");
    Db::exec(element, {process, 1, 3, agree});
    Db::exec(element, {process, 2, 4, sign});
    Processes::advanceProcess(process, 0, doc);
    if (lastOne)
        Db::exec(QStringLiteral("update DOCUMENT_AGREE_ROUTE set VOTE=1 where AGREE_ID=? and USER_ID<>?"),
                 {agree, people.first()});
    t.commit();
    return doc;
}

void stageActions(TGenMDIForm *w) {
    QList<int> people;
    for (const Row r : Db::select(QStringLiteral("select first 31 ID from USERS where LOGIN starting with "
                                                 "'dl-' and LOGIN<>'dl-0' order by ID")))
        people << r.toInt(QStringLiteral("ID"));
    // The voter reads the in-box as themselves.
    loginAs(people.first());
    TDocumentForm *f = TDocumentForm::showFor(w, TDocumentForm::Entry::ByDocuments);
    f->showCategory(2);
    out << QStringLiteral("  %1 %2 %3 %4\n")
               .arg(QStringLiteral("stage action (participants)"), -48)
               .arg(QStringLiteral("stmts"), 6)
               .arg(QStringLiteral("trips"), 6)
               .arg(QStringLiteral("ms"), 7);
    auto step = [&](const QString &what, const std::function<void()> &action) {
        const Bench::Cost c = Bench::timed(action);
        out << QStringLiteral("  %1 %2 %3 %4\n")
                   .arg(what.left(48), -48)
                   .arg(c.statements, 6)
                   .arg(Bench::trips(c), 6)
                   .arg(c.ms, 7);
        out.flush();
    };
    // The documents are made on the server's own port: that is not what is timed.
    auto prepared = [&](int n, bool lastOne) {
        Bench::Direct direct;
        return agreementOf(people, n, lastOne);
    };
    for (int n : {3, 30}) {
        const QString of = QStringLiteral(" (%1)").arg(n);
        int doc = prepared(n, false);
        step(QStringLiteral("agreement vote") + of +
                 (n == 3 ? QStringLiteral(", first after login") : QString()),
             [&] {
                 StageActions::agree({doc, people.first(), 2});
             });
        step(QStringLiteral("list refresh after it") + of, [&] {
            f->reloadList();
            QCoreApplication::processEvents();
            f->repaint();
        });
        doc = prepared(n, true);
        step(QStringLiteral("completing vote, advancement") + of, [&] {
            StageActions::agree({doc, people.first(), 2});
        });
        step(QStringLiteral("list refresh after it") + of, [&] {
            f->reloadList();
            QCoreApplication::processEvents();
            f->repaint();
        });
    }
    Bench::closeAll(w);
}

// The full base; smaller over the slow link, where the round trips matter
// and not the volume, and smaller again in growth mode, which adds nine
// times the others' documents.
Sizes sizes() {
    Sizes s;
    if (Bench::growth()) {
        s.documents = 20000;
        s.actions = 100000;
    } else if (Bench::overSlowLink()) {
        s.documents = 50000;
        s.actions = 250000;
    }
    return s;
}

void seedAndReport(const QString &mode, int &me) {
    const Sizes s = sizes();
    QElapsedTimer seeding;
    seeding.start();
    me = seed(s);
    out << mode
        << QStringLiteral(": seeded %1 users, %2 documents, %3 processes with %4 participants, %5 log "
                          "entries in %6 s\n")
               .arg(s.users)
               .arg(s.documents)
               .arg(s.documents / s.processEvery)
               .arg(s.participants)
               .arg(s.actions)
               .arg(seeding.elapsed() / 1000.0, 0, 'f', 1);
    out.flush();
}

// Other users' documents grown tenfold, the user's unchanged: the lists
// again and the ratio of the two sizes.
void growthRatios(TGenMDIForm *w, int me) {
    const Sizes s = sizes();
    const auto before = g_figures;
    QElapsedTimer seeding;
    seeding.start();
    {
        Bench::Direct direct;
        grow(s, me);
    }
    out << QStringLiteral("  grown: %1 more documents of others in %2 s; the same steps again\n")
               .arg(s.documents * 9)
               .arg(seeding.elapsed() / 1000.0, 0, 'f', 1);
    documentLists(w, me, true);
    out << QStringLiteral("  growth: others' documents %1 -> %2, the user's unchanged\n")
               .arg(s.documents)
               .arg(s.documents * 10)
        << QStringLiteral("  %1 %2 %3 %4 %5 %6\n")
               .arg(QStringLiteral("step"), -48)
               .arg(QStringLiteral("stmts"), 7)
               .arg(QStringLiteral("trips"), 9)
               .arg(QStringLiteral("ms"), 13)
               .arg(QStringLiteral("ratio"), 6)
               .arg(QStringLiteral("rows"), 11);
    for (int i = 0; i < before.size() && i < g_figures.size(); ++i) {
        const Figure &a = before[i].second;
        const Figure &b = g_figures[i].second;
        const double ratio = b.ms / qMax(a.ms, 0.1);
        out << QStringLiteral("  %1 %2 %3 %4 %5 %6%7\n")
                   .arg(before[i].first.left(48), -48)
                   .arg(QStringLiteral("%1/%2").arg(a.statements).arg(b.statements), 7)
                   .arg(QStringLiteral("%1/%2").arg(Bench::trips(a.trips), Bench::trips(b.trips)), 9)
                   .arg(QStringLiteral("%1/%2").arg(a.ms, 0, 'f', 1).arg(b.ms, 0, 'f', 1), 13)
                   .arg(QString::number(ratio, 'f', 2), 6)
                   .arg(QStringLiteral("%1/%2").arg(a.rows).arg(b.rows), 11)
                   .arg(b.ms > 1.2 * qMax(a.ms, 5.0) ? QStringLiteral("  above 1.2") : QString());
    }
    out.flush();
}

void run(const QString &mode, int me) {
    loginAs(me);
    auto w = mainWindow();
    Documents::install(w.get());
    Processes::install(w.get());
    out << mode << "\n";
    documentLists(w.get(), me, Bench::growth());
    if (Bench::growth()) {
        growthRatios(w.get(), me);
        return;
    }
    processViewer(w.get(), me);
    stageActions(w.get());
}

// The embedded base comes from `seeded` when that file exists; otherwise it
// is seeded here and, with a file named, kept there for the next run.
bool openSeeded(Env &env, const QString &seeded, int &me) {
    if (!seeded.isEmpty() && QFile::exists(seeded)) {
        TDM::instance()->close();
        QFile::remove(env.dbPath());
        if (!QFile::copy(seeded, env.dbPath()) || !env.open()) {
            out << "embedded: cannot open " << seeded << "\n";
            return false;
        }
        me = userIdByLogin(QStringLiteral("dl-0"));
        out << "embedded: seeded base from " << seeded << "\n";
        return true;
    }
    seedAndReport(QStringLiteral("embedded"), me);
    if (seeded.isEmpty())
        return true;
    // Closed first, so the copy holds every page written.
    TDM::instance()->close();
    QFile::remove(seeded);
    if (!QFile::copy(env.dbPath(), seeded))
        out << "embedded: cannot keep the seeded base in " << seeded << "\n";
    if (env.open())
        return true;
    out << "embedded: cannot reopen " << env.dbPath() << "\n";
    return false;
}

} // namespace

int main(int argc, char *argv[]) {
    OrvelinApplication app(argc, argv);
    QStringList args = Bench::arguments(argc, argv);
    QString seeded;
    if (const qsizetype at = args.indexOf(QStringLiteral("--seeded")); at >= 0 && at + 1 < args.size()) {
        seeded = args.takeAt(at + 1);
        args.removeAt(at);
    }
    TDM dm;
    // Seeding runs statements over a million rows.
    return Bench::runModes(args, true, [&seeded](const QString &mode, Env &env) {
        int me = 0;
        if (mode == QLatin1String("embedded")) {
            if (!openSeeded(env, seeded, me))
                return false;
        } else {
            Bench::Direct direct;
            seedAndReport(QStringLiteral("server"), me);
        }
        run(mode, me);
        return true;
    });
}
