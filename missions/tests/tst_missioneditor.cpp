/*
 * Qt Test suite for the mission editor, driven through the main window against a fresh database
 * for each test. init creates a department, two statuses with rights and five users, then logs in
 * as the creator and installs the missions module. Helpers insert missions straight into the
 * tables, open editors as a given user, and imitate pickers by writing reply slots and calling
 * activated(). Checks read back single columns, the action log and the visible buttons. The tests
 * cover buttons by status, party and rights, transitions and unread flags, new missions, deadline
 * checks, work group edits, changes by other clients, atomic saves, the close question,
 * attachments and the countdown.
 */
#include "tests/support/TestSupport.h"

#include "core/Attachments.h"
#include "core/Db.h"
#include "core/FileList.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "missions/MissionData.h"
#include "missions/MissionsModule.h"
#include "missions/TMissionEditForm.h"
#include "org/DepartmentTree.h"
#include "org/TSelectWorkGroupForm.h"
#include "org/TSelectWorkerForm.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <optional>

using namespace TestSupport;

// Each test gets its own Env and main window from init; cleanup closes the windows and destroys
// the window before the environment, the reverse of their creation.
class TstMissionEditor : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    std::unique_ptr<TGenMDIForm> w;
    int department = 0;
    int plain = 0;   // a status with the rights to address own department only
    int trusted = 0; // as plain, and the worker's three rights
    // User IDs filled by init: creator, worker, member and second have the plain status, and other
    // the trusted one.
    int creator = 0, worker = 0, member = 0, other = 0, second = 0;

    // The same names create the users and are compared with what the editor shows, so a change
    // here changes both sides.
    static const QString creatorName() { return QStringLiteral("Авторова Анна Андреевна"); }
    static const QString workerName() { return QStringLiteral("Исполнов Иван Ильич"); }
    static const QString memberName() { return QStringLiteral("Участников Пётр Павлович"); }
    static const QString secondName() { return QStringLiteral("Вторая Вера Викторовна"); }

    // The static counter outlives each test's fresh Env, so logins run user1, user2, … across the
    // whole run and never repeat. Every user lands in `department` with the password "x".
    int user(const QString &name, int status) {
        static int n = 0;
        return addUser(name, QStringLiteral("user%1").arg(++n), QStringLiteral("x"), department, status);
    }

    // A stored mission as another window would have left it.
    int mission(int status, int processId = 0, const QList<int> &members = {}, int by = 0, int to = 0) {
        const int id = Db::insertReturningId(
            QStringLiteral(
                "insert into MISSION (TITLE, DESCRIPTION, WORKER_ID, CREATOR_ID, STATUS, PROCESS_ID) "
                "values (?, ?, ?, ?, ?, ?) returning ID"),
            {QStringLiteral("Отчёт за квартал"), QStringLiteral("Собрать цифры"), to ? to : worker,
             by ? by : creator, status, processId ? QVariant(processId) : Db::nullInt()});
        for (int m : members)
            Db::exec(QStringLiteral("insert into MISSION_WORKGROUP (MISSION_ID, USER_ID) values (?, ?)"),
                     {id, m});
        return id;
    }
    // A process owned by the creator; passing its ID to mission() makes the mission count as part
    // of a process in the button and transition tests.
    int process() {
        return Db::insertReturningId(
            QStringLiteral(
                "insert into PROCESS_LIST (TITLE, CREATOR_ID, DOCUMENT_ID) values (?, ?, -1) returning ID"),
            {QStringLiteral("Процесс согласования"), creator});
    }

    // qobject_cast yields null when no editor window of that name exists, so tests use editor() ==
    // nullptr to see that a window has closed.
    TMissionEditForm *editor(int n = 1) {
        return qobject_cast<TMissionEditForm *>(
            w->findChildWindow(QStringLiteral("MissionEditForm%1").arg(n)));
    }
    // Logs in first, so the editor works out the rights and buttons for that user and not for
    // whoever was logged in before.
    TMissionEditForm *openAs(int userId, int missionId) {
        loginAs(userId);
        w->OpenMission(missionId, 0);
        return editor();
    }
    // Goes through the side button, as a user would, so the new editor is set up as
    // "MissionEditForm1" by the module.
    TMissionEditForm *openNew(int userId) {
        loginAs(userId);
        w->sideButton(QStringLiteral("NewMissionBtn"))->click();
        return editor();
    }
    // What a picker writes into the editor's slots; the editor reads them when activated.
    void chooseWorker(TMissionEditForm *f, const QString &name, int id) {
        // Slot 6 takes the worker's name and slot 7 its ID as text; activated() then makes the
        // editor read both.
        w->setReply(f->windowNumber(), 6, name);
        w->setReply(f->windowNumber(), 7, QString::number(id));
        f->activated();
    }
    void chooseGroup(TMissionEditForm *f, const QStringList &names) {
        // Slot 8 takes the whole group as names joined by newlines, so a call replaces the group
        // rather than adding to it.
        w->setReply(f->windowNumber(), 8, names.join(QLatin1Char('\n')));
        f->activated();
    }
    static void typeInto(QWidget *box, const QString &text) {
        // Focus comes first so the typed keys reach this box and its change handling marks the
        // editor as needing a save.
        box->setFocus();
        typeText(box, text);
    }
    // Types as key presses into the combo's line edit, so the box's own input filtering and fixing
    // apply, as hourAndMinuteBoxes relies on.
    static void setTime(QComboBox *box, const QString &text) {
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), text);
    }
    void closeAll() {
        // A recorder of the test itself goes on recording.
        std::optional<Msg::Recorder> quiet;
        // With the test's own recorder in place its answers are used and nothing is added;
        // otherwise a local recorder answers No up to ten times and is dropped afterwards.
        if (!Msg::recorder()) {
            quiet.emplace();
            for (int i = 0; i < 10; ++i) // unsaved editors close without saving
                quiet->answerNext(QMessageBox::No);
        }
        w->closeAllChildren();
        // Runs pending deleteLater calls so the closed windows are really gone before the next
        // check or before w is reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static QVariant column(int id, const QString &col) {
        return Db::scalar(QStringLiteral("select ") + col + QStringLiteral(" from MISSION where ID=?"), {id});
    }
    // Ordered by ID, so entries come out in the order they were written and last() is the newest.
    static QStringList log(int id) {
        QStringList out;
        for (const Row r : Db::select(
                 QStringLiteral("select MESSAGE_TEXT from MISSION_ACTIONS where MISSION_ID=? order by ID"),
                 {id}))
            out << r.str(QStringLiteral("MESSAGE_TEXT"));
        return out;
    }
    static int memberUnread(int missionId, int userId) {
        return Db::scalar(
                   QStringLiteral("select UNREAD from MISSION_WORKGROUP where MISSION_ID=? and USER_ID=?"),
                   {missionId, userId})
            .toInt();
    }
    // Log entries are stored wrapped in this grey font tag, so expected texts pass through it
    // before comparing.
    static QString grey(const QString &s) {
        return QStringLiteral("<font color=\"#808080\">") + s + "</font>";
    }
    // The buttons and rights a user sees, in a short word list.
    static QString shown(TMissionEditForm *f) {
        QStringList out;
        const QList<QPair<QPushButton *, QString>> buttons{
            {f->AcceptBtn, "Accept"},         {f->DiscardBtn, "Discard"}, {f->FinishBtn, "Finish"},
            {f->ShelveBtn, "Shelve"},         {f->ReturnBtn, "Return"},   {f->OKBtn, "OK"},
            {f->WorkGroupManagerBtn, "Group"}};
        // Hidden buttons are skipped. A disabled button is listed with "(off)", except OK, which
        // always shows by name because its enabled state follows unsaved changes. For example, a
        // plain worker on a new mission gives "Accept Discard(off) OK Group".
        for (const auto &[b, name] : buttons)
            if (!b->isHidden())
                out << (b->isEnabled() || b == f->OKBtn ? name : name + QStringLiteral("(off)"));
        if (!f->MissionTitle->isReadOnly())
            out << QStringLiteral("Fields");
        return out.join(QLatin1Char(' '));
    }

