/*
 * Exercises the mission list window and its search window against a real database. Each test
 * starts from a fresh environment built in init(): five users, and missions whose statuses, unread
 * marks, deadlines, document links and workgroup rows are chosen so that every list category has
 * known rows, bold rows, red rows and counters. Helpers log a user in, open the list through the
 * main window's side button, click side-panel anchors and read the grid back as title lists.
 * Database statement and page counters are reset before the step being measured, so that tests can
 * bound how much is read. The search tests pass criteria between windows through the main window's
 * numbered reply slots.
 */
#include "tests/support/ProbeForm.h"
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/Ini.h"
#include "core/Session.h"
#include "core/SidePanel.h"
#include "core/TGenMDIForm.h"
#include "missions/MissionListData.h"
#include "missions/MissionsModule.h"
#include "missions/TMissionDetailsForm.h"
#include "missions/TMissionForm.h"
#include "missions/TMissionSearchForm.h"
#include "org/DepartmentTree.h"
#include "org/TSelectWorkerForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

using namespace TestSupport;

// Who looks at the lists in the table tests.
enum Who { Creator, Worker, Member, Stranger };
// Registers the enum with Qt's meta-type system, which QTest::addColumn<Who> and QFETCH need to
// store it in the data table.
Q_DECLARE_METATYPE(Who)

