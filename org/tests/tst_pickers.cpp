/*
 * Tests the people pickers and the user-info window against a fresh database with a small
 * organisation. init puts two departments under the root and a sector under sales, gives each of
 * the three a post, adds four users, logs in as one of them and opens the main window with a
 * ProbeForm. Each picker is given the probe's window number as the place to reply. Tests drive the
 * picker's tree, post combo, search box and buttons through the helpers, then return to the probe
 * with backToProbe and compare its received map, keyed by slot. Db statement counters check how
 * often some actions read the database.
 */
#include "tests/support/ProbeForm.h"
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "org/DepartmentTree.h"
#include "org/OrgModule.h"
#include "org/Pickers.h"
#include "org/TSelectWorkGroupForm.h"
#include "org/TSelectWorkerForm.h"
#include "org/TUserInfoForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

using namespace TestSupport;

class TstPickers : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Main window that hosts the probe and every picker; cleanup resets it before env, so no
    // window outlives the environment it was built on.
    std::unique_ptr<TGenMDIForm> w;
    // Opened on the main window in init; its windowNumber is the reply target passed to every
    // picker, and its received map holds what came back.
    ProbeForm *probe = nullptr;
    // Status that init gives every person it adds; tests grant rights to this status, so the
    // logged-in user gains them too.
    int status = 0;
    // Department ids set by init: sales and accounts sit under the root, wholesale under sales.
    int sales = 0, wholesale = 0, accounts = 0;
    // Post ids, one per department in the same order as the departments above.
    int manager = 0, wholesaler = 0, accountant = 0;
    int me = 0;

    // addUser takes a department and a status but no post, so the post is written straight into
    // USERS afterwards.
    static void setPost(int userId, int postId) {
        Db::exec(QStringLiteral("update USERS set POST_ID=? where ID=?"), {postId, userId});
    }
    int person(const QString &name, int department, int post) {
        // The static counter lives for the whole run, so logins go u1, u2, … across all tests and
        // never repeat inside one database.
        static int n = 0;
        const int id = addUser(name, QStringLiteral("u%1").arg(++n), QStringLiteral("x"), department, status);
        setPost(id, post);
        return id;
    }
    // Item texts in the list's own order; callers wrap it in sorted when only the membership
    // matters.
    static QStringList texts(const QListWidget *list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    static QStringList sorted(QStringList l) {
        l.sort();
        return l;
    }
    static QStringList items(const QComboBox *box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // Texts in the tree's display order; the all-node comes first, as every expected tree list in
    // the data rows shows.
    static QStringList treeTexts(const DepartmentTree *t) {
        QStringList out;
        for (QTreeWidgetItem *i : t->displayOrder())
            out << i->text(0);
        return out;
    }
    // Clicks a node as the user does; an empty name means the all-node.
    static void clickNode(PeoplePicker *f, const QString &name = {}) {
        DepartmentTree *t = f->tree();
        // Starts at the all-node, and that is also what gets clicked when the name is not found,
        // since the search only replaces item on a match.
        QTreeWidgetItem *item = t->allNode();
        if (!name.isEmpty())
            for (QTreeWidgetItem *i : t->displayOrder())
                if (i->text(0) == name && i != t->allNode())
                    item = i;
        QVERIFY(item);
        // Scrolling first keeps the item's rectangle inside the viewport, so the click at its
        // centre reaches the item through real mouse handling.
        t->scrollToItem(item);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(item).center());
    }
    static void choosePost(PeoplePicker *f, const QString &post) {
        // findText gives -1 when the post is not offered, and the QVERIFY stops the helper there.
        const int i = f->PostFilter->findText(post);
        QVERIFY(i >= 0);
        f->PostFilter->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated, which Qt keeps for user choices, so the
        // signal is raised by hand to run the picker's refill.
        emit f->PostFilter->activated(i);
    }
    static void check(QListWidget *list, const QString &name, bool on) {
        const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        // Uses the first exact match only; the picker's status line follows the check change, and
        // tests read it right after.
        found.first()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // The picker closes itself; the caller becomes active and reads its slots.
    void backToProbe() {
        // Runs pending deferred deletions, so the picker that closed itself is really gone before
        // the probe is brought back.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w->showChild(probe);
        probe->activated();
    }

private slots:
    // Организация > Отдел продаж (the user's own) > Сектор опта; Организация > Бухгалтерия.
    void init() {
        // A new Env for every test, so ids, rights and users never carry over between tests.
        env = std::make_unique<Env>();
        const int root = rootDepartment();
        sales = addDepartment(QStringLiteral("Отдел продаж"), root, 1);
        wholesale = addDepartment(QStringLiteral("Сектор опта"), sales, 2);
        accounts = addDepartment(QStringLiteral("Бухгалтерия"), root, 1);
        manager = addPost(QStringLiteral("Менеджер"), sales, 5);
        wholesaler = addPost(QStringLiteral("Оптовик"), wholesale, 5);
        accountant = addPost(QStringLiteral("Бухгалтер"), accounts, 5);
        status = addStatus(QStringLiteral("Сотрудник"));
        // The logged-in user: Петров Пётр, on post Менеджер in Отдел продаж.
        me = person(QStringLiteral("Петров Пётр"), sales, manager);
        person(QStringLiteral("Сидоров Сидор"), sales, manager);
        person(QStringLiteral("Оптов Олег"), wholesale, wholesaler);
        person(QStringLiteral("Счетов Семён"), accounts, accountant);
        loginAs(me);
        w = mainWindow();
        // The probe is the first window opened, so its number is what every picker in the tests
        // replies to.
        probe = ProbeForm::open(w.get());
    }
    void cleanup() {
        w.reset();
        env.reset();
    }

    // Three rows: the own-department right shows only Отдел продаж, the low-level right only
    // Сектор опта, and no right of the family shows the whole tree with all four users.
    void scopeLimitsTreePostsAndUsers_data() {
        QTest::addColumn<QString>("right");
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QStringList>("posts");
        QTest::addColumn<QStringList>("users");
        // The all-node and any-post texts come from the classes themselves, so the rows do not
        // repeat those strings.
        const QString all = DepartmentTree::allNodeText();
        const QString anyPost = PeoplePicker::allPostsText();
        QTest::newRow("own department")
            << "MissionToOwnDepartment" << QStringList{all, "Отдел продаж"}
            << QStringList{anyPost, "Менеджер"} << QStringList{"Петров Пётр", "Сидоров Сидор"};
        QTest::newRow("low level only") << "MissionToLowLevel" << QStringList{all, "Сектор опта"}
                                        << QStringList{anyPost, "Оптовик"} << QStringList{"Оптов Олег"};
        QTest::newRow("no right of the family")
            << "" << QStringList{all, "Организация", "Бухгалтерия", "Отдел продаж", "Сектор опта"}
            << QStringList{anyPost, "Бухгалтер", "Менеджер", "Оптовик"}
            << QStringList{"Оптов Олег", "Петров Пётр", "Сидоров Сидор", "Счетов Семён"};
    }
    // Granted after login: the opener re-reads the rights.
    void scopeLimitsTreePostsAndUsers() {
        QFETCH(QString, right);
        QFETCH(QStringList, tree);
        QFETCH(QStringList, posts);
        QFETCH(QStringList, users);
        if (!right.isEmpty())
            grant(status, right);
        TSelectWorkerForm *f = Pickers::missionWorker(w.get(), probe->windowNumber());
        QVERIFY(f);
        // The window name is the picker's base name with the instance number 1 appended.
        QCOMPARE(f->windowName(), QStringLiteral("MissionSelectWorkerForm1"));
        QCOMPARE(f->windowTitle(), QStringLiteral("Поручение: Выбор сотрудника"));
        QCOMPARE(f->CaptionBar->text(), QStringLiteral("Выбор сотрудника"));
        QCOMPARE(treeTexts(f->tree()), tree);
        QCOMPARE(f->UserList->count(), 0); // filled when a node is chosen
        // Clicking the all-node is what fills the post combo and the user list.
        clickNode(f);
        QCOMPARE(items(f->PostFilter), posts);
        QCOMPARE(f->PostFilter->currentIndex(), 0);
        QCOMPARE(sorted(texts(f->UserList)), users);
        // The count in the status line is the number of listed users, for example 2 in the
        // own-department row.
        QCOMPARE(f->StatusBar->text(),
                 QStringLiteral("Количество сотрудников в списке:  <b>%1</b>").arg(users.size()));
    }

    // A department adds no scope line; a post narrows the department's users.
    void departmentThenPost() {
        // A second post in sales, held only by Главный Геннадий, gives the post filter something
        // to narrow.
        const int boss = addPost(QStringLiteral("Начальник"), sales, 1);
        person(QStringLiteral("Главный Геннадий"), sales, boss);
        TSelectWorkerForm *f = Pickers::missionSearchAuthor(w.get(), probe->windowNumber());
        clickNode(f, QStringLiteral("Отдел продаж"));
        QCOMPARE(items(f->PostFilter), (QStringList{PeoplePicker::allPostsText(), "Менеджер", "Начальник"}));
        // Clicking Отдел продаж lists its three users but not Оптов Олег, who belongs to its
        // sector.
        QCOMPARE(sorted(texts(f->UserList)),
                 (QStringList{"Главный Геннадий", "Петров Пётр", "Сидоров Сидор"}));
        // With "пётр" typed, choosing Начальник still shows Главный Геннадий and clears the box,
        // so a post choice drops the search text rather than combining with it.
        f->SearchBox->setText(QStringLiteral("пётр"));
        choosePost(f, QStringLiteral("Начальник"));
        QCOMPARE(texts(f->UserList), QStringList{"Главный Геннадий"});
        QVERIFY(f->SearchBox->text().isEmpty());
        clickNode(f, QStringLiteral("Сектор опта"));
        // Clicking another node shows that node's users even though the post chosen earlier was
        // Начальник, which no one in the sector holds.
        QCOMPARE(texts(f->UserList), QStringList{"Оптов Олег"});
    }

    // The search narrows in memory, keeps members checked and never asks the database.
    void searchKeepsHiddenMembers() {
        // The work group starts with one member, and the status line counts it before any node has
        // been clicked.
        TSelectWorkGroupForm *f =
            Pickers::missionWorkGroup(w.get(), probe->windowNumber(), {QStringLiteral("Сидоров Сидор")});
        QCOMPARE(f->windowTitle(), QStringLiteral("Поручение: Редактирование рабочей группы"));
        QCOMPARE(f->CaptionBar->text(), QStringLiteral("Рабочая группа"));
        QCOMPARE(f->StatusBar->text(), QStringLiteral("Количество сотрудников в рабочей группе:  <b>1</b>"));
        clickNode(f);
        // After the all-node is filled, the preset member shows up already checked.
        QCOMPARE(
            f->UserList->findItems(QStringLiteral("Сидоров Сидор"), Qt::MatchExactly).first()->checkState(),
            Qt::Checked);
        // The counter is zeroed here, so only the search, the case toggles and the check below are
        // counted.
        Db::resetStatementCount();
        f->SearchBox->setFocus();
        // Lower-case "опт" matches "Оптов Олег" while case is ignored; turning case sensitivity on
        // then empties the list.
        typeText(f->SearchBox, QStringLiteral("опт"));
        QCOMPARE(texts(f->UserList), QStringList{"Оптов Олег"});
        f->CaseSensitive->click();
        QCOMPARE(f->UserList->count(), 0);
        f->CaseSensitive->click();
        QCOMPARE(Db::statementCount(), 0);
        // Checking Оптов Олег while Сидоров Сидор is filtered out raises the count to 2: hidden
        // members stay in the group.
        check(f->UserList, QStringLiteral("Оптов Олег"), true);
        QCOMPARE(f->StatusBar->text(), QStringLiteral("Количество сотрудников в рабочей группе:  <b>2</b>"));
        f->SearchBox->clear();
        // Clearing the search brings back all four users of the all-node.
        QCOMPARE(f->UserList->count(), 4);
        f->ReadyBtn->click();
        backToProbe();
        // Slot 8 gets the members joined by newlines, the preset member first and the one checked
        // later second.
        QCOMPARE(probe->received.value(8), QStringLiteral("Сидоров Сидор\nОптов Олег"));
    }

    void emptiedReportListSaysSo() {
        TSelectWorkGroupForm *f =
            Pickers::reportUsers(w.get(), probe->windowNumber(), {QStringLiteral("Счетов Семён")},
                                 QStringLiteral("Отчет по поручениям: Выбор пользователей"),
                                 QStringLiteral("MissionReportSelectUsersForm"));
        // The base window name is passed in by the caller and still gets the instance number
        // appended.
        QCOMPARE(f->windowName(), QStringLiteral("MissionReportSelectUsersForm1"));
        QCOMPARE(f->CaptionBar->text(), QStringLiteral("Пользователи"));
        clickNode(f, QStringLiteral("Бухгалтерия"));
        check(f->UserList, QStringLiteral("Счетов Семён"), false);
        QCOMPARE(f->StatusBar->text(), QStringLiteral("Количество пользователей:  <b>0</b>"));
        f->ReadyBtn->click();
        backToProbe();
        // Unchecking the only member makes the reply in slot 50 the text "_empty_" rather than an
        // empty string.
        QCOMPARE(probe->received.value(50), QStringLiteral("_empty_"));
    }

    void routeCellRepliesColumnAndRow() {
        TSelectWorkGroupForm *f = Pickers::routeCell(
            w.get(), probe->windowNumber(), {QStringLiteral("Оптов Олег")}, QStringLiteral("Маршрут"), 2, 3);
        QCOMPARE(f->windowTitle(), QStringLiteral("Маршрут: Редактирование звена"));
        QCOMPARE(f->StatusBar->text(), QStringLiteral("Количество участников звена:  <b>1</b>"));
        f->ReadyBtn->click();
        backToProbe();
        QCOMPARE(probe->received, (QMap<int, QString>{{33, "Оптов Олег"}, {34, "2"}, {35, "3"}}));
    }

    // A long department name is shown whole: the tree scrolls sideways
    // rather than cutting it at the pane's edge.
    void longDepartmentNameShownWhole() {
        const QString name = QStringLiteral("Управление по работе с ключевыми клиентами и партнёрами "
                                            "северо-западного региона");
        // Nested under Сектор опта, three levels below the root, so the indentation pushes the
        // name even further right.
        addDepartment(name, wholesale, 3);
        TSelectWorkGroupForm *f = TSelectWorkGroupForm::open(w.get(), probe->windowNumber(), 8, QString(),
                                                             QString(), {}, QStringLiteral("Группа"),
                                                             QStringLiteral("MissionSelectWorkGroupForm"));
        DepartmentTree *t = f->tree();
        // Expanding everything gives the nested item a visible rectangle to measure.
        t->expandAll();
        QTreeWidgetItem *item = nullptr;
        for (QTreeWidgetItem *i : t->displayOrder())
            if (i->text(0) == name)
                item = i;
        QVERIFY(item);
        for (int i = 0; i < 3; ++i) // the header sizes its column on a zero timer
            QCoreApplication::processEvents();
        // Where the text must end, for example 60 px of indentation plus 500 px of text gives 560;
        // the item's rectangle has to reach that far and the scroll bar needs a range, so nothing
        // is cut off.
        const int needed = t->visualItemRect(item).left() + t->fontMetrics().horizontalAdvance(name);
        QVERIFY2(needed > t->viewport()->width(), "the name must be longer than the pane");
        QVERIFY(t->visualItemRect(item).right() >= needed);
        QVERIFY(t->horizontalScrollBar()->maximum() > 0);
    }

    // The post condition is bracketed, so its "or" cannot let in posts or
    // users outside the scope.
    void postConditionStaysInsideScope() {
        grant(status, QStringLiteral("MissionWorkGroupFromOwnDepartment"));
        // Rights are reloaded by hand because this test reads session().WorkGroupScope directly
        // and passes it to open.
        session().LoadRights();
        // One of the two posts, Бухгалтер, lies outside the own-department scope; the lists below
        // expect only Менеджер and its two holders.
        const QString posts = QStringLiteral("ID=%1 or ID=%2").arg(manager).arg(accountant);
        TSelectWorkGroupForm *f = TSelectWorkGroupForm::open(
            w.get(), probe->windowNumber(), 8, session().WorkGroupScope, posts, {}, QStringLiteral("Группа"),
            QStringLiteral("MissionSelectWorkGroupForm"));
        clickNode(f);
        QCOMPARE(items(f->PostFilter), (QStringList{PeoplePicker::allPostsText(), "Менеджер"}));
        QCOMPARE(sorted(texts(f->UserList)), (QStringList{"Петров Пётр", "Сидоров Сидор"}));
        choosePost(f, QStringLiteral("Менеджер"));
        // Choosing the post keeps both holders, so the post filter stays inside the scope as well.
        QCOMPARE(f->UserList->count(), 2);
    }

    // Found again by name: the first of two namesakes answers.
    void namesakesGiveFirstId() {
        // Two users with the same name in Бухгалтерия; only the first id is kept for the check.
        const int first = person(QStringLiteral("Двойников Иван"), accounts, accountant);
        person(QStringLiteral("Двойников Иван"), accounts, accountant);
        TSelectWorkerForm *f = Pickers::missionSearchAuthor(w.get(), probe->windowNumber());
        QCOMPARE(f->windowName(), QStringLiteral("MissionSearchSelectWorkerForm1"));
        clickNode(f, QStringLiteral("Бухгалтерия"));
        // With no current item, the Select click must leave the picker open, as the next line
        // checks by window name.
        f->UserList->setCurrentItem(nullptr);
        f->SelectBtn->click(); // nothing selected: nothing happens
        QVERIFY(w->findChildWindow(QStringLiteral("MissionSearchSelectWorkerForm1")));
        const QList<QListWidgetItem *> twins =
            f->UserList->findItems(QStringLiteral("Двойников"), Qt::MatchStartsWith);
        QCOMPARE(twins.size(), 2);
        // The later twin is selected, yet the reply below carries the first twin's id, because the
        // name is looked up again.
        f->UserList->setCurrentItem(twins.last());
        f->SelectBtn->click();
        backToProbe();
        // The name goes to slot 9 and the id to slot 10.
        QCOMPARE(probe->received, (QMap<int, QString>{{9, "Двойников Иван"}, {10, QString::number(first)}}));
    }

    void cancelGivesNoReply() {
        TSelectWorkerForm *f = Pickers::registrar(w.get(), probe->windowNumber());
        QCOMPARE(f->windowName(), QStringLiteral("RegistratorSelectWorkerForm1"));
        clickNode(f);
        f->UserList->setCurrentRow(0);
        f->CancelBtn->click();
        backToProbe();
        // A row was selected before Cancel, and still no slot is filled.
        QVERIFY(probe->received.isEmpty());
    }

    // Two statements for a node, one for a post, however many users there are.
    void refillCostStaysFlat() {
        TSelectWorkerForm *f = Pickers::missionSearchAuthor(w.get(), probe->windowNumber());
        // Measures two refills separately: the statements for clicking Отдел продаж, then those
        // for choosing Менеджер.
        auto cost = [&] {
            Db::resetStatementCount();
            clickNode(f, QStringLiteral("Отдел продаж"));
            const qint64 node = Db::statementCount();
            Db::resetStatementCount();
            choosePost(f, QStringLiteral("Менеджер"));
            return QPair<qint64, qint64>(node, Db::statementCount());
        };
        // Measured while sales has only its two managers.
        const auto small = cost();
        for (int i = 0; i < 150; ++i)
            person(QStringLiteral("Продавец %1").arg(i), sales, manager);
        // Moves off Отдел продаж first, so that the measured click selects it anew.
        clickNode(f, QStringLiteral("Сектор опта"));
        const auto large = cost();
        // 2 original managers plus 150 new ones give 152 listed after choosing Менеджер.
        QCOMPARE(f->UserList->count(), 152);
        // Two statements for the node and one for the post, and the same pair with 152 users as
        // with 2.
        QCOMPARE(small, (QPair<qint64, qint64>(2, 1)));
        QCOMPARE(large, small);
    }

    // Reached as other windows reach it: through the main window.
    void userInfoShowsNameDepartmentPost() {
        // Installing the module is what lets the main window's ShowUserInfo open this form.
        Org::install(w.get());
        w->ShowUserInfo(me);
        auto *f = qobject_cast<TUserInfoForm *>(w->findChildWindow(QStringLiteral("UserInfoForm1")));
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("Информация о пользователе: Петров Пётр"));
        QCOMPARE(f->UserName->text(), QStringLiteral("Петров Пётр"));
        QCOMPARE(f->DepartmentName->text(), QStringLiteral("Отдел продаж"));
        QCOMPARE(f->PostName->text(), QStringLiteral("Менеджер"));
        QVERIFY(f->UserName->isReadOnly());
        // Opening again makes a second window, numbered 2, instead of reusing the first.
        QCOMPARE(TUserInfoForm::open(w.get(), me)->windowName(), QStringLiteral("UserInfoForm2"));
    }
};

ORVELIN_TEST_MAIN(TstPickers)
#include "tst_pickers.moc"
