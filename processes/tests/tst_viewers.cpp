/*
 * Qt tests for the process viewer, the process search form and the process card, driven the way a
 * user drives them: side-menu buttons, panel links, search fields and card buttons. Each test
 * starts from init, which builds a fresh Env with three users, a document card and a plan, logs in
 * as "me" and installs the processes module into a main window. The main window's open-mission and
 * open-document hooks are recorded into `opened`. The helpers insert rows straight through Db, and
 * the tests then check grid contents, status texts, dialogs captured by Msg::Recorder, the number
 * of statements a screen costs, and the database state after an action. Creation times are spaced
 * a minute apart, so newest-first orders are fixed.
 */
#include "tests/support/ProbeForm.h"
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/HtmlGrid.h"
#include "core/SidePanel.h"
#include "core/TChildForm.h"
#include "core/TGenMDIForm.h"
#include "processes/ProcessWindows.h"
#include "processes/ProcessesModule.h"
#include "processes/StageActions.h"
#include "processes/TProcessForm.h"
#include "processes/TProcessSearchForm.h"
#include "processes/TProcessViewerForm.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

using namespace TestSupport;

// Test fixture: the private helpers build data and reach into the forms, and the private slots are
// the test cases run by QtTest in declaration order, each between init and cleanup.
class TstViewers : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // The main window under test; cleanup resets it before env so that the windows are torn down
    // while the database environment still exists.
    std::unique_ptr<TGenMDIForm> w;
    // User, document card and plan ids, recreated by init for every test; `card` and `plan` are
    // attached to every document and process the helpers insert.
    int me = 0, other = 0, stranger = 0, card = 0, plan = 0;
    // A repeated title overwrites the entry, so it keeps the newest id;
    // statementsDoNotGrowWithRows also uses its size to number new titles.
    QMap<QString, int> ids; // processes by title
    QStringList opened;     // what the card asked the main window to open
    int minute = 0;         // creation times go up by a minute per process

    // Inserts a document of the test card, created by "me"; `returned` goes to RETURN_TO_IMPROVE,
    // and a value of 1 is what makes currentRows expect the returned mark.
    int document(const QString &name, int status, int returned = 0) {
        return Db::insertReturningId("insert into DOCUMENT (DOCUMENT_CARD_ID, NAME, CREATOR_ID, STATUS,"
                                     " RETURN_TO_IMPROVE) values (?, ?, ?, ?, ?) returning ID",
                                     {card, name, me, status, returned});
    }
    // A process created a minute after the one before; finished when asked.
    int process(const QString &title, int creator, int doc = -1, int version = 1, bool finished = false) {
        // With the default doc of -1 the process has no document; every process gets the test
        // plan, which the card shows as its scheme.
        const int id = Db::insertReturningId("insert into PROCESS_LIST (TITLE, CREATOR_ID, DOCUMENT_ID,"
                                             " PROCESS_VERSION, PLAN_ID) values (?, ?, ?, ?, ?) returning ID",
                                             {title, creator, doc, version, plan});
        // The first process (minute 1) is dated 599 minutes before now, the second 598, and so on,
        // so every creation time stays in the past and later calls sort as newer.
        const QDateTime created = QDateTime::currentDateTime().addSecs(60 * (++minute - 600));
        // A finished process ends 30 seconds after its creation; a running one gets a null finish,
        // which is what `ended` and the current lists test for.
        Db::exec("update PROCESS_LIST set CREATE_DATETIME=?, FINISH_DATETIME=? where ID=?",
                 {created, finished ? QVariant(created.addSecs(30)) : Db::nullTimestamp(), id});
        ids[title] = id;
        return id;
    }
    // An element of the process: 's' started (running), 'f' finished, '-' not started.
    void element(int proc, int place, int type, int row, char state, const QString &title = "Элемент") {
        // All element times are an hour in the past; 's' sets only the start, 'f' a start and a
        // finish one minute later, and '-' neither.
        const QDateTime t = QDateTime::currentDateTime().addSecs(-3600);
        Db::exec("insert into PROCESS_ELEMENT (PROCESS_ID, PLACE_ITEM, ELEMENT_TYPE, ELEMENT_ID, TITLE,"
                 " START_DATETIME, FINISH_DATETIME) values (?, ?, ?, ?, ?, ?, ?)",
                 {proc, place, type, row, title, state == '-' ? Db::nullTimestamp() : QVariant(t),
                  state == 'f' ? QVariant(t.addSecs(60)) : Db::nullTimestamp()});
    }
    // Every process so far gets the elements a launch writes, if it has none
    // yet: a process without elements is a launch abandoned between its steps.
    static void launchAll() {
        // Adds one element at place 100 of type 8 to each process that has none. Processes created
        // after a call stay elementless, which is how buildLists and searchPhrase make launches
        // abandoned between their steps.
        Db::exec("insert into PROCESS_ELEMENT (PROCESS_ID, PLACE_ITEM, ELEMENT_TYPE, TITLE)"
                 " select P.ID, 100, 8, 'В архив' from PROCESS_LIST P"
                 " where not exists (select 1 from PROCESS_ELEMENT E where E.PROCESS_ID=P.ID)");
    }
    // Inserts a stage row into the named table and returns its id; the table name is spliced into
    // the statement, and this file passes only literal names.
    static int stageRow(const char *table, int proc, int doc, int status) {
        return Db::insertReturningId(QStringLiteral("insert into %1 (DOCUMENT_ID, PROCESS_ID, STATUS) values"
                                                    " (?, ?, ?) returning ID")
                                         .arg(QLatin1String(table)),
                                     {doc, proc, status});
    }
    // A running agreement with one route row.
    int agreement(int proc, int doc, int user, int vote, int actual = 1) {
        // Stage row with status 1 plus one route row at step 1, section 1; the categories data
        // treat vote 0 with actual 1 as waiting for that user, and vote 1 or actual 0 as not
        // waiting.
        const int row = stageRow("AGREE", proc, doc, 1);
        Db::exec("insert into DOCUMENT_AGREE_ROUTE (AGREE_ID, STEP_ITEM, SECTION_ITEM, USER_ID, VOTE, ACTUAL)"
                 " values (?, 1, 1, ?, ?, ?)",
                 {row, user, vote, actual});
        // The agreement is also recorded as a started type-3 element at place 1, which the stage
        // column of the lists reads.
        element(proc, 1, 3, row, 's');
        return row;
    }
    // Inserts a mission in the process for `worker`, always created by `other`; the document
    // defaults to a null id rather than -1.
    int mission(int proc, int worker, int status, const QVariant &doc = Db::nullInt()) {
        return Db::insertReturningId("insert into MISSION (TITLE, WORKER_ID, CREATOR_ID, STATUS, PROCESS_ID,"
                                     " DOCUMENT_ID) values ('Поручение', ?, ?, ?, ?, ?) returning ID",
                                     {worker, other, status, proc, doc});
    }

    // Returns null when no viewer window is open, which the tests use to check whether a button
    // created one.
    TProcessViewerForm *viewer() const {
        return qobject_cast<TProcessViewerForm *>(w->findChildWindow(QStringLiteral("ProcessViewer")));
    }
    // Clicks the named side-menu button and returns whichever viewer is open afterwards, possibly
    // the same instance as before.
    TProcessViewerForm *pressButton(const char *button) {
        w->sideButton(QString::fromLatin1(button))->click();
        return viewer();
    }
    // Emits the panel's link signal directly, as a click on that anchor in the side panel would.
    static void click(TProcessViewerForm *v, const QString &anchor) {
        emit v->ProcessPanels->linkActivated(anchor);
    }
    // Finds the last column whose header text matches and returns its cells top to bottom, with
    // empty strings for missing items. When no column matches, the result is the single entry "<no
    // column>", so a comparison can assert that a column is absent.
    static QStringList column(const TProcessViewerForm *v, const QString &header) {
        int c = -1;
        for (int i = 0; i < v->Grid->columnCount(); ++i)
            if (v->Grid->horizontalHeaderItem(i) && v->Grid->horizontalHeaderItem(i)->text() == header)
                c = i;
        QStringList out;
        if (c < 0)
            return {QStringLiteral("<no column>")};
        for (int r = 0; r < v->Grid->rowCount(); ++r)
            out << (v->Grid->item(r, c) ? v->Grid->item(r, c)->text() : QString());
        return out;
    }
    // Titles shown, without the version suffix.
    static QString titles(const TProcessViewerForm *v) {
        if (v->isPlaceholderShown())
            return QStringLiteral("-");
        QStringList out;
        for (const ViewerData::Item &it : v->items())
            out << it.title;
        return out.join(QStringLiteral(", "));
    }
    // Selects by position in items(), relying on the grid rows following the order of items().
    void selectTitle(TProcessViewerForm *v, const QString &title) {
        for (int r = 0; r < v->items().size(); ++r)
            if (v->items().at(r).title == title) {
                v->Grid->selectRow(r);
                return;
            }
        QFAIL(qPrintable("no row " + title));
    }
    // The search form closes itself; the viewer becomes active and reads its slots.
    void backTo(TChildForm *f) {
        // Flushes posted deferred deletions first so the search form that closed itself is really
        // gone before the viewer is shown and activated.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w->showChild(f);
        f->activated();
    }
    TProcessSearchForm *searchForm() const {
        return qobject_cast<TProcessSearchForm *>(w->findChildWindow(QStringLiteral("ProcessSearchForm1")));
    }
    TProcessForm *openCard(int process) {
        // A card opened this way is found as "DocProcessViewForm1"; a card opened from the viewer
        // is named "ProcessViewForm1".
        ProcessWindows::showProcess(w.get(), process);
        return qobject_cast<TProcessForm *>(w->findChildWindow(QStringLiteral("DocProcessViewForm1")));
    }
    // Runs a query with one id parameter and returns its single value as an int; a null or missing
    // value gives 0.
    static int value(const QString &sql, int id) { return Db::scalar(sql, {id}).toInt(); }
    // A process counts as ended exactly when FINISH_DATETIME is not null.
    static bool ended(int proc) {
        return !Db::scalar("select FINISH_DATETIME from PROCESS_LIST where ID=?", {proc}).isNull();
    }

    // Processes of every kind around "me": launched by me or others, waiting
    // for me in each way or not, current and finished, restarted documents.
    void buildLists() {
        // Launched by me: a running document, a restarted one (its old
        // process ended), two without a document, one finished.
        process("Мой текущий", me, document("Приказ", 2));
        // A document with RETURN_TO_IMPROVE set, run twice: version 1 is finished and version 2
        // runs an agreement waiting for `other`, so the current lists show only the new version
        // and the archive shows the old one.
        const int restarted = document("Письмо", 2, 1);
        process("Старая версия", me, restarted, 1, true);
        const int fresh = process("Новая версия", me, restarted, 2);
        agreement(fresh, restarted, other, 0);
        process("Без документа 1", me);
        process("Без документа 2", me);
        process("Мой завершенный", me, document("Отчет", 7), 1, true);

        // Launched by others, waiting for me in each of the ways.
        const int d1 = document("Договор", 2);
        // Other's document in agreement, with the route row waiting for "me".
        agreement(process("Согласовать мне", other, d1), d1, me, 0);
        const int d2 = document("Заявка", 1);
        const int p2 = process("Рассмотреть мне", other, d2);
        // Consideration stage with a route row for "me" that has vote 0 and actual 1.
        const int consider = stageRow("CONSIDER", p2, d2, 1);
        Db::exec("insert into DOCUMENT_CONSIDER_ROUTE (CONSIDER_ID, STEP_ITEM, SECTION_ITEM, USER_ID, VOTE,"
                 " ACTUAL) values (?, 1, 1, ?, 0, 1)",
                 {consider, me});
        const int d3 = document("Акт", 3);
        const int p3 = process("Подписать мне", other, d3);
        // Signature stage whose actual member is "me".
        Db::exec("insert into DOCUMENT_SIGNATURE_MEMBERS (SIGNATURE_ID, USER_ID, ACTUAL) values (?, ?, 1)",
                 {stageRow("SIGNATURE", p3, d3, 1), me});
        const int d4 = document("Справка", 4);
        const int p4 = process("Зарегистрировать мне", other, d4);
        // Registration row for "me" with status 1.
        Db::exec("insert into REGISTRATION (DOCUMENT_ID, PROCESS_ID, USER_ID, STATUS) values (?, ?, ?, 1)",
                 {d4, p4, me});
        const int d5 = document("Распоряжение", 5);
        const int p5 = process("Ознакомиться мне", other, d5);
        Db::exec(
            "insert into DOCUMENT_EXAMINATION_MEMBERS (EXAMINATION_ID, USER_ID, ACTUAL) values (?, ?, 1)",
            {stageRow("EXAMINATION", p5, d5, 1), me});
        // Mission in status 2 with "me" as its worker.
        mission(process("Поручение мне", other), me, 2);
        // Mission whose worker is `other`, with "me" only an actual member of its workgroup.
        const int group = mission(process("Группа мне", other), other, 1);
        Db::exec("insert into MISSION_WORKGROUP (MISSION_ID, USER_ID, ACTUAL) values (?, ?, 1)", {group, me});
        // The process is finished, so this mission for "me" puts it in the archive to me and not
        // in the current lists.
        mission(process("Завершен мне", other, -1, 1, true), me, 1);

        // Launched by others and not waiting for me.
        const int d6 = document("Служебная", 2);
        // "Me" has already voted (vote 1).
        agreement(process("Уже согласовал", other, d6), d6, me, 1);
        const int d7 = document("Записка", 2);
        // "Me" waits only on a route row that is no longer actual (actual 0).
        agreement(process("Старый маршрут", other, d7), d7, me, 0, 0);
        // Mission for "me" in status 7.
        mission(process("Поручение закрыто", other), me, 7);
        const int d8 = document("Чужой", 2);
        // Waits only for `stranger`, the sole process he sees in the stranger rows of the
        // categories data.
        agreement(process("Чужой процесс", other, d8), d8, stranger, 0);
        // Gives the elementless processes above their launch element; the two abandoned ones are
        // created after it and stay without elements.
        launchAll();

        // Abandoned between its steps by me, its mission prepared for me: in
        // no list and no counter.
        mission(process("Брошенный запуск", me, document("Брошенный", 0)), me, 0);
        mission(process("Брошенный мне", other), me, 0);
    }