class TstMissionList : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // The main window every test opens its child windows in; it is rebuilt in init() and destroyed
    // in cleanup().
    std::unique_ptr<TGenMDIForm> w;
    // User ids indexed by Who, so users[Worker] is the id of the user logged in as the worker.
    int users[4] = {};
    // Filled by mission(); a repeated title overwrites the earlier id, so titles are kept distinct
    // within a test.
    QMap<QString, int> ids; // missions by title
    // Each call the main window makes to open the mission editor, as (mission id, second argument)
    // pairs in call order; tests compare it to expected calls.
    QList<QPair<int, int>> opened;

    // Inserts one mission and returns its id. An invalid deadline (the default) is stored as a
    // null timestamp rather than an invalid date, and the document defaults to a null integer, so
    // a mission without arguments belongs to no document.
    int mission(const QString &title, int creator, int worker, int status, int unreadC, int unreadW,
                const QDateTime &deadline = {}, const QVariant &document = Db::nullInt(),
                const QString &description = {}) {
        const int id = Db::insertReturningId(
            QStringLiteral(
                "insert into MISSION (TITLE, DESCRIPTION, CREATOR_ID, WORKER_ID, STATUS, UNREAD_C, "
                "UNREAD_W, FINISH_NEED_DATETIME, DOCUMENT_ID) values (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                "returning ID"),
            {title, description, creator, worker, status, unreadC, unreadW,
             deadline.isValid() ? QVariant(deadline) : Db::nullTimestamp(), document});
        ids[title] = id;
        return id;
    }
    // Adds a user to a mission's workgroup. actual defaults to 1; passing 0 makes a former member,
    // whom the lists must ignore.
    static void member(int missionId, int userId, int unread, int actual = 1) {
        Db::exec(QStringLiteral("insert into MISSION_WORKGROUP (MISSION_ID, USER_ID, ACTUAL, UNREAD) "
                                "values (?, ?, ?, ?)"),
                 {missionId, userId, actual, unread});
    }
    // Logs the user in before opening, and resets the statement count between the two, so the
    // count a caller reads covers only what the window does on opening. Returns null if the button
    // opened no window named MissionForm.
    TMissionForm *openList(Who who) {
        loginAs(users[who]);
        Db::resetStatementCount();
        w->sideButton(QStringLiteral("MissionBtn"))->click();
        return qobject_cast<TMissionForm *>(w->findChildWindow(QStringLiteral("MissionForm")));
    }
    // Returns one column's texts from top to bottom. A cell without an item gives an empty string,
    // so positions in the result still match grid rows.
    static QStringList column(const TMissionForm *f, int c) {
        QStringList out;
        for (int r = 0; r < f->MissionGrid->rowCount(); ++r)
            out << (f->MissionGrid->item(r, c) ? f->MissionGrid->item(r, c)->text() : QString());
        return out;
    }
    // Collects the titles of rows for which the given const row test (isRowBold or isRowRed)
    // holds, in grid order, so the results compare directly with the expected lists in the data
    // tables.
    static QStringList titlesWhere(const TMissionForm *f, bool (TMissionForm::*test)(int) const) {
        QStringList out;
        for (int r = 0; r < f->MissionGrid->rowCount(); ++r)
            if ((f->*test)(r))
                out << f->MissionGrid->item(r, TMissionForm::TitleColumn)->text();
        return out;
    }
    // Emits the side panel's linkActivated signal as a click on that link would.
    static void click(TMissionForm *f, const QString &anchor) { emit f->SidePanel_->linkActivated(anchor); }
    // Selects the row with the given title. A missing title fails the test, but QVERIFY only
    // returns from this helper, so the caller goes on with the previous selection.
    static void selectTitle(TMissionForm *f, const QString &title) {
        const QStringList titles = column(f, TMissionForm::TitleColumn);
        const int r = int(titles.indexOf(title));
        QVERIFY2(r >= 0, qPrintable(title));
        f->MissionGrid->selectRow(r);
    }
    // The column name is pasted into the statement text, since it cannot be a bound parameter;
    // callers pass only UNREAD_W or UNREAD_C.
    static int unreadOf(int missionId, const char *column) {
        return Db::scalar(QStringLiteral("select %1 from MISSION where ID=?").arg(QLatin1String(column)),
                          {missionId})
            .toInt();
    }
    // Reads one member's own unread mark; if there is no such workgroup row, the null result
    // converts to 0.
    static int memberUnread(int missionId, int userId) {
        return Db::scalar(
                   QStringLiteral("select UNREAD from MISSION_WORKGROUP where MISSION_ID=? and USER_ID=?"),
                   {missionId, userId})
            .toInt();
    }
    // The text the side panel shows after the given link, where the list shows its counter.
    static QString anchorSuffix(const TMissionForm *f, const QString &anchor) {
        return linkSuffix(f->SidePanel_, anchor);
    }
    // The search window closes itself; the list window becomes active and reads its slots.
    void backTo(TChildForm *f) {
        // Deferred deletes are flushed first, so the search or picker window that closed itself is
        // really gone before the target window is shown and activated.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w->showChild(f);
        f->activated();
    }

    // Pages read to open the window with its counters and show every category.
    qint64 fetchesOfAllLists(Who who) {
        // Pages counted from here cover opening the window, its counters and one click on each
        // category.
        const qint64 start = pageFetches();
        TMissionForm *f = openList(who);
        for (const MissionList::Category &c : MissionList::categories())
            click(f, c.anchor);
        const qint64 n = pageFetches() - start;
        // The window is closed and its deletion flushed, so the next call opens a new window
        // instead of bringing this one forward with its lists already read.
        f->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return n;
    }

private slots:
    // Runs before every test function and every data row, so each starts from the same users and
    // missions.
    void init() {
        env = std::make_unique<Env>();
        const int root = rootDepartment();
        const int status = addStatus(QStringLiteral("Сотрудник"));
        users[Creator] = addUser(QStringLiteral("Иванов Иван Иванович"), QStringLiteral("c"),
                                 QStringLiteral("x"), root, status);
        users[Worker] =
            addUser(QStringLiteral("Петров Пётр"), QStringLiteral("w"), QStringLiteral("x"), root, status);
        users[Member] = addUser(QStringLiteral("Сидоров Сидор Сидорович"), QStringLiteral("g"),
                                QStringLiteral("x"), root, status);
        users[Stranger] =
            addUser(QStringLiteral("Гость"), QStringLiteral("o"), QStringLiteral("x"), root, status);
        // A fifth user, not indexed by Who, with login x, owns the one mission nobody else sees;
        // otherUsersMissionsAreNotRead finds it again by that login.
        const int other =
            addUser(QStringLiteral("Посторонний"), QStringLiteral("x"), QStringLiteral("x"), root, status);
        const int c = users[Creator], wk = users[Worker], g = users[Member];
        // Deadlines relative to now: a day ago is past, five days ahead is still to come.
        const QDateTime past = QDateTime::currentDateTime().addDays(-1);
        const QDateTime future = QDateTime::currentDateTime().addDays(5);
        // Arguments after the title are creator, worker, status, creator's unread mark, worker's
        // unread mark, then deadline and document. For example, Новое is unread by the worker (1)
        // and read by the creator (0), and its member Member has it unread.
        ids.clear();
        member(mission(QStringLiteral("Новое"), c, wk, 1, 0, 1, future), g, 1);
        member(mission(QStringLiteral("Принятое"), c, wk, 2, 1, 0), g, 1);
        member(mission(QStringLiteral("Отклоненное"), c, wk, 3, 1, 0), g, 1);
        member(mission(QStringLiteral("Просроченное"), c, wk, 2, 1, 1, past), g, 0);
        member(mission(QStringLiteral("Завершенное"), c, wk, 5, 1, 0, past), g, 1);
        member(mission(QStringLiteral("Архивное"), c, wk, 7, 0, 1), g, 0);
        // Unread by everyone and past its deadline, but linked to document 5; the expected lists
        // show that missions with a document never appear in them.
        member(mission(QStringLiteral("По документу"), c, wk, 1, 1, 1, past, 5), g, 1);
        // Has no workgroup at all, so only the creator and the worker can see it.
        mission(QStringLiteral("Подготовленное"), c, wk, 0, 1, 1, past);
        // A former member (no longer actual) sees nothing of it.
        member(ids[QStringLiteral("Принятое")], users[Stranger], 1, 0);
        member(ids[QStringLiteral("Завершенное")], users[Stranger], 1, 0);
        // Its creator, worker and only member are all the fifth user, so none of the four users in
        // Who should see it.
        member(mission(QStringLiteral("Чужое"), other, other, 2, 1, 1), other, 1);
        w = mainWindow();
        // Missions::install has to run before any test clicks the side button.
        Missions::install(w.get());
        opened.clear();
        // Records editor calls instead of opening an editor window.
        w->onOpenMission = [this](int m, int d) { opened.append({m, d}); };
    }
    // The main window and its children are destroyed before the environment they were created in.
    void cleanup() {
        w.reset();
        env.reset();
    }

    // Each row gives a viewer, a category anchor, the titles expected in grid order, the bold and
    // red subsets, and the category counter. In the first row, the worker's bold rows are the
    // three missions with UNREAD_W=1 in that category (Принятое has 0), so the counter is 3. Rows
    // with counter 0 still check the list itself.
    void categoryListsAndCounters_data() {
        QTest::addColumn<Who>("who");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("bold");
        QTest::addColumn<QStringList>("red");
        QTest::addColumn<int>("counter");
        using L = QStringList;
        QTest::newRow("worker: to carry out")
            << Worker << "ControlToMe" << L{"Подготовленное", "Просроченное", "Принятое", "Новое"}
            << L{"Подготовленное", "Просроченное", "Новое"} << L{"Подготовленное", "Просроченное"} << 3;
        QTest::newRow("worker: finished")
            << Worker << "FinishToMe" << L{"Завершенное"} << L{} << L{"Завершенное"} << 0;
        QTest::newRow("worker: archive")
            << Worker << "ArchiveToMe" << L{"Архивное"} << L{"Архивное"} << L{} << 1;
        QTest::newRow("worker: no group") << Worker << "WorkGroupToMe" << L{} << L{} << L{} << 0;
        // The worker's own mark does not make a member's row bold.
        QTest::newRow("member: taking part") << Member << "WorkGroupToMe" << L{"Просроченное", "Принятое"}
                                             << L{"Принятое"} << L{"Просроченное"} << 1;
        QTest::newRow("member: finished")
            << Member << "FinishToMe" << L{"Завершенное"} << L{"Завершенное"} << L{"Завершенное"} << 1;
        QTest::newRow("member: archive") << Member << "ArchiveToMe" << L{"Архивное"} << L{} << L{} << 0;
        QTest::newRow("member: nothing to carry out") << Member << "ControlToMe" << L{} << L{} << L{} << 0;
        QTest::newRow("creator: new") << Creator << "NewFromMe" << L{"Новое"} << L{} << L{} << 0;
        // Both missions have UNREAD_C=1, so both are bold and the counter is 2; only Просроченное,
        // whose deadline is a day ago, is red.
        QTest::newRow("creator: being carried out")
            << Creator << "AcceptFromMe" << L{"Просроченное", "Принятое"} << L{"Просроченное", "Принятое"}
            << L{"Просроченное"} << 2;
        QTest::newRow("creator: declined")
            << Creator << "DiscardFromMe" << L{"Отклоненное"} << L{"Отклоненное"} << L{} << 1;
        // A prepared mission counts as overdue; a finished overdue one does not.
        QTest::newRow("creator: overdue")
            << Creator << "ExpiredFromMe" << L{"Подготовленное", "Просроченное"}
            << L{"Подготовленное", "Просроченное"} << L{"Подготовленное", "Просроченное"} << 2;
        QTest::newRow("creator: finished")
            << Creator << "FinishFromMe" << L{"Завершенное"} << L{"Завершенное"} << L{"Завершенное"} << 1;
        QTest::newRow("creator: archive") << Creator << "ArchiveFromMe" << L{"Архивное"} << L{} << L{} << 0;
        QTest::newRow("creator: nothing to carry out") << Creator << "ControlToMe" << L{} << L{} << L{} << 0;
    }
    // Lists, bold and red rows and the counters, each read in one statement.
    void categoryListsAndCounters() {
        QFETCH(Who, who);
        QFETCH(QString, anchor);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, bold);
        QFETCH(QStringList, red);
        QFETCH(int, counter);
        // Fails at once if the table names an anchor the category list does not know.
        const MissionList::Category *cat = MissionList::categoryByAnchor(anchor);
        QVERIFY(cat);

        TMissionForm *f = openList(who);
        QVERIFY(f);
        QCOMPARE(Db::statementCount(), 1); // all ten counters
        // Category numbers start at 1 while the counters vector starts at 0, hence the minus one.
        QCOMPARE(f->counters().at(cat->number - 1), counter);
        // A non-zero counter shows as a blue suffix after the link, e.g. " (3)" for the worker's
        // first category; zero shows nothing.
        QCOMPARE(anchorSuffix(f, anchor),
                 counter ? QStringLiteral("<FONT color=\"#0080FF\"> (%1)</FONT>").arg(counter) : QString());
        QCOMPARE(f->MissionGrid->rowCount(), 0); // nothing until a category is chosen

        // The count restarts here, so the next check covers only the click that reads the chosen
        // category.
        Db::resetStatementCount();
        click(f, anchor);
        QCOMPARE(Db::statementCount(), 1); // names and marks come with the rows
        QCOMPARE(f->Heading->text(), cat->heading);
        // An empty category shows the placeholder and its own empty text in place of a total, and
        // there are no rows to check.
        if (titles.isEmpty()) {
            QVERIFY(f->isPlaceholderShown());
            QCOMPARE(f->StatusPanel0->text(), cat->emptyText);
            return;
        }
        QCOMPARE(column(f, TMissionForm::TitleColumn), titles);
        QCOMPARE(titlesWhere(f, &TMissionForm::isRowBold), bold);
        QCOMPARE(titlesWhere(f, &TMissionForm::isRowRed), red);
        // The total in the status line is the number of rows, e.g. 4 for the worker's first
        // category.
        QCOMPARE(f->StatusPanel0->text(),
                 QStringLiteral("Всего поручений в списке:  <b>%1</b>").arg(titles.size()));
        // The counter agrees with the bold rows it counts.
        QCOMPARE(int(bold.size()), counter);
    }

    // Other users' missions (without a document, in every status, half of
    // them past their deadline) are not read for the user's counters and
    // lists: five times as many of them cost no more pages.
    void otherUsersMissionsAreNotRead() {
        // The fifth user from init(), found by its login.
        const int other = Db::scalar(QStringLiteral("select ID from USERS where LOGIN='x'")).toInt();
        // A server-side loop inserting N missions owned wholly by user U. Statuses cycle through 0
        // to 7, and every even-numbered row has a deadline a day ago, so the added rows fall into
        // every status and about half are overdue.
        const QString seed = QStringLiteral(
            "execute block (N integer = ?, U integer = ?) as declare I integer = 0; begin "
            "while (I < N) do begin insert into MISSION (TITLE, CREATOR_ID, WORKER_ID, STATUS, UNREAD_C, "
            "UNREAD_W, FINISH_NEED_DATETIME) values ('Чужое', :U, :U, mod(:I, 8), 1, 1, "
            "iif(mod(:I, 2)=0, dateadd(-1 day to current_timestamp), null)); I = I + 1; end end");
        Db::exec(seed, {20000, other});
        // This first pass is not measured: it prepares the statements and warms the page cache, so
        // that before and after measure only the reads themselves.
        fetchesOfAllLists(Worker); // statements prepared, pages cached
        const qint64 before = fetchesOfAllLists(Worker);
        // Adds 80,000 more rows, bringing the others' missions to 100,000, five times the first
        // amount.
        Db::exec(seed, {80000, other});
        const qint64 after = fetchesOfAllLists(Worker);
        qInfo("page fetches of the worker's lists: %lld with 20,000 others' missions, %lld with 100,000",
              before, after);
        // Growth must stay under a tenth: with 200 pages before, after must be below 220. Integer
        // division makes the limit 0 when before is under 10.
        QVERIFY2(after - before < before / 10,
                 qPrintable(QStringLiteral("%1 pages grew to %2").arg(before).arg(after)));
    }

    void namesAndTimesInColumns() {
        TMissionForm *f = openList(Worker);
        const int id = ids[QStringLiteral("Новое")];
        // Updated after the window opened but before the category is clicked, which is when the
        // rows are read, so the grid shows the new times.
        Db::exec(
            QStringLiteral("update MISSION set CREATE_DATETIME=?, FINISH_NEED_DATETIME=? where ID=?"),
            {QDateTime(QDate(2026, 3, 5), QTime(9, 7)), QDateTime(QDate(2030, 12, 31), QTime(18, 0)), id});
        click(f, QStringLiteral("ControlToMe"));
        const int r = int(column(f, TMissionForm::IdColumn).indexOf(QString::number(id)));
        QVERIFY(r >= 0);
        // Full names are shortened to surname and initials: three parts give "Иванов И.И.", two
        // give "Петров П.".
        QCOMPARE(f->MissionGrid->item(r, TMissionForm::CreatorColumn)->text(), QStringLiteral("Иванов И.И."));
        QCOMPARE(f->MissionGrid->item(r, TMissionForm::WorkerColumn)->text(), QStringLiteral("Петров П."));
        // Dates are shown as day.month.two-digit year, then two spaces and hours:minutes; 5 March
        // 2026 at 9:07 gives 05.03.26  09:07.
        QCOMPARE(f->MissionGrid->item(r, TMissionForm::CreatedColumn)->text(),
                 QStringLiteral("05.03.26  09:07"));
        QCOMPARE(f->MissionGrid->item(r, TMissionForm::DeadlineColumn)->text(),
                 QStringLiteral("31.12.30  18:00"));
        const int noDeadline = int(column(f, TMissionForm::TitleColumn).indexOf(QStringLiteral("Принятое")));
        // Принятое has a null deadline, which must give an empty cell rather than a formatted
        // invalid date.
        QCOMPARE(f->MissionGrid->item(noDeadline, TMissionForm::DeadlineColumn)->text(), QString());
        QVERIFY(f->MissionGrid->isColumnHidden(TMissionForm::IdColumn));
    }

    // flag names the column holding this viewer's mark, or member for the viewer's own row in
    // MISSION_WORKGROUP. The category's counter must be at least 1 before marking.
    void markReadAndUnread_data() {
        QTest::addColumn<Who>("who");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("flag"); // where the user's mark is stored
        QTest::newRow("worker") << Worker << "ControlToMe"
                                << "Новое"
                                << "UNREAD_W";
        // Архивное is the worker's only unread archive row, so its counter goes from 1 to 0 and
        // the side-panel suffix must disappear.
        QTest::newRow("worker, only unread row") << Worker << "ArchiveToMe"
                                                 << "Архивное"
                                                 << "UNREAD_W";
        QTest::newRow("member") << Member << "WorkGroupToMe"
                                << "Принятое"
                                << "member";
        QTest::newRow("member, finished") << Member << "FinishToMe"
                                          << "Завершенное"
                                          << "member";
        QTest::newRow("creator") << Creator << "AcceptFromMe"
                                 << "Принятое"
                                 << "UNREAD_C";
        QTest::newRow("creator, overdue") << Creator << "ExpiredFromMe"
                                          << "Подготовленное"
                                          << "UNREAD_C";
        QTest::newRow("creator, finished") << Creator << "FinishFromMe"
                                           << "Завершенное"
                                           << "UNREAD_C";
    }
    // Marks change the row, the counter and the side panel without reading
    // the list again, and what they store reads back the same.
    void markReadAndUnread() {
        QFETCH(Who, who);
        QFETCH(QString, anchor);
        QFETCH(QString, title);
        QFETCH(QString, flag);
        const int cat = MissionList::categoryByAnchor(anchor)->number;
        const int id = ids[title];
        // Reads the mark back from the database after each action, from the column or table that
        // flag names.
        const auto stored = [&] {
            return flag == QLatin1String("member") ? memberUnread(id, users[Member])
                                                   : unreadOf(id, qPrintable(flag));
        };
        // Counted before any marking, to show later that marking a member's row leaves the other
        // members' marks alone.
        const int otherMembers = int(
            Db::scalar(QStringLiteral("select count(*) from MISSION_WORKGROUP where UNREAD=1 and USER_ID<>?"),
                       {users[Member]})
                .toInt());
        // Kept to show that marking as a member does not touch the worker's mark on the same
        // mission.
        const int workerMark = unreadOf(id, "UNREAD_W");
        TMissionForm *f = openList(who);
        click(f, anchor);
        const int before = f->counters().at(cat - 1);
        QVERIFY(before > 0);
        selectTitle(f, title);
        const int row = f->MissionGrid->currentRow();
        QVERIFY(f->isRowBold(row));

        Db::resetStatementCount();
        f->MarkReadItem->trigger();
        // At most three statements are allowed, none of them a new read of the list or the
        // counters.
        QVERIFY(Db::statementCount() <= 3); // no list or counter read
        QVERIFY(!f->isRowBold(row));
        // The counter drops by exactly one without a recount; for the worker's first category it
        // goes from 3 to 2.
        QCOMPARE(f->counters().at(cat - 1), before - 1);
        QCOMPARE(stored(), 0);
        if (before == 1)
            QCOMPARE(anchorSuffix(f, anchor), QString());
        if (flag == QLatin1String("member")) {
            // A member's mark is the member's own row only.
            QCOMPARE(unreadOf(id, "UNREAD_W"), workerMark);
            QCOMPARE(Db::scalar(QStringLiteral(
                                    "select count(*) from MISSION_WORKGROUP where UNREAD=1 and USER_ID<>?"),
                                {users[Member]})
                         .toInt(),
                     otherMembers);
        }
        // Read anew, the list and the counters agree with what the marks did.
        QMetaObject::invokeMethod(f, "reloadList");
        QVERIFY(!f->isRowBold(row));
        const QVector<int> adjusted = f->counters();
        // FormLoad recounts from the database, and the result must equal the counters the marks
        // adjusted locally.
        f->FormLoad();
        QCOMPARE(f->counters(), adjusted);

        // Marking an already read row again must not lower the counter a second time.
        f->MarkReadItem->trigger(); // not bold any more: nothing happens
        QCOMPARE(f->counters().at(cat - 1), before - 1);
        f->MarkUnreadItem->trigger();
        QVERIFY(f->isRowBold(row));
        QCOMPARE(f->counters().at(cat - 1), before);
        QCOMPARE(stored(), 1);
        f->FormLoad();
        // A recount after marking the row unread again gives back the original counter.
        QCOMPARE(f->counters().at(cat - 1), before);
    }

    void openMarksReadAndCallsTheEditor() {
        TMissionForm *f = openList(Worker);
        click(f, QStringLiteral("ControlToMe"));
        selectTitle(f, QStringLiteral("Новое"));
        const int row = f->MissionGrid->currentRow();
        // Opening an unread row calls the editor with the mission id and 0, marks the row read and
        // lowers the first category's counter from 3 to 2.
        QTest::mouseClick(f->OpenBtn, Qt::LeftButton);
        QCOMPARE(opened, (QList<QPair<int, int>>{{ids[QStringLiteral("Новое")], 0}}));
        QVERIFY(!f->isRowBold(row));
        QCOMPARE(f->counters().at(0), 2);
        QCOMPARE(unreadOf(ids[QStringLiteral("Новое")], "UNREAD_W"), 0);
        // A double click on a row that is read already opens it as it is.
        selectTitle(f, QStringLiteral("Принятое"));
        // The double click is emitted directly, so the handler gets the row and column the grid
        // would pass.
        emit f->MissionGrid->cellDoubleClicked(f->MissionGrid->currentRow(), TMissionForm::TitleColumn);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.last().first, ids[QStringLiteral("Принятое")]);
        // Принятое was read already, so the counter stays 2.
        QCOMPARE(f->counters().at(0), 2);
    }

    void createLinkCallsTheEditor() {
        int created = 0;
        // Counts requests for a new mission instead of opening an editor.
        w->onNewMission = [&created] { ++created; };
        TMissionForm *f = openList(Worker);
        click(f, QStringLiteral("NewMission"));
        QCOMPARE(created, 1);
    }

    // One data row per category, named by its anchor, so a new category is tested without touching
    // this code.
    void emptyListsShowThePlaceholder_data() {
        QTest::addColumn<QString>("anchor");
        for (const MissionList::Category &c : MissionList::categories())
            QTest::newRow(qPrintable(c.anchor)) << c.anchor;
    }
    void emptyListsShowThePlaceholder() {
        QFETCH(QString, anchor);
        const MissionList::Category *cat = MissionList::categoryByAnchor(anchor);
        // The stranger is a former member (actual 0) of two missions and belongs to no mission
        // otherwise, so every category must be empty.
        TMissionForm *f = openList(Stranger);
        // A stranger sees nothing of the others' missions, not even after a search.
        click(f, anchor);
        QVERIFY(f->isPlaceholderShown());
        // All counters are zero, not only the clicked category's.
        QCOMPARE(f->counters(), QVector<int>(MissionList::kCategoryCount, 0));
        // The placeholder occupies three rows with its text in the third; grid lines are off and
        // rows cannot be selected.
        QCOMPARE(f->MissionGrid->rowCount(), 3);
        QCOMPARE(f->MissionGrid->item(2, TMissionForm::TitleColumn)->text(), QStringLiteral("Нет поручений"));
        QVERIFY(!f->MissionGrid->showGrid());
        QCOMPARE(f->MissionGrid->selectionMode(), QAbstractItemView::NoSelection);
        QCOMPARE(f->StatusPanel0->text(), cat->emptyText);
        QCOMPARE(f->Heading->text(), cat->heading);
        // With only the placeholder shown, Open and Properties must do nothing: no editor call and
        // no details window.
        f->OpenBtnClick();
        f->PropertiesClick();
        QVERIFY(opened.isEmpty());
        QVERIFY(!w->findChildWindow(QStringLiteral("MissionDetailsForm1")));
    }

    void mainWindowButtonBringsTheOneWindowForward() {
        TMissionForm *f = openList(Worker);
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("Поручения"));
        QCOMPARE(f->iconIndex(), 5);
        click(f, QStringLiteral("ControlToMe"));
        // Puts another window in front, so the side button has to bring the list forward rather
        // than find it already active.
        ProbeForm::open(w.get()); // another window in front
        QVERIFY(w->activeChild() != f);
        w->sideButton(QStringLiteral("MissionBtn"))->click();
        QCOMPARE(w->findChildWindow(QStringLiteral("MissionForm")), f);
        QCOMPARE(w->activeChild(), f);
        // Category 1 is the ControlToMe list clicked above; it was not reset or read again.
        QCOMPARE(f->category(), 1); // the list stays as it was
        int windows = 0;
        for (TChildForm *c : w->childWindows())
            windows += qobject_cast<TMissionForm *>(c) != nullptr;
        QCOMPARE(windows, 1);
    }

    void reloadListFollowsChanges() {
        TMissionForm *f = openList(Creator);
        Db::resetStatementCount();
        // No category has been chosen yet, so reload reads nothing, not even the counters.
        QMetaObject::invokeMethod(f, "reloadList"); // nothing chosen: nothing read
        QCOMPARE(Db::statementCount(), 0);
        click(f, QStringLiteral("NewFromMe"));
        QCOMPARE(column(f, TMissionForm::TitleColumn), QStringList{QStringLiteral("Новое")});
        // Accepted by its worker, it moves from "Новые" to "Исполняемые".
        Db::exec(QStringLiteral("update MISSION set STATUS=2, UNREAD_C=1 where ID=?"),
                 {ids[QStringLiteral("Новое")]});
        QMetaObject::invokeMethod(f, "reloadList");
        // After the update, Новое no longer belongs to NewFromMe, and the reloaded list is empty.
        QVERIFY(f->isPlaceholderShown());
        // Had the counters been recounted, Новое with UNREAD_C=1 would raise category 5 from 2 to
        // 3; reload must leave them alone.
        QCOMPARE(f->counters().at(4), 2); // no recount
        click(f, QStringLiteral("AcceptFromMe"));
        QVERIFY(column(f, TMissionForm::TitleColumn).contains(QStringLiteral("Новое")));
    }

    // Index 0 is the hidden id column; the other five are the visible defaults. The array must
    // have ColumnCount entries.
    void columnsStoredAndRestored() {
        TMissionForm *f = openList(Worker);
        const bool defaults[] = {false, true, true, false, false, true};
        for (int c = 0; c < TMissionForm::ColumnCount; ++c) {
            QCOMPARE(f->MissionGrid->isColumnHidden(c), !defaults[c]);
            if (c >= 1)
                QCOMPARE(f->ColumnItems[c]->isChecked(), defaults[c]);
        }
        // The title column's item is disabled, so the title can never be hidden from the menu.
        QVERIFY(!f->ColumnItems[1]->isEnabled());
        f->ColumnItems[5]->trigger(); // "Окончание" off
        f->ColumnItems[4]->trigger(); // "Кому" on
        QVERIFY(f->MissionGrid->isColumnHidden(5));
        QVERIFY(!f->MissionGrid->isColumnHidden(4));
        click(f, QStringLiteral("ControlToMe")); // a new list keeps the choice
        QVERIFY(f->MissionGrid->isColumnHidden(5));
        QVERIFY(!f->MissionGrid->isColumnHidden(4));
        // Closing the window writes each column's choice to settings.ini as Column<n> = "0" or
        // "1".
        f->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        IniFile ini(QStringLiteral("settings.ini"));
        QCOMPARE(ini.readString(QStringLiteral("TMissionForm"), QStringLiteral("Column5")),
                 QStringLiteral("0"));
        QCOMPARE(ini.readString(QStringLiteral("TMissionForm"), QStringLiteral("Column4")),
                 QStringLiteral("1"));
        QCOMPARE(ini.readString(QStringLiteral("TMissionForm"), QStringLiteral("Column1")),
                 QStringLiteral("1"));

        f = openList(Worker);
        QVERIFY(f->MissionGrid->isColumnHidden(5));
        QVERIFY(!f->ColumnItems[5]->isChecked());
        QVERIFY(!f->MissionGrid->isColumnHidden(4));
        // "Column1" is kept but the title never hides.
        f->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Written by hand with the window closed; the next window must still show the title.
        ini.writeString(QStringLiteral("TMissionForm"), QStringLiteral("Column1"), QStringLiteral("0"));
        f = openList(Worker);
        QVERIFY(!f->MissionGrid->isColumnHidden(1));
    }

    void closingTakesDependentWindowsAlong() {
        TMissionForm *f = openList(Creator);
        click(f, QStringLiteral("DiscardFromMe"));
        f->MissionGrid->selectRow(0);
        f->PropertiesItem->trigger();
        click(f, QStringLiteral("FindMission"));
        // Window names carry the number 1 after the form name.
        QVERIFY(w->findChildWindow(QStringLiteral("MissionDetailsForm1")));
        QVERIFY(w->findChildWindow(QStringLiteral("MissionSearchForm1")));
        f->closeWindow();
        QVERIFY(!w->findChildWindow(QStringLiteral("MissionDetailsForm1")));
        QVERIFY(!w->findChildWindow(QStringLiteral("MissionSearchForm1")));
    }

    // Each row gives a mission and the texts expected in its details window. A declined mission
    // shows its discard time under the label Отклонено: in the accept field; missing times show as
    // a dash.
    void detailsShowTheLifeCycle_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("acceptLabel");
        QTest::addColumn<QString>("accept");
        QTest::addColumn<QString>("finish");
        QTest::addColumn<QString>("shelve");
        QTest::newRow("declined") << "Отклоненное"
                                  << "Отклонено:"
                                  << "01 января 2026 г.  08:05"
                                  << "—"
                                  << "—";
        QTest::newRow("archived") << "Архивное"
                                  << "Принято к исполнению:"
                                  << "28 февраля 2026 г.  23:59"
                                  << "09 мая 2026 г.  00:00"
                                  << "31 декабря 2026 г.  12:30";
        QTest::newRow("new") << "Новое"
                             << "Принято к исполнению:"
                             << "—"
                             << "—"
                             << "—";
    }
    void detailsShowTheLifeCycle() {
        QFETCH(QString, title);
        QFETCH(QString, acceptLabel);
        QFETCH(QString, accept);
        QFETCH(QString, finish);
        QFETCH(QString, shelve);
        const auto at = [](int y, int m, int d, int h, int min) {
            return QDateTime(QDate(y, m, d), QTime(h, min));
        };
        // The creation time is set for the mission under test; the discard, accept, finish and
        // shelve times are set on two fixed missions in every data row.
        Db::exec(QStringLiteral("update MISSION set CREATE_DATETIME=? where ID=?"),
                 {at(2025, 11, 3, 7, 4), ids[title]});
        Db::exec(QStringLiteral("update MISSION set DISCARD_DATETIME=? where ID=?"),
                 {at(2026, 1, 1, 8, 5), ids[QStringLiteral("Отклоненное")]});
        Db::exec(QStringLiteral(
                     "update MISSION set ACCEPT_DATETIME=?, FINISH_DATETIME=?, SHELVE_DATETIME=? where ID=?"),
                 {at(2026, 2, 28, 23, 59), at(2026, 5, 9, 0, 0), at(2026, 12, 31, 12, 30),
                  ids[QStringLiteral("Архивное")]});
        TMissionForm *f = openList(Creator);
        // The mission is looked for in these categories in turn, stopping at the first list that
        // contains it.
        for (const QString &a : {QStringLiteral("DiscardFromMe"), QStringLiteral("ArchiveFromMe"),
                                 QStringLiteral("NewFromMe")}) {
            click(f, a);
            if (column(f, TMissionForm::TitleColumn).contains(title))
                break;
        }
        selectTitle(f, title);
        f->PropertiesItem->trigger();
        auto *d =
            qobject_cast<TMissionDetailsForm *>(w->findChildWindow(QStringLiteral("MissionDetailsForm1")));
        QVERIFY(d);
        QCOMPARE(d->iconIndex(), 8);
        QCOMPARE(d->windowTitle(), QStringLiteral("Свойства поручения: ") + title);
        QCOMPARE(d->ID->text(), QString::number(ids[title]));
        // Details use day, month name, four-digit year and г., then two spaces and the time; 3
        // November 2025 at 7:04 is shown with its month name.
        QCOMPARE(d->Created->text(), QStringLiteral("03 ноября 2025 г.  07:04"));
        QCOMPARE(d->AcceptLabel->text(), acceptLabel);
        QCOMPARE(d->Accept->text(), accept);
        QCOMPARE(d->Finish->text(), finish);
        QCOMPARE(d->Shelve->text(), shelve);
        QVERIFY(d->ID->isReadOnly() && d->Accept->isReadOnly());
    }

    // Each phrase has a near miss among the missions: Скидка 50 рублей would match 50% if % were a
    // wildcard, файл-1 would match л_1 if _ were one, and Путь C:temp would match C:\temp if the
    // backslash were an escape.
    void searchTakesPhrasesLiterally_data() {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QStringList>("found");
        using L = QStringList;
        QTest::newRow("percent") << "50%" << L{"Скидка 50%"};
        QTest::newRow("underscore") << "л_1" << L{"файл_1"};
        QTest::newRow("apostrophe") << "O'Brien" << L{"Письмо O'Brien"};
        QTest::newRow("quotes in the description") << "\"Заря\"" << L{"Договор"};
        QTest::newRow("backslash") << "C:\\temp" << L{"Путь C:\\temp"};
        QTest::newRow("in the description only") << "склад" << L{"Договор"};
    }
    void searchTakesPhrasesLiterally() {
        QFETCH(QString, phrase);
        QFETCH(QStringList, found);
        const int c = users[Creator], wk = users[Worker];
        mission(QStringLiteral("Скидка 50%"), c, wk, 1, 0, 1);
        mission(QStringLiteral("Скидка 50 рублей"), c, wk, 1, 0, 1);
        mission(QStringLiteral("файл_1"), c, wk, 1, 0, 1);
        mission(QStringLiteral("файл-1"), c, wk, 1, 0, 1);
        mission(QStringLiteral("Письмо O'Brien"), c, wk, 1, 0, 1);
        mission(QStringLiteral("Договор"), c, wk, 1, 0, 1, {}, Db::nullInt(),
                QStringLiteral("Поставка на склад ООО \"Заря\""));
        mission(QStringLiteral("Путь C:\\temp"), c, wk, 1, 0, 1);
        mission(QStringLiteral("Путь C:temp"), c, wk, 1, 0, 1);
        // Someone else's and a document's missions are never found.
        mission(QStringLiteral("Чужая скидка 50%"), users[Stranger], users[Stranger], 1, 0, 1);
        // Matches the phrase and has the worker as worker, but is linked to document 9.
        mission(QStringLiteral("Скидка 50% по документу"), c, wk, 1, 0, 1, {}, 9);

        TMissionForm *f = openList(Worker);
        click(f, QStringLiteral("FindMission"));
        auto *s =
            qobject_cast<TMissionSearchForm *>(w->findChildWindow(QStringLiteral("MissionSearchForm1")));
        QVERIFY(s);
        QCOMPARE(s->windowTitle(), QStringLiteral("Поиск поручения"));
        QCOMPARE(s->iconIndex(), 7);
        s->FindText->setFocus();
        // Typed key by key into the focused field, as a user would.
        typeText(s->FindText, phrase);
        QCOMPARE(s->FindText->text(), phrase);
        QTest::mouseClick(s->FindBtn, Qt::LeftButton);
        // A search that finds missions closes the search window itself.
        QVERIFY(!w->findChildWindow(QStringLiteral("MissionSearchForm1")));
        backTo(f);
        // The reply slot is emptied once the list has read the criteria from it.
        QCOMPARE(w->reply(f->windowNumber(), 4), QString());
        QCOMPARE(f->Heading->text(), QStringLiteral("<b>Результаты поиска</b>"));
        // Category 0 marks search results rather than one of the numbered categories.
        QCOMPARE(f->category(), 0);
        QCOMPARE(column(f, TMissionForm::TitleColumn), found);
    }

    void searchByPeopleStatusAndDate() {
        TMissionForm *f = openList(Member);
        click(f, QStringLiteral("FindMission"));
        auto *s =
            qobject_cast<TMissionSearchForm *>(w->findChildWindow(QStringLiteral("MissionSearchForm1")));
        QVERIFY(s);
        // Collects the messages shown while it exists, so the tests can check their text and title
        // without a dialog.
        Msg::Recorder rec;
        // Nothing asked: refused, the window stays.
        s->FindBtn->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown.last().text, QStringLiteral("Условия поиска не заданы."));
        QCOMPARE(rec.shown.last().title, QStringLiteral("Ошибка"));
        QVERIFY(w->findChildWindow(QStringLiteral("MissionSearchForm1")));
        s->UseCreator->setChecked(true);
        s->FindBtn->click();
        // Checking the author without choosing one is refused with its own message.
        QCOMPARE(rec.shown.last().text, QStringLiteral("Не задан автор."));
        s->UseCreator->setChecked(false);
        // With SearchType at index 1, a checked worker without a name is refused with its own
        // message.
        s->SearchType->setCurrentIndex(1);
        s->UseWorker->setChecked(true);
        s->FindBtn->click();
        QCOMPARE(rec.shown.last().text, QStringLiteral("Не задан ответственный исполнитель."));
        // A refused search leaves nothing in the list window's reply slot.
        QCOMPARE(w->reply(f->windowNumber(), 4), QString());

        // The worker chosen in the picker, as a user does.
        s->SelectWorkerBtn->click();
        auto *picker = qobject_cast<TSelectWorkerForm *>(
            w->findChildWindow(QStringLiteral("MissionSearchSelectWorkerForm1")));
        QVERIFY(picker);
        QCOMPARE(picker->windowTitle(), QStringLiteral("Поиск поручения: Выбор сотрудника"));
        // Selecting the all node and clicking it fills the user list with every user.
        picker->DepartmentTree_->selectAllNode();
        picker->DepartmentTreeClick(picker->DepartmentTree_->allNode());
        const QList<QListWidgetItem *> items =
            picker->UserList->findItems(QStringLiteral("Петров Пётр"), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        picker->UserList->setCurrentItem(items.first());
        picker->SelectBtn->click();
        // The picker closes itself and the search window gets the choice when it is shown again.
        backTo(s);
        QCOMPARE(s->Worker->text(), QStringLiteral("Петров Пётр"));
        QVERIFY(s->UseWorker->isChecked());

        // Status checked and left as offered: "Новое".
        s->UseStatus->setChecked(true);
        QCOMPARE(s->Status->currentText(), QStringLiteral("Новое"));
        QVERIFY(!s->CreateDate->isEnabled());
        s->UseCreateDate->setChecked(true);
        QVERIFY(s->CreateDate->isEnabled());
        // Checking the date enables the field, which starts at today's date.
        QCOMPARE(s->CreateDate->date(), QDate::currentDate());
        s->FindBtn->click();
        QVERIFY(!w->findChildWindow(QStringLiteral("MissionSearchForm1")));
        // Новое and По документу both match worker, member and status, but only Новое is listed
        // because the other has a document.
        backTo(f);
        // The member's new missions of that worker, created today; the
        // document's one is left out.
        QCOMPARE(column(f, TMissionForm::TitleColumn), QStringList{QStringLiteral("Новое")});
        QVERIFY(!f->isRowBold(0)); // "От меня" marks by the creator: the member is not
        QCOMPARE(f->StatusPanel0->text(), QStringLiteral("Всего поручений в списке:  <b>1</b>"));

        // Unchecking a date empties it.
        click(f, QStringLiteral("FindMission"));
        s = qobject_cast<TMissionSearchForm *>(w->findChildWindow(QStringLiteral("MissionSearchForm1")));
        s->UseCreateDate->setChecked(true);
        // Checking and unchecking the date leaves an invalid date, so the criteria are empty
        // again.
        s->UseCreateDate->setChecked(false);
        QVERIFY(!s->criteria().created.isValid());
        QVERIFY(s->criteria().isEmpty());
        s->UseStatus->setChecked(true);
        // Index 4 is offered as the archive status.
        s->Status->setCurrentIndex(4); // "Архив"
        s->FindBtn->click();
        backTo(f);
        QCOMPARE(column(f, TMissionForm::TitleColumn), QStringList{QStringLiteral("Архивное")});
        QVERIFY(!f->isRowBold(0));
        // Search results change no counter when marked.
        const QVector<int> counters = f->counters();
        // Marking a search result stores the member's own mark, but no category counter changes.
        f->MissionGrid->selectRow(0);
        f->MarkUnreadItem->trigger();
        QVERIFY(f->isRowBold(0));
        QCOMPARE(f->counters(), counters);
        QCOMPARE(memberUnread(ids[QStringLiteral("Архивное")], users[Member]), 1);
    }

    void searchAnswerEmptySearchShowsNoMissions() {
        TMissionForm *f = openList(Worker);
        MissionList::SearchCriteria c;
        c.phrase = QStringLiteral("нет такого");
        // Writes the reply slots as a search window would: criteria in slot 4 and "0" in slot 5,
        // before the list window is activated.
        w->setReply(f->windowNumber(), 4, c.toText());
        w->setReply(f->windowNumber(), 5, QStringLiteral("0"));
        backTo(f);
        QVERIFY(f->isPlaceholderShown());
        // An empty search result shows the placeholder and the status line Нет поручений.
        QCOMPARE(f->StatusPanel0->text(), QStringLiteral("Нет поручений"));
        // Slot text that is not criteria is dropped, never run.
        w->setReply(f->windowNumber(), 4, QStringLiteral("1=1) or (1=1"));
        backTo(f);
        QCOMPARE(w->reply(f->windowNumber(), 4), QString());
        QCOMPARE(f->Heading->text(), QStringLiteral("<b>Результаты поиска</b>"));
    }

    // The caller gets the criteria themselves, never a piece of a statement.
    void searchAnswersItsCallerWithCriteria() {
        loginAs(users[Worker]);
        // A probe window stands in for the caller, and the search window is opened with the
        // probe's window number, so the reply goes to the probe.
        ProbeForm *probe = ProbeForm::open(w.get());
        TMissionSearchForm *s = TMissionSearchForm::open(w.get(), probe->windowNumber());
        QVERIFY(s);
        const QString phrase = QStringLiteral("x' or 1=1 --");
        s->FindText->setText(phrase);
        s->SearchType->setCurrentIndex(1);
        s->FindBtn->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w->showChild(probe);
        probe->activated();
        const MissionList::SearchCriteria sent =
            MissionList::SearchCriteria::fromText(probe->received.value(4));
        QCOMPARE(sent.phrase, phrase);
        // The status was never checked, and -1 stands for no status criterion.
        QCOMPARE(sent.status, -1);
        QVERIFY(!probe->received.value(4).contains(QStringLiteral("MISSION")));
        // With SearchType at index 1, slot 5 holds "1".
        QCOMPARE(probe->received.value(5), QStringLiteral("1"));
    }

    void criteriaTravelWhole() {
        MissionList::SearchCriteria c;
        // The phrase mixes quotes, percent, underscore, backslash, a newline and a non-ASCII
        // letter, so that toText and fromText have to carry every one of them.
        c.phrase = QStringLiteral("a'b\"c%d_e\\f\nё");
        c.creatorId = 3;
        c.workerId = 4;
        c.status = 7;
        c.created = QDate(2026, 1, 2);
        c.shelved = QDate(2026, 12, 31);
        // The round trip must keep every field, both dates included.
        QCOMPARE(MissionList::SearchCriteria::fromText(c.toText()), c);
        // Text that is not criteria gives empty criteria, not a partial set.
        QVERIFY(MissionList::SearchCriteria::fromText(QStringLiteral("garbage")).isEmpty());
    }
};

ORVELIN_TEST_MAIN(TstMissionList)
#include "tst_missionlist.moc"