private slots:
    // Runs before every test. Both statuses get the two own-department rights, so all users can
    // address one another within `department`. Only trusted also gets the three worker rights that
    // enable Discard, Finish and Shelve for the worker.
    void init() {
        env = std::make_unique<Env>();
        department = addDepartment(QStringLiteral("Отдел снабжения"), rootDepartment(), 1);
        plain = addStatus(QStringLiteral("Сотрудник"));
        trusted = addStatus(QStringLiteral("Ведущий"));
        for (int s : {plain, trusted}) {
            grant(s, QStringLiteral("MissionToOwnDepartment"));
            grant(s, QStringLiteral("MissionWorkGroupFromOwnDepartment"));
        }
        for (const char *k : {"MissionDiscardByWorker", "MissionFinishByWorker", "MissionShelveByWorker"})
            grant(trusted, QString::fromLatin1(k));
        creator = user(creatorName(), plain);
        worker = user(workerName(), plain);
        member = user(memberName(), plain);
        second = user(secondName(), plain);
        other = user(QStringLiteral("Посторонний Олег Олегович"), trusted);
        // The login comes before mainWindow() so the window starts as the creator;
        // Missions::install then adds the mission buttons and windows to it.
        loginAs(creator);
        w = mainWindow();
        Missions::install(w.get());
    }
    void cleanup() {
        // Closes child windows while the database of env still exists; w is null only if init
        // failed before creating it.
        if (w)
            closeAll();
        w.reset();
        env.reset();
    }

    // party names the actor's role. "worker" and "creator" mean one side, "both" means the actor
    // is creator and worker of the mission, and "other" means neither. rights picks the trusted
    // status; an empty expected string means no listed button is shown and the fields are
    // read-only.
    void buttonTable_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("party");
        QTest::addColumn<bool>("rights");
        QTest::addColumn<bool>("inProcess");
        QTest::addColumn<QString>("expected");
        // clang-format off
        QTest::newRow("new, worker")                    << 1 << "worker"  << false << false << "Accept Discard(off) OK Group";
        QTest::newRow("new, worker with rights")        << 1 << "worker"  << true  << false << "Accept Discard OK Group";
        QTest::newRow("new, creator")                   << 1 << "creator" << false << false << "Finish Shelve OK Group Fields";
        QTest::newRow("new, creator, process")          << 1 << "creator" << false << true  << "Finish OK Group Fields";
        QTest::newRow("new, to oneself")                << 1 << "both"    << true  << false << "Accept Discard Finish Shelve OK Group Fields";
        QTest::newRow("new, someone else")              << 1 << "other"   << true  << false << "";
        QTest::newRow("accepted, worker")               << 2 << "worker"  << false << false << "OK Group";
        QTest::newRow("accepted, worker with rights")   << 2 << "worker"  << true  << false << "Finish Shelve OK Group";
        QTest::newRow("accepted, worker, process")      << 2 << "worker"  << true  << true  << "Finish OK Group";
        QTest::newRow("accepted, creator")              << 2 << "creator" << false << false << "Finish Shelve OK Group Fields";
        QTest::newRow("declined, worker with rights")   << 3 << "worker"  << true  << false << "OK Group";
        QTest::newRow("declined, creator, process")     << 3 << "creator" << false << true  << "Finish OK Group Fields";
        QTest::newRow("finished, worker with rights")   << 5 << "worker"  << true  << false << "Shelve";
        QTest::newRow("finished, worker, process")      << 5 << "worker"  << true  << true  << "";
        QTest::newRow("finished, worker")               << 5 << "worker"  << false << false << "";
        QTest::newRow("finished, creator")              << 5 << "creator" << false << false << "Shelve Return";
        QTest::newRow("finished, creator, process")     << 5 << "creator" << false << true  << "Return";
        QTest::newRow("archived, to oneself")           << 7 << "both"    << true  << false << "";
        QTest::newRow("prepared, creator")              << 0 << "creator" << false << true  << "OK Group Fields";
        // clang-format on
    }
    void buttonTable() {
        QFETCH(int, status);
        QFETCH(QString, party);
        QFETCH(bool, rights);
        QFETCH(bool, inProcess);
        QFETCH(QString, expected);
        // A fresh actor per row, so its status follows the rights column without touching the
        // fixed users.
        const int actor = user(QStringLiteral("Действующий Дмитрий Денисович"), rights ? trusted : plain);
        // For "both", by and to are the same actor, which gives the rows for a mission to oneself.
        const int by = party == "creator" || party == "both" ? actor : creator;
        const int to = party == "worker" || party == "both" ? actor : worker;
        const int id = mission(status, inProcess ? process() : 0, {member}, by, to);
        TMissionEditForm *f = openAs(actor, id);
        QVERIFY(f);
        QCOMPARE(shown(f), expected);
        // Only "Закрыть" is always there; the discussion shows from acceptance on.
        QVERIFY(!f->CancelBtn->isHidden());
        // The discussion tab shows from status 2 on and the editor panel is hidden from status 3
        // on. OK starts disabled because nothing has changed yet after opening.
        QCOMPARE(f->PageControl->isTabVisible(1), status > 1);
        QCOMPARE(f->EditorPanel->isHidden(), status > 2);
        QCOMPARE(f->OKBtn->isEnabled(), false);
    }

    // Each step leaves the other parties unread, never the one who acts.
    void transitionsMarkOthersUnread_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("to");
        // The unread flags are UNREAD_C, UNREAD_W and the member's UNREAD row. In "finish, worker"
        // the expected {1, 0, 1} flags creator and member but not the worker who acted.
        QTest::addColumn<QList<int>>("unread"); // creator, worker, member
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("heading");
        // clang-format off
        QTest::newRow("accept")       << 1 << "worker"  << "AcceptBtn"  << 2 << QList<int>{1, 0, 1} << "ACCEPT_DATETIME"  << "" << false << "Исполняемое поручение";
        QTest::newRow("discard")      << 1 << "worker"  << "DiscardBtn" << 3 << QList<int>{1, 0, 0} << "DISCARD_DATETIME" << "" << true << "";
        QTest::newRow("finish, creator") << 2 << "creator" << "FinishBtn" << 5 << QList<int>{0, 0, 1} << "FINISH_DATETIME" << "" << false << "Завершенное поручение";
        QTest::newRow("finish, worker")  << 2 << "worker"  << "FinishBtn" << 5 << QList<int>{1, 0, 1} << "FINISH_DATETIME" << "" << false << "Завершенное поручение";
        QTest::newRow("archive")      << 5 << "creator" << "ShelveBtn"  << 7 << QList<int>{0, 0, 0} << "SHELVE_DATETIME"  << "Поручение отправлено в архив." << false << "Завершенное поручение (архив)";
        QTest::newRow("return")       << 5 << "creator" << "ReturnBtn"  << 1 << QList<int>{0, 1, 1} << ""                 << "Возвращено на исполнение" << false << "Новое поручение";
        // clang-format on
    }
    void transitionsMarkOthersUnread() {
        QFETCH(int, from);
        QFETCH(QString, actor);
        QFETCH(QString, button);
        QFETCH(int, to);
        QFETCH(QList<int>, unread);
        QFETCH(QString, stamp);
        QFETCH(QString, logged);
        QFETCH(bool, closes);
        QFETCH(QString, heading);
        // Promoting the worker to trusted enables Discard and Finish for the worker rows.
        Db::exec(QStringLiteral("update USERS set STATUS_ID=? where ID=?"), {trusted, worker});
        const int id = mission(from, 0, {member});
        // All unread flags start at 0, so every 1 afterwards comes from the transition itself.
        Db::exec(QStringLiteral("update MISSION set UNREAD_C=0, UNREAD_W=0 where ID=?"), {id});
        Db::exec(QStringLiteral("update MISSION_WORKGROUP set UNREAD=0 where MISSION_ID=?"), {id});
        TMissionEditForm *f = openAs(actor == "worker" ? worker : creator, id);
        QVERIFY(f);
        Msg::Recorder rec; // questions answered Yes
        auto *b = f->findChild<QPushButton *>(button);
        QVERIFY(b && !b->isHidden() && b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
        // The discard row closes the editor through deleteLater; this makes editor() report that.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(column(id, "STATUS").toInt(), to);
        QCOMPARE((QList<int>{column(id, "UNREAD_C").toInt(), column(id, "UNREAD_W").toInt(),
                             memberUnread(id, member)}),
                 unread);
        // An empty stamp means the row writes no date column to check, as with return.
        if (!stamp.isEmpty())
            QVERIFY(!column(id, stamp).isNull());
        QCOMPARE(log(id), logged.isEmpty() ? QStringList() : QStringList{grey(logged)});
        QCOMPARE(editor() == nullptr, closes);
        // For a window that stays open, the used button is gone and the discussion tab is shown in
        // the new state.
        if (!closes) {
            QCOMPARE(f->CaptionBar->text(), heading);
            QVERIFY(b->isHidden());
            QVERIFY(f->PageControl->isTabVisible(1));
        }
    }

    // The worker sees "Принять" again after a return, on reopening too.
    void returnedMissionAsksForAcceptanceAgain() {
        const int id = mission(5);
        TMissionEditForm *f = openAs(creator, id);
        Msg::Recorder rec;
        f->ReturnBtn->click();
        // After the return, the creator gets Finish and Shelve back and the editor panel shows
        // again, as for a new mission.
        QVERIFY(!f->ReturnBtn->isVisibleTo(f) && !f->FinishBtn->isHidden() && !f->ShelveBtn->isHidden());
        QVERIFY(!f->EditorPanel->isHidden());
        closeAll();
        f = openAs(worker, id);
        // Same as the "new, worker" row of buttonTable: the stored status is back to new, so
        // acceptance is asked again.
        QCOMPARE(shown(f), QStringLiteral("Accept Discard(off) OK Group"));
    }

    // Without a right to address anybody (MissionToAll does not count) the
    // mission goes to oneself and starts accepted.
    void missionToOneself_data() {
        QTest::addColumn<QString>("right");
        QTest::newRow("no right") << "";
        QTest::newRow("MissionToAll only") << "MissionToAll";
    }
    void missionToOneself() {
        QFETCH(QString, right);
        // A status with at most MissionToAll, moved onto the creator, leaves the creator no right
        // to address anyone in the department.
        const int lonely = addStatus(QStringLiteral("Одиночка"));
        if (!right.isEmpty())
            grant(lonely, right);
        Db::exec(QStringLiteral("update USERS set STATUS_ID=? where ID=?"), {lonely, creator});
        TMissionEditForm *f = openNew(creator);
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("Создание поручения"));
        QCOMPARE(f->CaptionBar->text(), QStringLiteral("Создание поручения"));
        QCOMPARE(f->OKBtn->text(), QStringLiteral("Создать"));
        // With nobody else to address, the worker is fixed to the author and the worker and group
        // buttons are hidden.
        QVERIFY(f->SelectWorkerBtn->isHidden());
        QVERIFY(f->WorkGroupManagerBtn->isHidden() && f->DelUserBtn->isHidden());
        QCOMPARE(f->Worker->text(), creatorName());
        // OK and the "needs saving" label wait for the first change, here the title.
        QVERIFY(!f->OKBtn->isEnabled() && f->NeedSaveLabel->isHidden());
        typeInto(f->MissionTitle, QStringLiteral("Себе"));
        QVERIFY(f->OKBtn->isEnabled() && !f->NeedSaveLabel->isHidden());
        Msg::Recorder rec;
        QTest::mouseClick(f->OKBtn, Qt::LeftButton);
        QCOMPARE(rec.shown.size(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!editor()); // a new mission's window closes when saved
        const int id =
            Db::scalar(QStringLiteral("select ID from MISSION where TITLE=?"), {QStringLiteral("Себе")})
                .toInt();
        // Saved straight into status 2 with an acceptance time; the worker's unread flag stays 0
        // because the worker is the author.
        QCOMPARE(column(id, "STATUS").toInt(), 2);
        QVERIFY(!column(id, "ACCEPT_DATETIME").isNull());
        QCOMPARE(column(id, "UNREAD_W").toInt(), 0);
        f = openAs(creator, id);
        QVERIFY(f->AcceptBtn->isHidden());
        QCOMPARE(f->CaptionBar->text(), QStringLiteral("Исполняемое поручение"));
    }

    // A new mission as a user builds it: worker and group from the pickers,
    // the worker taken out of the group; everything stored at once.
    void newMissionStoresEverything() {
        TMissionEditForm *f = openNew(creator);
        QVERIFY(!f->SelectWorkerBtn->isHidden());
        QVERIFY(f->Worker->text().isEmpty());
        QCOMPARE(f->StatusPanel0->text(), QStringLiteral("<b>От кого:</b>  ") + creatorName());
        // Quotes and apostrophes in title and description check that the text reaches the tables
        // unchanged.
        typeInto(f->MissionTitle, QStringLiteral("Проверка \"кавычек\" и 'апострофов'"));
        typeInto(f->MissionDescription, QStringLiteral("Текст с ' и \" внутри"));
        // The group includes workerName here. After second is picked as worker, second leaves the
        // group while workerName stays as an ordinary member.
        chooseGroup(f, {memberName(), secondName(), workerName()});
        // The real picker answers for the worker.
        f->SelectWorkerBtn->click();
        auto *picker = qobject_cast<TSelectWorkerForm *>(w->findChildWindow("MissionSelectWorkerForm1"));
        QVERIFY(picker);
        QCOMPARE(picker->windowTitle(), QStringLiteral("Поручение: Выбор сотрудника"));
        // allNode lists every user, so the picker can find second whatever department is selected.
        picker->DepartmentTreeClick(picker->tree()->allNode());
        const QList<QListWidgetItem *> found = picker->UserList->findItems(secondName(), Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        picker->UserList->setCurrentItem(found.first());
        picker->SelectBtn->click();
        // The picker closes through deleteLater; after it is gone, activated() makes the editor
        // read the picker's reply.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f->activated();
        QCOMPARE(f->Worker->text(), secondName());
        QCOMPARE(f->workGroupNames(), (QStringList{memberName(), workerName()}));
        QTemporaryDir files;
        const QString kept = QDir(files.path()).filePath(QStringLiteral("смета.txt"));
        const QString vanished = QDir(files.path()).filePath(QStringLiteral("пропал.txt"));
        for (const QString &p : {kept, vanished}) {
            QFile file(p);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("1234");
        }
        // Both files are added while present; vanished is removed before saving, so only the save
        // finds it missing.
        f->addNewFile(kept);
        f->addNewFile(vanished);
        QFile::remove(vanished);
        Msg::Recorder rec;
        QTest::mouseClick(f->OKBtn, Qt::LeftButton);
        // The vanished file is named; nothing else is lost.
        QCOMPARE(rec.shown.size(), 1);
        QVERIFY(rec.shown.first().text.contains(vanished));
        const Rows r =
            Db::select(QStringLiteral("select ID, TITLE, DESCRIPTION, WORKER_ID, CREATOR_ID, STATUS, "
                                      "FINISH_NEED_DATETIME, UNREAD_W from MISSION"));
        QCOMPARE(r.size(), 1);
        const int id = r.first().toInt("ID");
        QCOMPARE(r.first().str("TITLE"), QStringLiteral("Проверка \"кавычек\" и 'апострофов'"));
        QCOMPARE(r.first().str("DESCRIPTION"), QStringLiteral("Текст с ' и \" внутри"));
        QCOMPARE(r.first().toInt("WORKER_ID"), second);
        QCOMPARE(r.first().toInt("CREATOR_ID"), creator);
        QCOMPARE(r.first().toInt("STATUS"), 1);
        QVERIFY(r.first().isNull("FINISH_NEED_DATETIME"));
        // A new mission is unread for the worker and for both remaining group members.
        QCOMPARE(r.first().toInt("UNREAD_W"), 1);
        QCOMPARE(
            Db::select(QStringLiteral("select USER_ID from MISSION_WORKGROUP where MISSION_ID=? and ACTUAL=1 "
                                      "and UNREAD=1"),
                       {id})
                .size(),
            2);
        const Rows file = Db::select(
            QStringLiteral("select FILENAME, ATTACHMENT from MISSION_ATTACHMENT where MISSION_ID=?"), {id});
        QCOMPARE(file.size(), 1);
        QCOMPARE(file.first().str("FILENAME"), QStringLiteral("смета.txt"));
        QCOMPARE(file.first().bytes("ATTACHMENT"), QByteArray("1234"));
        // Creating a mission writes no change-log entry.
        QVERIFY(log(id).isEmpty());
    }

    void deadlineChecks_data() {
        // days is an offset from today; -100 leaves the date unset and so tests the missing-date
        // message.
        QTest::addColumn<int>("days"); // from today; -100: no date
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minute");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::addColumn<QString>("stored");
        // clang-format off
        QTest::newRow("yesterday")        << -1   << "10" << "00" << "Дата окончания неактуальна." << "";
        // Hour 0 of today has already begun, so the deadline counts as past.
        QTest::newRow("today, hour past") << 0    << "0"  << "00" << "Время окончания неактуально." << "";
        QTest::newRow("no hour")          << 1    << ""   << "00" << "Время окончания задано неверно." << "";
        QTest::newRow("no minute")        << 1    << "9"  << ""   << "Время окончания задано неверно." << "";
        QTest::newRow("hour 99 typed")    << 1    << "99" << "00" << "Время окончания задано неверно." << "";
        QTest::newRow("no date")          << -100 << "10" << "00" << "Не задана дата окончания." << "";
        // Hour "8" is stored as 08:00, and minute "7" in the next row as 17:07.
        QTest::newRow("tomorrow")         << 1    << "8"  << "00" << "" << "08:00";
        QTest::newRow("one-digit minute") << 2    << "17" << "7"  << "" << "17:07";
        // clang-format on
    }
    void deadlineChecks() {
        QFETCH(int, days);
        QFETCH(QString, hour);
        QFETCH(QString, minute);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        TMissionEditForm *f = openNew(creator);
        typeInto(f->MissionTitle, QStringLiteral("Срок"));
        chooseWorker(f, workerName(), worker);
        // The date and time boxes stay locked until the FinishDateTime check box is ticked.
        QVERIFY(!f->FinishNeedDate->isEnabled());
        QTest::mouseClick(f->FinishDateTime, Qt::LeftButton);
        QVERIFY(f->FinishNeedDate->isEnabled() && f->FinishNeedTime_h->isEnabled());
        const QDate date = QDate::currentDate().addDays(days);
        // With no date set, the default 8:00 never appears, so only the typed hour and minute
        // count.
        if (days != -100) {
            f->FinishNeedDate->setDate(date);
            // A date chosen first brings 8:00 with it.
            QCOMPARE(f->FinishNeedTime_h->currentText(), QStringLiteral("8"));
            QCOMPARE(f->FinishNeedTime_m->currentText(), QStringLiteral("00"));
        }
        setTime(f->FinishNeedTime_h, hour);
        setTime(f->FinishNeedTime_m, minute);
        Msg::Recorder rec;
        f->OKBtnClick();
        if (message.isEmpty()) {
            QCOMPARE(rec.shown.size(), 0);
            // max(ID) picks the mission this save just inserted, since the table starts empty in
            // each test.
            const QDateTime at =
                column(Db::scalar("select max(ID) from MISSION").toInt(), "FINISH_NEED_DATETIME")
                    .toDateTime();
            QCOMPARE(at, QDateTime(date, QTime::fromString(stored, "hh:mm")));
        } else {
            QCOMPARE(rec.shown.size(), 1);
            QCOMPARE(rec.shown.first().text, message);
            QCOMPARE(rec.shown.first().title, QStringLiteral("Ошибка"));
            // Every refusal stores nothing, keeps the editor open and leaves OK enabled for
            // another try.
            QCOMPARE(Db::scalar("select count(*) from MISSION").toInt(), 0);
            QVERIFY(editor() && f->OKBtn->isEnabled());
        }
    }

    // Only digits reach the boxes; leaving them puts the value right.
    void hourAndMinuteBoxes() {
        // Focus events reach widgets only in the active window, so the fixes done on leaving a box
        // need it active.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        TMissionEditForm *f = openNew(creator);
        f->FinishDateTime->click();
        // The letter is dropped as typed, leaving "24".
        setTime(f->FinishNeedTime_h, QStringLiteral("2a4"));
        QCOMPARE(f->FinishNeedTime_h->currentText(), QStringLiteral("24"));
        f->FinishNeedTime_h->lineEdit()->setFocus();
        f->FinishNeedTime_m->lineEdit()->setFocus();
        // Leaving the hour box with 24 puts it to "00".
        QCOMPARE(f->FinishNeedTime_h->currentText(), QStringLiteral("00"));
        setTime(f->FinishNeedTime_m, QStringLiteral("5"));
        f->MissionTitle->setFocus();
        // A one-digit minute is padded on leaving; 75 is out of range and becomes "00" below.
        QCOMPARE(f->FinishNeedTime_m->currentText(), QStringLiteral("05"));
        f->FinishNeedTime_m->lineEdit()->setFocus();
        setTime(f->FinishNeedTime_m, QStringLiteral("75"));
        f->MissionTitle->setFocus();
        QCOMPARE(f->FinishNeedTime_m->currentText(), QStringLiteral("00"));
        // Unchecking empties and locks the boxes.
        f->FinishDateTime->click();
        QVERIFY(f->FinishNeedTime_h->currentText().isEmpty() && !f->FinishNeedTime_h->isEnabled());
        QCOMPARE(f->FinishNeedDate->date(), TMissionEditForm::noDate());
    }

    // Members leave and come back on their old rows; each save logs what changed.
    void changeLogAndWorkGroupRows() {
        const int id = mission(2, 0, {member, second});
        // The member's row ID is kept to check that the member's return reuses this row.
        const int memberRow =
            Db::scalar(QStringLiteral("select ID from MISSION_WORKGROUP where MISSION_ID=? and USER_ID=?"),
                       {id, member})
                .toInt();
        TMissionEditForm *f = openAs(creator, id);
        QCOMPARE(f->windowTitle(), QStringLiteral("Поручение: Отчёт за квартал"));
        QCOMPARE(f->OKBtn->text(), QStringLiteral("Сохранить"));
        QCOMPARE(f->workGroupNames(), (QStringList{memberName(), secondName()}));
        Msg::Recorder rec;
        // Two leave at once: one entry, plural.
        f->WorkGroup->setCurrentRow(0);
        f->DelUserBtn->click();
        f->WorkGroup->setCurrentRow(0);
        f->DelUserBtn->click();
        // Each removal asks a question, which the recorder answers Yes.
        QCOMPARE(rec.shown.size(), 2);
        QCOMPARE(rec.shown.first().text,
                 QStringLiteral("Вы действительно хотите удалить сотрудника из рабочей группы?"));
        f->OKBtnClick();
        // Two members removed in one save give one plural entry listing both names.
        QCOMPARE(log(id).last(), grey(QStringLiteral("Из рабочей группы удалены: <b>") + memberName() + ", " +
                                      secondName() + "</b>."));
        QVERIFY(!f->OKBtn->isEnabled() && f->NeedSaveLabel->isHidden());
        QVERIFY(editor()); // an existing mission stays open
        // One comes back: the old row again, singular.
        chooseGroup(f, {memberName()});
        f->OKBtnClick();
        QCOMPARE(log(id).last(),
                 grey(QStringLiteral("В рабочую группу добавлен: <b>") + memberName() + "</b>."));
        QCOMPARE(Db::scalar("select count(*) from MISSION_WORKGROUP where MISSION_ID=? and USER_ID=?",
                            {id, member})
                     .toInt(),
                 1);
        QCOMPARE(Db::scalar("select ACTUAL from MISSION_WORKGROUP where ID=?", {memberRow}).toInt(), 1);
        // The worker replaced; the new worker leaves the group.
        chooseGroup(f, {memberName(), secondName()});
        // second is in the group when chosen as worker, so second leaves the group and only member
        // remains.
        chooseWorker(f, secondName(), second);
        QCOMPARE(f->workGroupNames(), QStringList{memberName()});
        f->OKBtnClick();
        QCOMPARE(log(id).last(), grey(QStringLiteral("Ответственный исполнитель <b>") + workerName() +
                                      "</b> изменен на <b>" + secondName() + "</b>."));
        QCOMPARE(column(id, "WORKER_ID").toInt(), second);
        // Deadline set, changed, cleared; a save that leaves it alone writes nothing about it.
        const QDate day = QDate::currentDate().addDays(3);
        f->FinishDateTime->click();
        f->FinishNeedDate->setDate(day);
        f->OKBtnClick();
        // A date picked with no time brings 8:00, logged as "dd.MM.yy  8:00" with two spaces.
        QCOMPARE(log(id).last(), grey(QStringLiteral("Назначено окончание выполнения поручения <b>") +
                                      day.toString("dd.MM.yy") + "  8:00</b>."));
        setTime(f->FinishNeedTime_h, QStringLiteral("15"));
        f->OKBtnClick();
        QCOMPARE(log(id).last(), grey(QStringLiteral("Окончание выполнения поручения изменено на <b>") +
                                      day.toString("dd.MM.yy") + "  15:00</b>."));
        // A save that changes only the title adds no log entry.
        const int entries = int(log(id).size());
        f->MissionTitle->setText(QStringLiteral("Отчёт за год"));
        f->OKBtnClick();
        QCOMPARE(log(id).size(), entries);
        QCOMPARE(column(id, "TITLE").toString(), QStringLiteral("Отчёт за год"));
        f->FinishDateTime->click();
        f->OKBtnClick();
        QCOMPARE(log(id).last(), grey(QStringLiteral("Отменено окончание выполнения поручения.")));
        QVERIFY(column(id, "FINISH_NEED_DATETIME").isNull());
        // Still only the two removal questions; no save raised a message.
        QCOMPARE(rec.shown.size(), 2);
    }

    // The worker may change the group only; the creator's fields stay as stored.
    void workerSavesGroupOnly() {
        const int id = mission(2, 0, {member});
        TMissionEditForm *f = openAs(worker, id);
        QVERIFY(f->MissionTitle->isReadOnly() && f->SelectWorkerBtn->isHidden() &&
                !f->FinishDateTime->isEnabled());
        // Another client renames the mission meanwhile: the worker's save keeps that.
        Db::exec("update MISSION set TITLE=? where ID=?", {QStringLiteral("Новое имя"), id});
        chooseGroup(f, {memberName(), secondName()});
        Msg::Recorder rec;
        f->OKBtnClick();
        QCOMPARE(rec.shown.size(), 0);
        // The worker's save keeps the title written by the other client instead of writing back
        // the title loaded on opening.
        QCOMPARE(column(id, "TITLE").toString(), QStringLiteral("Новое имя"));
        QCOMPARE(Db::scalar("select count(*) from MISSION_WORKGROUP where MISSION_ID=? and ACTUAL=1", {id})
                     .toInt(),
                 2);
    }

    // A save writes only this window's own changes to the group: a member
    // another client removed meanwhile stays removed, without a log entry.
    void groupMemberRemovedMeanwhileStaysRemoved_data() {
        QTest::addColumn<bool>("removeMember"); // this window removes the other member itself
        QTest::newRow("title changed") << false;
        QTest::newRow("another member removed") << true;
    }
    void groupMemberRemovedMeanwhileStaysRemoved() {
        QFETCH(bool, removeMember);
        const int id = mission(2, 0, {member, second});
        TMissionEditForm *f = openAs(creator, id);
        // Another client drops second after the window has opened; the window still lists second.
        Db::exec("update MISSION_WORKGROUP set ACTUAL=0 where MISSION_ID=? and USER_ID=?", {id, second});
        // A group answer is the whole new group, so answering with second alone removes member in
        // this window.
        if (removeMember)
            chooseGroup(f, {secondName()});
        f->MissionTitle->setText(QStringLiteral("Отчёт за год"));
        Msg::Recorder rec;
        f->OKBtnClick();
        QCOMPARE(rec.shown.size(), 0);
        const auto actual = [&](int user) {
            return Db::scalar("select ACTUAL from MISSION_WORKGROUP where MISSION_ID=? and USER_ID=?",
                              {id, user})
                .toInt();
        };
        // second stays removed whichever row runs, and its removal is never logged by this window.
        QCOMPARE(actual(second), 0);
        QCOMPARE(actual(member), removeMember ? 0 : 1);
        QCOMPARE(log(id), removeMember ? QStringList{grey(QStringLiteral("Из рабочей группы удален: <b>") +
                                                          memberName() + "</b>.")}
                                       : QStringList{});
        // After the save the window's group matches the stored one: empty, or member alone.
        QCOMPARE(f->workGroupNames(), removeMember ? QStringList{} : QStringList{memberName()});
    }

    // Another client deletes or moves the mission on while it is open.
    void changedOrDeletedMeanwhile() {
        const int gone = mission(1, 0, {member});
        TMissionEditForm *f = openAs(worker, gone);
        Db::exec("delete from MISSION where ID=?", {gone});
        Msg::Recorder rec;
        // Accepting a deleted mission gives one message, closes the editor and writes no log.
        f->AcceptBtn->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown.first().text,
                 QStringLiteral("Поручение не найдено: оно удалено другим пользователем."));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!editor());
        QCOMPARE(Db::scalar("select count(*) from MISSION where ID=?", {gone}).toInt(), 0);
        QCOMPARE(Db::scalar("select count(*) from MISSION_ACTIONS").toInt(), 0);

        // The creator finished it meanwhile: accepting now would undo that.
        const int moved = mission(1);
        f = openAs(worker, moved);
        // Status 5 is written by another client after the worker opened the mission as new.
        Db::exec("update MISSION set STATUS=5 where ID=?", {moved});
        rec.shown.clear();
        f->AcceptBtn->click();
        QCOMPARE(rec.shown.size(), 1);
        QVERIFY(
            rec.shown.first().text.startsWith(QStringLiteral("Поручение изменено другим пользователем.")));
        // The refused accept leaves the stored state untouched and the editor shows the stored
        // state: read-only and headed as finished.
        QCOMPARE(column(moved, "STATUS").toInt(), 5);
        QVERIFY(column(moved, "ACCEPT_DATETIME").isNull());
        QVERIFY(f->AcceptBtn->isHidden() && f->MissionTitle->isReadOnly());
        QCOMPARE(f->CaptionBar->text(), QStringLiteral("Завершенное поручение"));

        // A save of a mission archived meanwhile is refused too.
        closeAll();
        const int archived = mission(2);
        f = openAs(creator, archived);
        Db::exec("update MISSION set STATUS=7 where ID=?", {archived});
        f->MissionTitle->setText(QStringLiteral("Поздно"));
        rec.shown.clear();
        f->OKBtnClick();
        QCOMPARE(rec.shown.size(), 1);
        // The title stays as stored and one message explains the refusal.
        QCOMPARE(column(archived, "TITLE").toString(), QStringLiteral("Отчёт за квартал"));
    }

    // A worker hidden or moved out of reach after being chosen cannot receive the mission.
    void unavailableWorkerRefused_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("hidden") << "update USERS set VISIBLE=0 where ID=?";
        // max(ID) picks the department added at the start of the test, the newest one, which the
        // creator's own-department rights do not reach.
        QTest::newRow("moved")
            << "update USERS set DEPARTMENT_ID=(select max(ID) from DEPARTMENT) where ID=?";
    }
    void unavailableWorkerRefused() {
        QFETCH(QString, change);
        addDepartment(QStringLiteral("Чужой отдел"), rootDepartment(), 1);
        TMissionEditForm *f = openNew(creator);
        typeInto(f->MissionTitle, QStringLiteral("Недоступному"));
        chooseWorker(f, workerName(), worker);
        Db::exec(change, {worker});
        Msg::Recorder rec;
        f->OKBtnClick();
        // The check happens on save, not when the worker is chosen: one message, nothing stored,
        // and the editor stays ready.
        QCOMPARE(rec.shown.size(), 1);
        QVERIFY(rec.shown.first().text.startsWith(QStringLiteral("Выбранный ответственный исполнитель")));
        QCOMPARE(Db::scalar("select count(*) from MISSION").toInt(), 0);
        QVERIFY(editor() && f->OKBtn->isEnabled());
    }

    // A failure in the middle of a save leaves nothing of it behind.
    void saveIsAtomic() {
        // Fixture: the database refuses a file of this name and any log entry of the creator.
        Db::exec("alter table MISSION_ATTACHMENT add constraint CK_TEST_FILE check (FILENAME <> 'boom.txt')");
        Db::exec(
            QStringLiteral("alter table MISSION_ACTIONS add constraint CK_TEST_LOG check (USER_ID <> %1)")
                .arg(creator));
        // An empty file is enough, since only its name triggers the check.
        QTemporaryDir dir;
        const QString boom = QDir(dir.path()).filePath(QStringLiteral("boom.txt"));
        QFile file(boom);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        TMissionEditForm *f = openNew(creator);
        typeInto(f->MissionTitle, QStringLiteral("Не сохранится"));
        chooseWorker(f, workerName(), worker);
        chooseGroup(f, {memberName()});
        f->addNewFile(boom);
        Msg::Recorder rec;
        f->OKBtnClick();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown.first().title, QStringLiteral("Ошибка базы данных"));
        // The failed file insert rolls back the mission and group rows written before it in the
        // same save.
        for (const char *table : {"MISSION", "MISSION_WORKGROUP", "MISSION_ATTACHMENT"})
            QCOMPARE(Db::scalar(QStringLiteral("select count(*) from ") + table).toInt(), 0);
        // The window keeps its input and OK stays enabled, so the user can save again.
        QVERIFY(editor() && f->OKBtn->isEnabled() &&
                f->MissionTitle->text() == QStringLiteral("Не сохранится"));
        closeAll();

        // The change log fails after the update and the group change were written.
        const int id = mission(2, 0, {member});
        f = openAs(creator, id);
        f->MissionTitle->setText(QStringLiteral("Другое"));
        f->WorkGroup->setCurrentRow(0);
        rec.shown.clear();
        f->DelUserBtn->click();
        f->OKBtnClick();
        // The last message is the database error; the first one was the removal question.
        QCOMPARE(rec.shown.last().title, QStringLiteral("Ошибка базы данных"));
        // The title update and the group row change are both rolled back with the failed log
        // insert.
        QCOMPARE(column(id, "TITLE").toString(), QStringLiteral("Отчёт за квартал"));
        QCOMPARE(Db::scalar("select ACTUAL from MISSION_WORKGROUP where MISSION_ID=?", {id}).toInt(), 1);
        QVERIFY(f->OKBtn->isEnabled());
    }

    void closeQuestion() {
        TMissionEditForm *f = openNew(creator);
        typeInto(f->MissionTitle, QStringLiteral("Черновик"));
        Msg::Recorder rec;
        // Cancel answers the save question by keeping the window open with nothing written.
        rec.answerNext(QMessageBox::Cancel);
        f->CancelBtn->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown.first().title, QStringLiteral("Закрытие окна"));
        QCOMPARE(rec.shown.first().text, QStringLiteral("Сохранить изменения в поручении «Черновик»?"));
        QVERIFY(editor());
        // Yes, but no worker yet: the save stops on its message and the window stays.
        rec.answerNext(QMessageBox::Yes);
        f->CancelBtn->click();
        QCOMPARE(rec.shown.last().text, QStringLiteral("Не выбран адресат поручения."));
        QVERIFY(editor());
        // With a worker chosen, Yes saves "Черновик" and closes the window.
        chooseWorker(f, workerName(), worker);
        rec.answerNext(QMessageBox::Yes);
        f->CancelBtn->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!editor());
        QCOMPARE(
            Db::scalar("select count(*) from MISSION where TITLE=?", {QStringLiteral("Черновик")}).toInt(),
            1);
        // No: closes without writing.
        f = openNew(creator);
        typeInto(f->MissionTitle, QStringLiteral("Брошенный"));
        rec.answerNext(QMessageBox::No);
        f->CancelBtn->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!editor());
        // Still one mission: "Брошенный" was never written.
        QCOMPARE(Db::scalar("select count(*) from MISSION").toInt(), 1);
    }

    // A transition made by this window is no change of another user: edits
    // made before it are still saved on close. A move by another client
    // after it is still refused.
    void ownTransitionThenSaveOnClose_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("byWorker");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("status");
        QTest::newRow("finish") << "FinishBtn" << false << QString() << 5;
        QTest::newRow("archive") << "ShelveBtn" << false << QString() << 7;
        QTest::newRow("decline, group edited") << "DiscardBtn" << true << QString() << 3;
        QTest::newRow("finish, then returned elsewhere")
            << "FinishBtn" << false << "update MISSION set STATUS=1 where ID=?" << 1;
    }
    void ownTransitionThenSaveOnClose() {
        QFETCH(QString, button);
        QFETCH(bool, byWorker);
        QFETCH(QString, meanwhile);
        QFETCH(int, status);
        // The worker rows use other, whose trusted status enables Discard on a new mission; the
        // other rows start from status 2 as the creator.
        const int id = byWorker ? mission(1, 0, {}, creator, other) : mission(2);
        TMissionEditForm *f = openAs(byWorker ? other : creator, id);
        if (byWorker)
            chooseGroup(f, {memberName()});
        else
            f->MissionTitle->setText(QStringLiteral("Новый заголовок"));
        QVERIFY(f->OKBtn->isEnabled());
        Msg::Recorder rec;
        rec.answerNext(QMessageBox::Yes); // the transition's question
        rec.answerNext(QMessageBox::Yes); // save on close
        // The meanwhile update runs after the window's own transition, so it counts as a change by
        // another user.
        child<QPushButton>(f, button)->click();
        if (!meanwhile.isEmpty())
            Db::exec(meanwhile, {id});
        // Discard closes the window itself and asks the close question on the way; the other rows
        // close with Закрыть.
        if (editor())
            f->CancelBtn->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(column(id, "STATUS").toInt(), status);
        // The refused row shows a third message, an error, and the window stays open with the
        // stored title unchanged.
        const bool refused = !meanwhile.isEmpty();
        QCOMPARE(rec.shown.size(), refused ? 3 : 2);
        QCOMPARE(rec.shown.last().title,
                 refused ? QStringLiteral("Ошибка") : QStringLiteral("Закрытие окна"));
        QCOMPARE(rec.shown.last().text.startsWith(QStringLiteral("Поручение изменено другим пользователем.")),
                 refused);
        QCOMPARE(editor() != nullptr, refused);
        if (byWorker)
            QCOMPARE(Db::scalar("select count(*) from MISSION_WORKGROUP where MISSION_ID=? and USER_ID=? "
                                "and ACTUAL=1",
                                {id, member})
                         .toInt(),
                     1);
        else
            QCOMPARE(column(id, "TITLE").toString(),
                     refused ? QStringLiteral("Отчёт за квартал") : QStringLiteral("Новый заголовок"));
    }

    // Both pickers hand the caller the front back, with the choice shown at
    // once, though another window was opened before the editor.
    void pickersBringTheEditorBack_data() {
        QTest::addColumn<bool>("group");
        QTest::newRow("worker") << false;
        QTest::newRow("work group") << true;
    }
    void pickersBringTheEditorBack() {
        QFETCH(bool, group);
        // The mission list is opened first, so the editor is not the first child window to get the
        // front back.
        w->sideButton(QStringLiteral("MissionBtn"))->click();
        QVERIFY(w->findChildWindow(QStringLiteral("MissionForm")));
        TMissionEditForm *f = openNew(creator);
        QCOMPARE(w->activeChild(), f);
        if (group) {
            f->WorkGroupManagerBtn->click();
            auto *picker =
                qobject_cast<TSelectWorkGroupForm *>(w->findChildWindow("MissionSelectWorkGroupForm1"));
            QVERIFY(picker);
            picker->DepartmentTreeClick(picker->tree()->allNode());
            const QList<QListWidgetItem *> found =
                picker->UserList->findItems(memberName(), Qt::MatchExactly);
            QVERIFY(!found.isEmpty());
            // The group picker takes ticked items rather than a current item, then finishes with
            // ReadyBtn.
            found.first()->setCheckState(Qt::Checked);
            picker->ReadyBtn->click();
        } else {
            f->SelectWorkerBtn->click();
            auto *picker = qobject_cast<TSelectWorkerForm *>(w->findChildWindow("MissionSelectWorkerForm1"));
            QVERIFY(picker);
            picker->DepartmentTreeClick(picker->tree()->allNode());
            const QList<QListWidgetItem *> found =
                picker->UserList->findItems(memberName(), Qt::MatchExactly);
            QVERIFY(!found.isEmpty());
            picker->UserList->setCurrentItem(found.first());
            picker->SelectBtn->click();
        }
        // After the picker closes, the editor is the active child again and already shows the
        // choice without being activated by hand.
        QCOMPARE(activeAfterClose(w.get()), f);
        if (group)
            QCOMPARE(f->workGroupNames(), QStringList{memberName()});
        else
            QCOMPARE(f->Worker->text(), memberName());
    }

    // Removed files are superseded, new ones stored once however often the
    // window saves, and a file another client attached meanwhile stays.
    void filesKeptSupersededAndStoredOnce() {
        const int id = mission(2);
        QTemporaryDir dir;
        // Each file holds its own name as content, so the stored bytes differ from file to file.
        auto make = [&](const QString &name) {
            const QString p = QDir(dir.path()).filePath(name);
            QFile f(p);
            f.open(QIODevice::WriteOnly);
            f.write(name.toUtf8());
            return p;
        };
        const int first = Db::insertReturningId(
            "insert into MISSION_ATTACHMENT (MISSION_ID, ATTACHMENT, FILENAME) values (?, ?, ?) returning ID",
            {id, Db::fileParam(make("a.txt")), QStringLiteral("a.txt")});
        const int kept = Db::insertReturningId(
            "insert into MISSION_ATTACHMENT (MISSION_ID, ATTACHMENT, FILENAME) values (?, ?, ?) returning ID",
            {id, Db::fileParam(make("b.txt")), QStringLiteral("b.txt")});
        TMissionEditForm *f = openAs(creator, id);
        // The editor lists the stored files in ID order: a.txt, then b.txt.
        QCOMPARE(f->storedFileIds(), (QList<int>{first, kept}));
        QVERIFY(f->MissionAttachment->deleteAction()->isVisible());
        // c.txt is attached by another client after opening, so the window does not know it.
        const int theirs = Db::insertReturningId(
            "insert into MISSION_ATTACHMENT (MISSION_ID, ATTACHMENT, FILENAME) values (?, ?, ?) returning ID",
            {id, Db::fileParam(make("c.txt")), QStringLiteral("c.txt")});
        // Removing row 0 takes out a.txt and marks the editor as needing a save.
        f->removeFileRow(0);
        QVERIFY(f->OKBtn->isEnabled());
        // The recorder answers the file dialog opened by the add button with the path of
        // новый.txt.
        FileDialogs::Recorder dialogs;
        dialogs.openAnswers << QStringList{make("новый.txt")};
        f->AddMissionAttachmentBtn->click();
        Msg::Recorder rec;
        f->OKBtnClick();
        QCOMPARE(rec.shown.size(), 0);
        // The removed file is superseded with ACTUAL 0, not deleted.
        QCOMPARE(Db::scalar("select ACTUAL from MISSION_ATTACHMENT where ID=?", {first}).toInt(), 0);
        auto actual = [&] {
            QStringList names;
            for (const Row r :
                 Db::select("select FILENAME from MISSION_ATTACHMENT where MISSION_ID=? and ACTUAL=1 "
                            "order by ID",
                            {id}))
                names << r.str("FILENAME");
            return names;
        };
        // c.txt, attached elsewhere, stays next to the kept and the new file.
        QCOMPARE(actual(), (QStringList{"b.txt", "c.txt", "новый.txt"}));
        QCOMPARE(Db::scalar("select count(*) from MISSION_ATTACHMENT where ID=?", {theirs}).toInt(), 1);
        f->MissionTitle->setText(QStringLiteral("Ещё раз"));
        f->OKBtnClick();
        // A second save stores no new file again, because the list of new paths is emptied once
        // saved.
        QCOMPARE(actual(), (QStringList{"b.txt", "c.txt", "новый.txt"}));
        QVERIFY(f->newFilePaths().isEmpty());
        // The worker cannot remove files.
        closeAll();
        f = openAs(worker, id);
        // For the worker, deleting is hidden and adding is not offered.
        QVERIFY(!f->MissionAttachment->deleteAction()->isVisible() && f->AddMissionAttachmentBtn->isHidden());
    }

    // Panel 2 counts down to the deadline; a passed deadline changes the heading.
    void countdownAndOverdue() {
        const int id = mission(2);
        // The deadline lies 2 days, 3 h, 10 min and 30 s ahead, so the panel shows 10 minutes, or
        // 9 if the test is slow.
        const QDateTime target = QDateTime::currentDateTime().addDays(2).addSecs(3 * 3600 + 10 * 60 + 30);
        Db::exec("update MISSION set FINISH_NEED_DATETIME=? where ID=?", {target, id});
        TMissionEditForm *f = openAs(worker, id);
        // A loaded machine may take a while to get here: the last minute may have gone.
        const QRegularExpression left(QStringLiteral("^<b>Осталось:</b>  2 дн\\. 3 ч\\. (9|10) мин\\.$"));
        QVERIFY2(left.match(f->StatusPanel2->text()).hasMatch(), qPrintable(f->StatusPanel2->text()));
        QVERIFY(f->CountdownTimer->isActive());
        QVERIFY(f->StatusPanel1->text().startsWith(QStringLiteral("<b>Создано:</b>  ")));
        QCOMPARE(f->StatusPanel0->text(), QStringLiteral("<b>От кого:</b>  ") + creatorName());
        // The minute box shows the stored deadline's minutes.
        QCOMPARE(f->FinishNeedTime_m->currentText(), target.toString("mm"));
        closeAll();
        // A finished mission whose deadline passed an hour ago gets the overdue heading but no
        // countdown.
        const int late = mission(5);
        Db::exec("update MISSION set FINISH_NEED_DATETIME=? where ID=?",
                 {QDateTime::currentDateTime().addSecs(-3600), late});
        f = openAs(creator, late);
        QCOMPARE(f->CaptionBar->text(), QStringLiteral("Просроченное поручение"));
        QVERIFY(!f->CountdownTimer->isActive()); // finished: no countdown
    }

    // Finishing stops the countdown and leaves no time-left text behind.
    void finishEndsCountdown() {
        const int id = mission(2);
        Db::exec("update MISSION set FINISH_NEED_DATETIME=? where ID=?",
                 {QDateTime::currentDateTime().addDays(2), id});
        TMissionEditForm *f = openAs(creator, id);
        QVERIFY(f->StatusPanel2->text().startsWith(QStringLiteral("<b>Осталось:</b>")));
        Msg::Recorder rec;
        // Yes answers the finish question.
        rec.answerNext(QMessageBox::Yes);
        QTest::mouseClick(f->FinishBtn, Qt::LeftButton);
        QCOMPARE(column(id, "STATUS").toInt(), 5);
        QVERIFY(!f->CountdownTimer->isActive());
        QCOMPARE(f->StatusPanel2->text(), QString());
    }

    // An empty date box takes typed digits; its calendar opens at today, in Russian.
    void dateBoxTypingAndCalendar() {
        TMissionEditForm *f = openNew(creator);
        typeInto(f->MissionTitle, QStringLiteral("Срок"));
        chooseWorker(f, workerName(), worker);
        QTest::mouseClick(f->FinishDateTime, Qt::LeftButton);
        QDateEdit *box = f->FinishNeedDate;
        // An empty box holds noDate() until something is chosen.
        QCOMPARE(box->date(), TMissionEditForm::noDate());

        const QDate today = QDate::currentDate();
        // The click lands 6 px inside the right edge, at mid-height.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2)); // the arrow
        QCalendarWidget *calendar = box->calendarWidget();
        QVERIFY(calendar && calendar->isVisible());
        // The calendar opens at today even though the box itself still holds noDate().
        QCOMPARE(calendar->selectedDate(), today);
        QCOMPARE(calendar->yearShown(), today.year());
        QCOMPARE(calendar->monthShown(), today.month());
        QCOMPARE(calendar->locale().language(), QLocale::Russian);
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
        QTest::keyClick(calendar, Qt::Key_Escape);
        QVERIFY(!calendar->isVisible());
        QCOMPARE(box->date(), TMissionEditForm::noDate()); // looking chooses nothing

        // 15 March of next year is always ahead, so the save accepts it.
        const QDate target(today.year() + 1, 3, 15);
        box->setFocus();
        // The date is typed as digits only, with no separators, into the empty box.
        QTest::keyClicks(box, target.toString(QStringLiteral("ddMMyyyy")));
        QCOMPARE(box->date(), target);
        // As with a picked date, a typed date brings hour 8.
        QCOMPARE(f->FinishNeedTime_h->currentText(), QStringLiteral("8"));
        Msg::Recorder rec;
        f->OKBtnClick();
        QCOMPARE(rec.shown.size(), 0);
        QCOMPARE(
            column(Db::scalar("select max(ID) from MISSION").toInt(), "FINISH_NEED_DATETIME").toDateTime(),
            QDateTime(target, QTime(8, 0)));
    }

    // At its minimum size the editor shows the whole message editor of "Действия"
    // without scrolling sideways.
    void actionsPageFitsAtMinimumSize() {
        const int id = mission(2);
        TMissionEditForm *f = openAs(worker, id);
        QVERIFY(f->PageControl->isTabVisible(1));
        QMdiSubWindow *frame = f->subWindow();
        QVERIFY(frame);
        // The frame's size minus the form's size is the frame decoration, so this makes the form
        // itself exactly 731×479.
        frame->resize(frame->size() - f->size() + QSize(731, 479));
        f->PageControl->setCurrentIndex(1);
        // A few passes let the resize and the layout updates caused by switching tabs settle
        // before measuring.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(f->size(), QSize(731, 479));
        auto *scroll = f->findChild<QScrollArea *>(QStringLiteral("LogScroll"));
        QVERIFY(scroll);
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        const QRect view = scroll->viewport()->rect();
        // Each listed control must be visible and lie horizontally within the scroll area's
        // viewport.
        for (const char *name : {"SaveActionBtn", "ActionAttachment", "AddActionAttachmentBtn",
                                 "DelActionAttachmentBtn", "RichEditor"}) {
            auto *control = f->findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY2(control && control->isVisible(), name);
            const QRect at(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
            QVERIFY2(at.left() >= view.left() && at.right() <= view.right(), name);
        }
    }
};

ORVELIN_TEST_MAIN(TstMissionEditor)
#include "tst_missioneditor.moc"