private slots:
    // Every test gets a fresh environment and fresh ids; the per-test fields are reset as well
    // because the fixture object lives through all tests.
    void init() {
        env = std::make_unique<Env>();
        const int dep = rootDepartment();
        const int st = addStatus("Сотрудник");
        me = addUser("Иванов Иван Иванович", "me", "x", dep, st);
        other = addUser("Петров Пётр Петрович", "other", "x", dep, st);
        stranger = addUser("Сидоров Сидор", "stranger", "x", dep, st);
        card = Db::insertReturningId("insert into DOCUMENT_CARD (NAME) values ('Входящий') returning ID");
        plan =
            Db::insertReturningId("insert into PLAN_LIST (TITLE) values ('Согласование писем') returning ID");
        ids.clear();
        opened.clear();
        minute = 0;
        // Logging in comes before the main window is created and the module installed; categories
        // logs in again later, before it opens the viewer.
        loginAs(me);
        w = mainWindow();
        Processes::install(w.get());
        // The hooks turn every request into a line of `opened` such as "mission 5 0"; the document
        // flag appears as a number, as the "document %2 0" expectations of openElement show.
        w->onOpenMission = [this](int m, int d) { opened << QStringLiteral("mission %1 %2").arg(m).arg(d); };
        w->onOpenDocument = [this](int d, bool mission) {
            opened << QStringLiteral("document %1 %2").arg(d).arg(mission);
        };
    }
    void cleanup() {
        // The window goes before the environment; the reverse order would destroy the database
        // environment under live forms.
        w.reset();
        env.reset();
    }

    // Every category for a user: which processes, in which order, with
    // which status text; each list is one statement.
    void categories_data() {
        // Titles are expected newest first; the strings are those of buildLists and the status
        // texts carry the count in bold.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QString>("titles");
        QTest::addColumn<QString>("status");
        // Eleven rows, seven to "me" plus four from "me". The finished, superseded and abandoned
        // processes are excluded, and only version 2 of the restarted document appears.
        QTest::newRow("current: mine and to me, newest version only")
            << "me"
            << "AllActiveProcess"
            << "Группа мне, Поручение мне, Ознакомиться мне, Зарегистрировать мне, Подписать мне, "
               "Рассмотреть мне, Согласовать мне, Без документа 2, Без документа 1, Новая версия, Мой текущий"
            << "Количество всех текущих процессов:  <b>11</b>";
        QTest::newRow("to me: each way of waiting")
            << "me"
            << "AllProcessToMe"
            << "Группа мне, Поручение мне, Ознакомиться мне, Зарегистрировать мне, Подписать мне, "
               "Рассмотреть мне, Согласовать мне"
            << "Количество процессов мне:  <b>7</b>";
        QTest::newRow("from me: both without a document")
            << "me"
            << "AllProcessFromMe"
            << "Без документа 2, Без документа 1, Новая версия, Мой текущий"
            << "Количество процессов от меня:  <b>4</b>";
        QTest::newRow("archive to me: something still open")
            << "me"
            << "ArchiveProcessToMe"
            << "Завершен мне"
            << "Количество завершенных процессов мне:  <b>1</b>";
        QTest::newRow("archive from me: the superseded process too")
            << "me"
            << "ArchiveProcessFromMe"
            << "Мой завершенный, Старая версия"
            << "Количество завершенных процессов от меня:  <b>2</b>";
        // The stranger sees only the process waiting for him, and the empty lists show the
        // placeholder and a "none" status.
        QTest::newRow("stranger: one waiting") << "stranger"
                                               << "AllActiveProcess"
                                               << "Чужой процесс"
                                               << "Количество всех текущих процессов:  <b>1</b>";
        QTest::newRow("stranger: nothing of his own") << "stranger"
                                                      << "AllProcessFromMe"
                                                      << "-"
                                                      << "Нет процессов от меня";
        QTest::newRow("stranger: empty archive") << "stranger"
                                                 << "ArchiveProcessToMe"
                                                 << "-"
                                                 << "Нет завершенных процессов мне";
    }
    void categories() {
        QFETCH(QString, user);
        QFETCH(QString, anchor);
        QFETCH(QString, titles);
        QFETCH(QString, status);
        buildLists();
        // The data exists before the viewer is opened, so the list must come from the clicked
        // anchor.
        loginAs(user == "me" ? me : stranger);
        TProcessViewerForm *v = pressButton("ProcessViewerFormBtn");
        QVERIFY(v);
        // Counting starts after the viewer is open, so only the clicked list is measured: one
        // statement per list, whatever its size.
        Db::resetStatementCount();
        click(v, anchor);
        QCOMPARE(Db::statementCount(), 1);
        QCOMPARE(this->titles(v), titles);
        QCOMPARE(v->StatusBar->text(), status);
        QCOMPARE(v->lastAnchor(), anchor);
        // An empty list is one placeholder row whose text sits in column 1 spanning several
        // columns, and nothing is selected (id 0).
        if (titles == "-") {
            QCOMPARE(v->Grid->rowCount(), 1);
            QVERIFY(v->Grid->columnSpan(0, 1) > 1);
            QCOMPARE(v->Grid->item(0, 1)->text(), QStringLiteral("Нет процессов"));
            QCOMPARE(v->selectedProcess(), 0);
        }
    }

    // What the rows of the current list show: the running stage with its
    // hint, the returned mark, the version, the document with its card.
    void currentRows() {
        buildLists();
        // This button opens the viewer already listing all current processes, as the bold heading
        // confirms.
        TProcessViewerForm *v = pressButton("ProcessCurrentBtn");
        QVERIFY(v);
        QCOMPARE(v->ProcessStatusLabel->text(), QStringLiteral("<b>Все текущие процессы</b>"));
        // The current list has no finish column.
        QCOMPARE(column(v, "Завершен"), QStringList{"<no column>"});
        const QStringList names = column(v, "Наименование");
        const QStringList docs = column(v, "Документ");
        // Grid cells carry the version suffix that titles() leaves out, and a process without a
        // document shows none.
        const int fresh = int(names.indexOf("Новая версия (версия 2)"));
        const int mine = int(names.indexOf("Мой текущий (версия 1)"));
        const int bare = int(names.indexOf("Без документа 1"));
        QVERIFY(fresh >= 0 && mine >= 0 && bare >= 0);
        QCOMPARE(docs[fresh], QStringLiteral("Письмо"));
        QCOMPARE(docs[bare], QString());
        // The stage and document columns are addressed by their fixed indices 1 and 3.
        const int stage = 1, doc = 3;
        // The document cell's tooltip is the name of the document card.
        QCOMPARE(v->Grid->item(fresh, doc)->toolTip(), QStringLiteral("Входящий"));
        // Sent back during agreement: the returned mark beside the stage.
        QVERIFY(v->Grid->html(fresh, stage).contains("idx:8"));
        // The returned process's stage cell holds both the idx:8 and idx:2 markers, and its
        // tooltip puts the returned text above the stage name; the process waiting for "me" lacks
        // idx:8.
        QVERIFY(v->Grid->html(fresh, stage).contains("idx:2"));
        QCOMPARE(v->Grid->item(fresh, stage)->toolTip(),
                 QStringLiteral("На доработку\nСогласование документа"));
        // Nothing running: an empty stage.
        QCOMPARE(v->Grid->html(mine, stage), QString());
        const int toMe = int(names.indexOf("Согласовать мне (версия 1)"));
        QCOMPARE(v->Grid->item(toMe, stage)->toolTip(), QStringLiteral("Согласование документа"));
        QVERIFY(!v->Grid->html(toMe, stage).contains("idx:8"));

        // The archive lists show the finish and no stage.
        click(v, "ArchiveProcessFromMe");
        QCOMPARE(column(v, "Этап"), QStringList{"<no column>"});
        QCOMPARE(column(v, "Наименование").first(), QStringLiteral("Мой завершенный (версия 1)"));
        // Finish times use the form dd.mm.yy, two spaces, hh:mm.
        QVERIFY(column(v, "Завершен")
                    .first()
                    .contains(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d\\d  \\d\\d:\\d\\d$")));
    }

    // A list costs the same number of statements for 2 processes as for 20.
    void statementsDoNotGrowWithRows_data() {
        QTest::addColumn<QString>("anchor");
        // One data row per category the viewer knows, named after its anchor.
        for (const ViewerData::Category &c : ViewerData::categories())
            QTest::newRow(qPrintable(c.anchor)) << c.anchor;
    }
    void statementsDoNotGrowWithRows() {
        QFETCH(QString, anchor);
        // Every second process is finished and every third (i % 3 == 0) is launched by `other`;
        // each gets an agreement and a mission waiting for "me", so every category gains rows.
        auto add = [this](int n) {
            for (int i = 0; i < n; ++i) {
                const bool finished = i % 2 == 1;
                const int d = document(QStringLiteral("Документ %1").arg(ids.size()), 2);
                const int p =
                    process(QStringLiteral("Процесс %1").arg(ids.size()), i % 3 ? me : other, d, 1, finished);
                agreement(p, d, me, 0);
                mission(p, me, 1);
            }
        };
        TProcessViewerForm *v = pressButton("ProcessViewerFormBtn");
        add(2);
        Db::resetStatementCount();
        click(v, anchor);
        // The cost of the small list is recorded, 18 processes are added, and the same anchor must
        // cost the same number of statements.
        const qint64 few = Db::statementCount();
        const int fewRows = int(v->items().size());
        add(18);
        Db::resetStatementCount();
        click(v, anchor);
        QCOMPARE(Db::statementCount(), few);
        // The larger count of rows proves the second load really listed the new processes.
        QVERIFY2(v->items().size() > fewRows, qPrintable(titles(v)));
    }

    // The buttons of the side menu show their panels; "Текущие процессы"
    // lists at once, "Найти процесс" opens the search.
    void sideMenuButtons() {
        // Returns the names of the visible panels among the four, in a fixed order, joined by
        // spaces.
        auto shown = [](TProcessViewerForm *v) {
            QStringList out;
            for (const char *p : {"CurrentProcess", "ProcessPanel", "AllProcess", "ArchiveProcess"})
                if (v->ProcessPanels->isPanelVisible(v->ProcessPanels->panelIndex(QString::fromLatin1(p))))
                    out << QString::fromLatin1(p);
            return out.join(' ');
        };
        TProcessViewerForm *v = pressButton("ProcessViewerFormBtn");
        QCOMPARE(shown(v), QStringLiteral("ProcessPanel AllProcess ArchiveProcess"));
        QCOMPARE(v->windowTitle(), QStringLiteral("Обозреватель процессов"));
        // Every menu button reuses the viewer already open and only switches which panels are
        // visible.
        QCOMPARE(pressButton("ProcessesByTypeBtn"), v); // the one viewer again
        QCOMPARE(shown(v), QStringLiteral("AllProcess"));
        QCOMPARE(pressButton("ProcessArchiveBtn"), v);
        QCOMPARE(shown(v), QStringLiteral("ArchiveProcess"));
        // The archive button only shows its panel and lists nothing, so no anchor has been used
        // yet.
        QVERIFY(v->lastAnchor().isEmpty());
        QCOMPARE(pressButton("ProcessCurrentBtn"), v);
        QCOMPARE(shown(v), QStringLiteral("CurrentProcess"));
        // The current button also lists at once, recording the current anchor.
        QCOMPARE(v->lastAnchor(), QStringLiteral("AllActiveProcess"));
        // An open viewer is only brought forward by the search button.
        QCOMPARE(pressButton("ProcessSearchBtn"), v);
        QVERIFY(!searchForm());
        QCOMPARE(shown(v), QStringLiteral("CurrentProcess"));

        // After closing, the deferred deletion is flushed so the viewer is really gone; the search
        // button then creates a new viewer together with a search form.
        v->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        v = pressButton("ProcessSearchBtn");
        QVERIFY(v);
        QCOMPARE(shown(v), QStringLiteral("ProcessPanel"));
        QVERIFY(searchForm());
        QCOMPARE(searchForm()->windowTitle(), QStringLiteral("Поиск процесса"));
        // Closing the viewer closes its search.
        v->closeWindow();
        // The search form is destroyed together with its viewer once deletions run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!searchForm());
    }

    // The phrase is matched literally: "%", "_" and apostrophes stand for
    // themselves; only the user's own processes are searched.
    void searchPhrase_data() {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("titles");
        // Each phrase must match only titles containing it literally, so "%", "_", "'" and "\"
        // find their own title and not the near-twins that searchPhrase also creates.
        QTest::newRow("percent") << "50%"
                                 << "Скидка 50% на всё";
        QTest::newRow("underscore") << "План_А"
                                    << "План_А";
        QTest::newRow("apostrophe") << "'Срочно'"
                                    << "Письмо 'Срочно'";
        QTest::newRow("backslash") << "\\"
                                   << "Путь C:\\дела";
        // Both discount titles of "me" match and are listed newest first; the one by `other` and
        // the abandoned one are left out.
        QTest::newRow("plain word, newest first") << "Скидка"
                                                  << "Скидка 50 на всё, Скидка 50% на всё";
        QTest::newRow("nothing found") << "Отчет за квартал"
                                       << "-";
        // The pattern grows past the title's length; it must still be searched.
        QTest::newRow("box at full length") << QString(255, QChar(0x42F)) << QString(255, QChar(0x42F));
        // Literal percent signs match no title.
        QTest::newRow("only percent signs") << QString(200, QLatin1Char('%')) << "-";
    }
    void searchPhrase() {
        QFETCH(QString, phrase);
        QFETCH(QString, titles);
        process("Скидка 50% на всё", me);
        process("Скидка 50 на всё", me);
        process("План_А", me);
        process("ПланБА", me);
        process("Письмо 'Срочно'", me);
        process("Письмо Срочно", me);
        process("Путь C:\\дела", me);
        process("Скидка 50% чужая", other);
        // The full-length title that the last data rows search for.
        process(QString(255, QChar(0x42F)), me);
        launchAll();
        // Created after launchAll, so it has no elements and must stay out of the results though
        // its title matches.
        process("Скидка 50% брошенная", me); // a launch abandoned between its steps

        TProcessViewerForm *v = pressButton("ProcessSearchBtn");
        TProcessSearchForm *s = searchForm();
        QVERIFY(s);
        // The text is typed into the focused box, and the next check proves the box accepted the
        // whole phrase, including the 255-character one.
        s->FindText->setFocus();
        typeText(s->FindText, phrase);
        QCOMPARE(s->FindText->text(), phrase);
        Db::resetStatementCount();
        s->FindBtn->click();
        // The search form closes itself after searching; backTo flushes it and makes the viewer
        // read the result.
        backTo(v);
        QVERIFY(!searchForm());
        // The search costs one statement.
        QCOMPARE(Db::statementCount(), 1);
        QCOMPARE(this->titles(v), titles);
        QCOMPARE(v->ProcessStatusLabel->text(), QStringLiteral("<b>Результаты поиска</b>"));
        // The status shows the count of titles found, or the "none" text when nothing matched.
        QCOMPARE(v->StatusBar->text(),
                 titles == "-"
                     ? QStringLiteral("Нет процессов")
                     : QStringLiteral("Найдено процессов:  <b>%1</b>").arg(titles.split(", ").size()));
    }

    // Status and periods; a search with no condition is refused and the form stays.
    void searchConditions() {
        process("Давний", me, -1, 1, true);
        // Moves "Давний" back to created 20 days ago and finished 10 days ago, both at 10:00; the
        // other finished processes end today.
        Db::exec("update PROCESS_LIST set CREATE_DATETIME=?, FINISH_DATETIME=? where ID=?",
                 {QDateTime(QDate::currentDate().addDays(-20), QTime(10, 0)),
                  QDateTime(QDate::currentDate().addDays(-10), QTime(10, 0)), ids["Давний"]});
        process("Завершен раньше", me, document("Первый", 7), 1, true);
        process("Завершен позже", me, document("Второй", 7), 1, true);
        process("Идет", me, document("Третий", 2));
        process("Чужой завершенный", other, -1, 1, true);
        launchAll();

        TProcessViewerForm *v = pressButton("ProcessSearchBtn");
        TProcessSearchForm *s = searchForm();
        Msg::Recorder rec;
        // Searching with nothing checked shows one warning and keeps the same form open.
        s->FindBtn->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].text, QStringLiteral("Условия поиска не заданы."));
        QCOMPARE(rec.shown[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(rec.shown[0].icon, QMessageBox::Warning);
        QCOMPARE(searchForm(), s);
        // A checked period without dates is no condition either.
        s->UseCreateDate->setChecked(true);
        // The period is checked but both dates hold the form's "no date" value, so the search is
        // refused a second time.
        s->CreateDateFrom->setDate(TProcessSearchForm::noDate());
        s->CreateDateTo->setDate(TProcessSearchForm::noDate());
        s->FindBtn->click();
        QCOMPARE(rec.shown.size(), 2);
        s->UseCreateDate->setChecked(false);

        s->UseStatus->setChecked(true);
        QCOMPARE(s->Status->currentText(), QStringLiteral("Текущий"));
        // The status box starts on the current status; index 1 selects the finished processes,
        // which are listed newest first.
        s->Status->setCurrentIndex(1);
        s->FindBtn->click();
        backTo(v);
        // Only "me"'s finished processes are listed; `other`'s is left out.
        QCOMPARE(titles(v), QStringLiteral("Завершен позже, Завершен раньше, Давний"));
        // Search results keep the stage column, and finished rows show a real finish time instead
        // of a dash.
        QCOMPARE(column(v, "Этап").size(), 3);
        QVERIFY(!column(v, "Завершен").contains(QStringLiteral("—")));

        // The period of completion, its end day included.
        click(v, "FindProcess");
        s = qobject_cast<TProcessSearchForm *>(w->findChildWindow(QStringLiteral("ProcessSearchForm1")));
        QVERIFY(s);
        s->UseFinishDate->setChecked(true);
        // "Давний" finished at 10:00 on the last day of the period, so the end day must be
        // included; the processes finished today fall outside it.
        s->FinishDateFrom->setDate(QDate::currentDate().addDays(-11));
        s->FinishDateTo->setDate(QDate::currentDate().addDays(-10));
        s->FindBtn->click();
        backTo(v);
        QCOMPARE(titles(v), QStringLiteral("Давний"));

        // Unchecking empties the dates; the current status finds the running one.
        click(v, "FindProcess");
        s = searchForm();
        s->UseCreateDate->setChecked(true);
        // Checking and unchecking the period resets its dates to the "no date" value.
        s->UseCreateDate->setChecked(false);
        QCOMPARE(s->CreateDateFrom->date(), TProcessSearchForm::noDate());
        s->UseStatus->setChecked(true);
        // The status box of the new form starts on the current status, so only the running process
        // of "me" is found, with a dash for its finish.
        s->FindBtn->click();
        backTo(v);
        QCOMPARE(titles(v), QStringLiteral("Идет"));
        QCOMPARE(column(v, "Завершен"), QStringList{"—"});
        // The viewer remembers the search and lists it again.
        process("Идет тоже", me, document("Четвертый", 2));
        launchAll();
        // reloadList repeats the remembered search and now also finds the process added since.
        v->reloadList();
        QCOMPARE(titles(v), QStringLiteral("Идет тоже, Идет"));
    }

    // The viewer opens the card of the selected process; the card shows the
    // scheme, the document and the elements.
    void openCardFromViewer() {
        // A returned document whose process is version 2, with a started agreement at place 1 and
        // an unstarted archive element at place 2.
        const int d = document("Письмо", 2, 1);
        const int p = process("Новая версия", me, d, 2);
        agreement(p, d, me, 0);
        element(p, 2, 8, 0, '-', "В архив");
        TProcessViewerForm *v = pressButton("ProcessCurrentBtn");
        Msg::Recorder rec;
        Db::resetStatementCount();
        // The fresh list has selected its first row, so opening needs no selection; the card reads
        // the process, its document and its elements in three statements.
        v->OpenBtnClick();                 // a fresh list selects its first row
        QCOMPARE(Db::statementCount(), 3); // the process, its document, its elements
        // A card opened from the viewer is found as "ProcessViewForm1".
        auto *card = qobject_cast<TProcessForm *>(w->findChildWindow(QStringLiteral("ProcessViewForm1")));
        QVERIFY(card);
        QCOMPARE(card->windowTitle(), QStringLiteral("Обзор процесса: Новая версия (версия 2)"));
        QCOMPARE(card->PlanTitle->text(), QStringLiteral("Согласование писем"));
        QCOMPARE(card->DocName->text(), QStringLiteral("Письмо"));
        QCOMPARE(card->DocType->text(), QStringLiteral("Входящий"));
        QCOMPARE(card->DocVersion->text(), QStringLiteral("Версия 2"));
        QCOMPARE(card->ProcessElementGrid->rowCount(), 2);
        // Element rows follow their places; the second row shows number 2, its title, and a dash
        // because it has not started.
        QCOMPARE(card->ProcessElementGrid->item(1, TProcessForm::NumberColumn)->text(), QStringLiteral("2"));
        QCOMPARE(card->ProcessElementGrid->item(1, TProcessForm::TitleColumn)->text(),
                 QStringLiteral("В архив"));
        QCOMPARE(card->ProcessElementGrid->item(1, TProcessForm::StartedColumn)->text(), QStringLiteral("—"));
        QCOMPARE(card->ProcessElementGrid->item(0, TProcessForm::TypeColumn)->toolTip(),
                 QStringLiteral("Согласование документа"));
        QCOMPARE(card->StatusBar->text(), QStringLiteral("Количество элементов:  <b>2</b>"));
        // A running process can be interrupted.
        QVERIFY(card->ShelveBtn->isEnabled());
        // Closing the viewer closes the cards opened from it.
        v->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w->findChildWindow(QStringLiteral("ProcessViewForm1")));

        // A process without a document: dashes; a finished one cannot be interrupted.
        TProcessForm *bare = openCard(process("Поручения", me, -1, 1, true));
        QVERIFY(bare);
        QCOMPARE(bare->windowTitle(), QStringLiteral("Обзор процесса: Поручения"));
        QCOMPARE(bare->DocName->text(), QStringLiteral("—"));
        QCOMPARE(bare->DocType->text(), QStringLiteral("—"));
        QVERIFY(!bare->ShelveBtn->isEnabled());
        QCOMPARE(bare->StatusBar->text(), QStringLiteral("Количество элементов:  <b>0</b>"));
        // A process that is not there opens nothing.
        ProcessWindows::showProcess(w.get(), 999999);
        QVERIFY(!w->findChildWindow(QStringLiteral("DocProcessViewForm2")));
        QVERIFY(rec.shown.isEmpty());
    }

    // Names are shown as typed: markup in a scheme, document or card name is
    // text, not formatting or a link.
    void cardLabelsShowNamesAsText() {
        // Each name carries tags; the labels must show them character for character with
        // Qt::PlainText.
        const QString planName = QStringLiteral("<b>Схема</b> <a href=\"x\">ссылка</a>");
        const QString docName = QStringLiteral("<i>Письмо</i> <img src=\"x\">");
        const QString cardName = QStringLiteral("<font color=red>Входящий</font>");
        Db::exec("update PLAN_LIST set TITLE=? where ID=?", {planName, plan});
        Db::exec("update DOCUMENT_CARD set NAME=? where ID=?", {cardName, card});
        TProcessForm *f = openCard(process("Разметка", me, document(docName, 2)));
        QVERIFY(f);
        const QList<std::pair<QLabel *, QString>> shown = {
            {f->PlanTitle, planName}, {f->DocName, docName}, {f->DocType, cardName}};
        for (const auto &[label, text] : shown) {
            QCOMPARE(label->text(), text);
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
    }

    // Each kind of element opens where it is carried out, or says why not.
    void openElement_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<char>("state");
        // opens is the expected `opened` record, with %1 replaced by the element's live row id and
        // %2 by the document id; an empty string means no window opens.
        QTest::addColumn<QString>("opens");   // %1 the live row, %2 the document
        // The icon appears as the integer value of its QMessageBox::Icon; an empty message means
        // no dialog appears.
        QTest::addColumn<QString>("message"); // "icon|title|text"
        // A mission opens as a mission with document 0, and execution (type 7) opens its mission
        // with the document; the document stages open the document.
        QTest::newRow("mission") << 1 << 's' << "mission %1 0"
                                 << "";
        QTest::newRow("finished consideration") << 2 << 'f' << "document %2 0"
                                                << "";
        QTest::newRow("agreement") << 3 << 's' << "document %2 0"
                                   << "";
        QTest::newRow("signing") << 4 << 's' << "document %2 0"
                                 << "";
        QTest::newRow("registration") << 5 << 'f' << "document %2 0"
                                      << "";
        QTest::newRow("familiarisation") << 6 << 's' << "document %2 0"
                                         << "";
        QTest::newRow("execution") << 7 << 's' << "mission %1 %2"
                                   << "";
        // The archive dispatch element has nothing to open and only shows a message.
        QTest::newRow("dispatch to the archive")
            << 8 << 'f' << ""
            << "2|Сообщение|«Отправка документа в архив» не содержит информации для просмотра.";
        // A stage that has not started opens nothing and shows a message instead.
        QTest::newRow("not started") << 3 << '-' << ""
                                     << "1|Сообщение|Данный элемент процесса еще не запущен.";
    }
    void openElement() {
        QFETCH(int, type);
        QFETCH(char, state);
        QFETCH(QString, opens);
        QFETCH(QString, message);
        document("Пустой", 0); // documents and live rows numbered apart
        const int d = document("Письмо", 2);
        const int p = process("Процесс", other, d);
        // Indexed by element type: 2 to 6 are stage tables, and entries 0 and 1 are unused.
        static const char *tables[] = {"",           "", "CONSIDER", "AGREE", "SIGNATURE", "REGISTRATION",
                                       "EXAMINATION"};
        int row = 0;
        // Types 1 and 7 get a mission (type 7 bound to the document), 2 to 6 a stage row that is
        // running only in state 's', and type 8 keeps row 0.
        if (type == 1)
            row = mission(p, me, 1);
        else if (type == 7)
            row = mission(p, me, 1, d);
        else if (type >= 2 && type <= 6)
            row = stageRow(tables[type], p, d, state == 's' ? 1 : 0);
        element(p, 1, 6, 0, 'f', "Раньше"); // another element first: the row chosen counts
        element(p, 2, type, row, state);

        TProcessForm *card = openCard(p);
        QVERIFY(card);
        // Row 1 is the element under test, not the earlier one at place 1.
        card->ProcessElementGrid->selectRow(1);
        Msg::Recorder rec;
        Db::resetStatementCount();
        card->OpenBtn->click();
        // Opening an element reads at most one statement.
        QVERIFY(Db::statementCount() <= 1);
        QCOMPARE(opened.join(';'),
                 QString(opens).replace("%1", QString::number(row)).replace("%2", QString::number(d)));
        QStringList shown;
        for (const Msg::Shown &m : rec.shown)
            shown << QStringLiteral("%1|%2|%3").arg(int(m.icon)).arg(m.title, m.text);
        QCOMPARE(shown.join(';'), message);
    }

    // "Отменить" interrupts the process in one go: the document cancelled
    // with its log entry, open missions archived, running rows closed, the
    // process finished; the lists that show it are read again.
    void interrupt_data() {
        // docAfter is the document status expected after interruption, and logged whether a
        // DOCUMENT_ACTIONS entry is written.
        QTest::addColumn<int>("docStatus"); // -1: no document
        QTest::addColumn<int>("docAfter");
        QTest::addColumn<bool>("logged");
        QTest::newRow("document in agreement") << 2 << -1 << true;
        QTest::newRow("without a document") << -1 << -1 << false;
        // A document already in status 7 keeps it, and no log entry is written.
        QTest::newRow("document already archived stays so") << 7 << 7 << false;
    }
    void interrupt() {
        QFETCH(int, docStatus);
        QFETCH(int, docAfter);
        QFETCH(bool, logged);
        const int d = docStatus >= 0 ? document("Письмо", docStatus) : -1;
        const int p = process("Прерываемый", me, d);
        // The missions are bound to the document only when there is one.
        const QVariant missionDoc = d > 0 ? QVariant(d) : Db::nullInt();
        // A finished consideration (status 0), a running agreement (status 1), a running mission
        // (status 2) and a not-yet-started mission (status 0), followed by an unstarted archive
        // element.
        const int done = stageRow("CONSIDER", p, d, 0);
        element(p, 1, 2, done, 'f');
        const int agree = stageRow("AGREE", p, d, 1);
        element(p, 2, 3, agree, 's');
        const int work = mission(p, me, 2, missionDoc);
        element(p, 3, 7, work, 's');
        const int later = mission(p, me, 0, missionDoc);
        element(p, 4, 1, later, '-');
        element(p, 5, 8, 0, '-');
        // A second process with its own running mission, which the interruption must leave alone.
        const int untouched = process("Другой", me, -1);
        const int otherMission = mission(untouched, me, 2);
        launchAll();

        TProcessViewerForm *v = pressButton("ProcessCurrentBtn");
        QCOMPARE(titles(v), QStringLiteral("Другой, Прерываемый"));
        // A probe document list whose reloads counter shows whether the interruption made it read
        // again.
        auto *docs = w->createChild<ListProbe>(QStringLiteral("DocumentForm"), 18);
        w->showChild(docs);
        selectTitle(v, "Прерываемый");
        v->OpenBtnClick();
        auto *card = qobject_cast<TProcessForm *>(w->findChildWindow(QStringLiteral("ProcessViewForm1")));
        QVERIFY(card);

        Msg::Recorder rec;
        // Answering No leaves the process running and the mission in status 2.
        rec.answerNext(QMessageBox::No);
        card->ShelveBtn->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Отправка в архив"));
        QCOMPARE(rec.shown[0].text, QStringLiteral("Вы действительно хотите отправить документ в архив?"));
        QCOMPARE(rec.shown[0].icon, QMessageBox::Question);
        QVERIFY(!ended(p));
        QCOMPARE(value("select STATUS from MISSION where ID=?", work), 2);

        // After Yes the only new dialog is this second confirmation. The running agreement is
        // closed, the finished consideration stays 0, and both missions go to status 7.
        rec.answerNext(QMessageBox::Yes);
        card->ShelveBtn->click();
        QCOMPARE(rec.shown.size(), 2);
        QVERIFY(ended(p));
        QCOMPARE(value("select STATUS from AGREE where ID=?", agree), 0);
        QCOMPARE(value("select STATUS from CONSIDER where ID=?", done), 0);
        QCOMPARE(value("select STATUS from MISSION where ID=?", work), 7);
        QCOMPARE(value("select STATUS from MISSION where ID=?", later), 7);
        QVERIFY(!ended(untouched));
        QCOMPARE(value("select STATUS from MISSION where ID=?", otherMission), 2);
        // Without a document, d is -1, no document status is checked, and the log query finds
        // nothing.
        if (d > 0)
            QCOMPARE(value("select STATUS from DOCUMENT where ID=?", d), docAfter);
        const Rows log = Db::select("select MESSAGE_TEXT, STATE_STEP, USER_ID from DOCUMENT_ACTIONS"
                                    " where DOCUMENT_ID=?",
                                    {d});
        QCOMPARE(log.size(), logged ? 1 : 0);
        if (logged) {
            QCOMPARE(log.first().str("MESSAGE_TEXT"),
                     QStringLiteral(
                         "<font color=\"#808080\">Процесс прерван. Документ отправлен в архив.</font>"));
            // The log entry records the document status before the interruption, by the logged-in
            // user.
            QCOMPARE(log.first().toInt("STATE_STEP"), docStatus);
            QCOMPARE(log.first().toInt("USER_ID"), me);
        }
        // The card closes; the viewer and the other list are read again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w->findChildWindow(QStringLiteral("ProcessViewForm1")));
        QCOMPARE(titles(v), QStringLiteral("Другой"));
        QCOMPARE(docs->reloads, 1);
    }

    // A card left open while someone else ended the process changes nothing.
    void interruptAfterOthers() {
        const int d = document("Письмо", 2);
        const int p = process("Прерываемый", me, d);
        agreement(p, d, other, 0);
        TProcessForm *card = openCard(p);
        QVERIFY(card);
        // After the card is opened, the process is finished and its document set to status 7
        // behind its back.
        Db::exec("update PROCESS_LIST set FINISH_DATETIME=current_timestamp where ID=?", {p});
        Db::exec("update DOCUMENT set STATUS=7 where ID=?", {d});
        Msg::Recorder rec;
        rec.answerNext(QMessageBox::Yes);
        card->ShelveBtn->click();
        // The confirmation is followed by the handled-message, and nothing is written: the
        // document keeps status 7, no log entry appears and the agreement stays running.
        QCOMPARE(rec.shown.size(), 2);
        QCOMPARE(rec.shown[1].text, StageActions::kHandledMessage);
        QCOMPARE(value("select STATUS from DOCUMENT where ID=?", d), 7);
        QCOMPARE(value("select count(*) from DOCUMENT_ACTIONS where DOCUMENT_ID=?", d), 0);
        QCOMPARE(value("select STATUS from AGREE where PROCESS_ID=?", p), 1);
    }
};

// A Q_OBJECT class defined in a .cpp file needs the generated moc file included after it.
ORVELIN_TEST_MAIN(TstViewers)
#include "tst_viewers.moc"
