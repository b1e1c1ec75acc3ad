/*
 * Qt Test suite for mission blanks attached to process scheme elements, and for the missions a
 * process builds from them. TstMissionBlanks builds a fresh environment in init(): a status with
 * grants, three posts each held by one user, a visible plan, a logged-in author, and a main window
 * with the Missions and Processes modules installed. cleanup() tears all of this down after every
 * test. The tests open TMissionEditForm in its blank or process modes and stand in for selection
 * dialogs by writing the window's reply slots and then calling activated(). They then check widget
 * states, recorded message boxes and database rows. TstMissionBlanksTwoClients runs one save on
 * each of two connections to check that concurrent saves leave one blank per element.
 */
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/FileList.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "missions/MissionBlankData.h"
#include "missions/MissionsModule.h"
#include "missions/TMissionEditForm.h"
#include "processes/LaunchData.h"
#include "processes/ProcessesModule.h"
#include "processes/TPlanEditForm.h"
#include "processes/TProcessMaster.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace TestSupport;

// Mission blanks of scheme elements and the missions of a process edited by hand.
class TstMissionBlanks : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Main window that owns every child form a test opens; cleanup closes its children before
    // resetting it.
    std::unique_ptr<TGenMDIForm> mw;
    // Temporary directory for attachment files, recreated for each test and removed with it in
    // cleanup.
    std::unique_ptr<QTemporaryDir> files;
    // Id of the status that carries the rights, and the user who logs in and is stored as
    // CREATOR_ID of blanks and missions.
    int status = 0, creator = 0;
    int director = 0, lawyer = 0, clerk = 0; // posts
    int dir1 = 0, lawyer1 = 0, clerk1 = 0;   // their holders
    // Id of the PLAN_LIST row "Письма" that addElement puts every element into; init also grants
    // it to the status as a Plan<id> right.
    int plan = 0;

    // Runs pending deferred deletions, so a form closed by a save is destroyed before the test
    // checks with editor() that it is gone.
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Inserts a not-ready, actual element into the current plan and returns its id; it needs
    // init() to have set plan first.
    int addElement(int place, int type, const QString &title) {
        return Db::insertReturningId(
            "insert into PLAN_ELEMENT (PLAN_ID, PLACE_ITEM, ELEMENT_TYPE, TITLE, READY,"
            " ACTUAL) values (?, ?, ?, ?, 0, 1) returning ID",
            {plan, place, type, title});
    }
    // A stored blank: flags given as "TITLE_EDIT DESCRIPTON_STAR ..." of the columns set to 1.
    void addBlank(int element, int workerPost, const QString &flags,
                  const QString &description = "Описание") {
        // Title and creator are fixed; every flag column is left as the insert leaves it, and only
        // addBlank's flag list changes it.
        Db::exec("insert into MISSION_BLANK (ELEMENT_ID, TITLE, DESCRIPTON, WORKER_POST_ID, CREATOR_ID)"
                 " values (?, 'Подготовить ответ', ?, ?, ?)",
                 {element, description, workerPost, creator});
        // Each space-separated word becomes a column name in the SQL text, so only real flag
        // columns may be passed. An empty list issues no update.
        for (const QString &column : flags.split(' ', Qt::SkipEmptyParts))
            Db::exec("update MISSION_BLANK set " + column + "=1 where ELEMENT_ID=?", {element});
    }
    // Writes a small file into the temporary directory and returns its full path for addNewFile;
    // the result of open is not checked.
    QString localFile(const QString &name) {
        const QString path = files->filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("содержимое");
        return path;
    }
    // The open editor of that family, whatever number it was given.
    TMissionEditForm *editor(const QString &family) {
        // Matches by prefix because the window name carries a number after the family. It returns
        // null when no open form matches, which the tests use to prove that a save closed the
        // form.
        for (TChildForm *c : mw->childWindows())
            if (auto *f = qobject_cast<TMissionEditForm *>(c); f && f->windowName().startsWith(family))
                return f;
        return nullptr;
    }
    // Stores a value in the main window's reply slot for this form. The form only picks it up
    // later, which is why the tests call activated() after their reply() calls.
    void reply(TChildForm *f, int slot, const QString &value) {
        mw->setReply(f->windowNumber(), slot, value);
    }
    // Item texts in list order, so comparisons also check the order.
    static QStringList listed(const QListWidget *l) {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    // The query must name its single result column V.
    static QList<int> ints(const QString &sql, const QVariantList &params) {
        QList<int> out;
        for (const Row r : Db::select(sql, params)) // the column is named V
            out << r.toInt("V");
        return out;
    }
    // The blank's ten flags as a 0/1 string, in the column order of the table.
    static QString storedFlags(int element) {
        // Example: "0001110011" means ATTACHMENT_STAR, ATTACHMENT_EDIT, WORKER_EDIT,
        // WORKGROUP_STAR and WORKGROUP_EDIT are 1. first() needs a stored blank for the element.
        const Rows r = Db::select("select TITLE_EDIT, DESCRIPTON_STAR, DESCRIPTON_EDIT, ATTACHMENT_STAR,"
                                  " ATTACHMENT_EDIT, WORKER_EDIT, FINISH_STAR, FINISH_EDIT, WORKGROUP_STAR,"
                                  " WORKGROUP_EDIT from MISSION_BLANK where ELEMENT_ID=?",
                                  {element});
        QString out;
        for (const char *c :
             {"TITLE_EDIT", "DESCRIPTON_STAR", "DESCRIPTON_EDIT", "ATTACHMENT_STAR", "ATTACHMENT_EDIT",
              "WORKER_EDIT", "FINISH_STAR", "FINISH_EDIT", "WORKGROUP_STAR", "WORKGROUP_EDIT"})
            out += QString::number(r.first().toInt(QString::fromLatin1(c)));
        return out;
    }
    // What a user of a process mode can do, in a short word list.
    static QString controls(TMissionEditForm *f) {
        // Tokens always appear in this fixed order, so an expected string can be compared whole.
        // The title and description count when not read-only, and the listed widgets when not
        // hidden.
        QStringList out;
        if (!f->MissionTitle->isReadOnly())
            out << "Title";
        if (!f->MissionDescription->isReadOnly())
            out << "Desc";
        for (const auto &[w, name] : QList<QPair<QWidget *, QString>>{{f->RedDescription, "*Desc"},
                                                                      {f->RedAttachment, "*Files"},
                                                                      {f->RedWorkGroup, "*Group"},
                                                                      {f->AddMissionAttachmentBtn, "AddFile"},
                                                                      {f->SelectWorkerBtn, "Worker"},
                                                                      {f->WorkGroupManagerBtn, "Group"},
                                                                      {f->DelUserBtn, "DelUser"},
                                                                      {f->BlankOptions, "Options"}})
            if (!w->isHidden())
                out << name;
        // Inverted token: NoDelFile appears when the attachment list's delete action is not
        // visible.
        if (!f->MissionAttachment->deleteAction()->isVisible())
            out << "NoDelFile";
        // Finish means the deadline checkbox can be changed, and Finish(on) means it is checked. A
        // form can show either one without the other.
        if (f->FinishDateTime->isEnabled())
            out << "Finish";
        if (f->FinishDateTime->isChecked())
            out << "Finish(on)";
        if (f->FinishNeedDate->isEnabled())
            out << "Date";
        // Always the last token: the OK button's caption, followed by (on) when the button is
        // enabled.
        out << "OK:" + f->OKBtn->text() + (f->OKBtn->isEnabled() ? "(on)" : "");
        return out.join(' ');
    }
    // Fills the deadline boxes with tomorrow at 12:00.
    static void tomorrowNoon(TMissionEditForm *f) {
        // Depends on today's date, so checks of a stored deadline compute tomorrow at 12:00 the
        // same way.
        f->FinishNeedDate->setDate(QDate::currentDate().addDays(1));
        f->FinishNeedTime_h->setEditText("12");
        f->FinishNeedTime_m->setEditText("00");
    }

private slots:
    // Runs before every test, so each test gets its own environment, users and plan, and ids from
    // one test never leak into another.
    void init() {
        env = std::make_unique<Env>();
        files = std::make_unique<QTemporaryDir>();
        status = addStatus("Проектировщик");
        grant(status, "PlanManager", 1, 1, 1);
        for (const char *k : {"MissionToOwnDepartment", "MissionWorkGroupFromOwnDepartment"})
            grant(status, QString::fromLatin1(k));
        const int root = rootDepartment();
        director = addPost("Директор", root);
        lawyer = addPost("Юрист", root);
        clerk = addPost("Секретарь", root);
        // The author gets no post. Each of the next three users is tied to one post, which is how
        // a worker post or group post later turns into a user on a mission.
        creator = addUser("Автор Анна Андреевна", "author", "x", root, status);
        dir1 = addUser("Главный Глеб Глебович", "dir1", "x", root, status, true, director);
        lawyer1 = addUser("Правов Павел Павлович", "law", "x", root, status, true, lawyer);
        clerk1 = addUser("Писарев Семён Семёнович", "clerk", "x", root, status, true, clerk);
        plan =
            Db::insertReturningId("insert into PLAN_LIST (TITLE, VISIBLE) values ('Письма', 1) returning ID");
        grant(status, QStringLiteral("Plan%1").arg(plan));
        // Logs in before the window is built, and installs the modules into the window once it
        // exists.
        loginAs(creator);
        mw = mainWindow();
        Missions::install(mw.get());
        Processes::install(mw.get());
    }
    void cleanup() {
        // The recorder answers No to up to ten questions raised while forms close, so a prompt
        // about unsaved changes cannot block the run.
        if (mw) {
            Msg::Recorder quiet;
            for (int i = 0; i < 10; ++i)
                quiet.answerNext(QMessageBox::No);
            mw->closeAllChildren();
            flush();
        }
        // Resets the window before the environment it was built on.
        mw.reset();
        env.reset();
        files.reset();
    }

    // "Редактировать" on a mission element of the scheme editor opens its
    // blank with the captions of its type; a save marks the element ready.
    void schemeEditorOpensBlank_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("heading");
        // Rows pair the element type with the heading its blank must show.
        QTest::newRow("order") << 1 << "Бланк поручения";
        QTest::newRow("execution") << 7 << "Бланк исполнения документа";
    }
    // With no stored blank for the element, Edit opens the form in NewBlank mode, with the title
    // and worker "*" checked from the start.
    void schemeEditorOpensBlank() {
        QFETCH(int, type);
        QFETCH(QString, heading);
        const int element = addElement(1, type, "Ответ заявителю");
        TPlanEditForm *e = TPlanEditForm::open(mw.get(), plan, "Письма");
        QVERIFY(e);
        e->selectRow(0);
        e->EditBtn->click();
        TMissionEditForm *f = editor("PlanMissionEditForm");
        QVERIFY(f);
        QCOMPARE(f->mode(), int(TMissionEditForm::NewBlank));
        QCOMPARE(f->windowTitle(), QStringLiteral("Схема процесса: Ответ заявителю"));
        QCOMPARE(f->CaptionBar->text(), heading);
        QCOMPARE(f->StatusPanel0->text(), QStringLiteral("<b>Ответ заявителю</b>"));
        QCOMPARE(controls(f),
                 QStringLiteral("Title Desc AddFile Worker Group DelUser Options NoDelFile Finish "
                                "OK:Сохранить"));
        QVERIFY(f->TitleStar->isChecked() && f->PostStar->isChecked());

        f->MissionTitle->setText("Ответить");
        // Slot 18 takes the post's name and slot 19 its id; activated() reads them, and the form
        // then has what it needs to enable OK.
        reply(f, 18, "Юрист");
        reply(f, 19, QString::number(lawyer));
        f->activated();
        QVERIFY(f->OKBtn->isEnabled());
        f->OKBtn->click();
        flush();
        // The save closes the blank editor and sets READY on the element.
        QVERIFY(!editor("PlanMissionEditForm"));
        QCOMPARE(Db::scalar("select READY from PLAN_ELEMENT where ID=?", {element}).toInt(), 1);
        // The scheme editor took "ToPlanRefresh" and shows the element ready.
        e->activated();
        QCOMPARE(e->Grid->item(0, TPlanEditForm::StateColumn)->text(), QStringLiteral("Готов"));
        // Exactly one blank row exists after the first save.
        QCOMPARE(Db::scalar("select count(*) from MISSION_BLANK where ELEMENT_ID=?", {element}).toInt(), 1);
    }

    // Flags, worker post, work-group posts and files survive a save and
    // come back on reopening; a second save updates the same rows.
    void blankSavedAndReopened() {
        Msg::Recorder rec;
        const int element = addElement(1, 1, "Поручение 1");
        TMissionEditForm *f = TMissionEditForm::openBlank(mw.get(), element, 1, "Поручение 1", 0);
        QVERIFY(f);
        f->MissionTitle->setText("Подготовить ответ");
        f->MissionDescription->setPlainText("В три дня");
        // Unchecking the title's or the worker's "*" checks it again.
        f->TitleStar->click();
        QVERIFY(f->TitleStar->isChecked());
        f->PostStar->click();
        QVERIFY(f->PostStar->isChecked());
        // Mandatory implies editable.
        f->AttachmentStar->click();
        QVERIFY(f->AttachmentEdit->isChecked());
        f->WorkgroupStar->click();
        QVERIFY(f->WorkgroupEdit->isChecked());
        // Makes the worker post editable, which stores WORKER_EDIT=1 in the trace below.
        f->PostEdit->click();
        reply(f, 18, "Директор");
        reply(f, 19, QString::number(director));
        // Slots 20 and 21 carry the work group as newline-separated names and ids, in matching
        // order.
        reply(f, 20, "Юрист\nСекретарь");
        reply(f, 21, QString::number(lawyer) + "\n" + QString::number(clerk));
        f->activated();
        f->addNewFile(localFile("план.txt"));
        // Checks the deadline box so the time from tomorrowNoon is stored; without it no
        // FINISH_NEED_DATETIME would be expected.
        f->FinishDateTime->click();
        tomorrowNoon(f);
        f->OKBtn->click();
        // A valid blank is saved with no message at all.
        QCOMPARE(rec.shown.size(), 0);
        flush();

        // Title and description "*" stay unchecked; the attachment and work-group "*" pulled their
        // edit flags to 1, and PostEdit set WORKER_EDIT.
        QCOMPARE(storedFlags(element), QStringLiteral("0001110011"));
        const Rows blank = Db::select("select * from MISSION_BLANK where ELEMENT_ID=?", {element});
        const Row b = blank.first();
        QCOMPARE(b.str("TITLE"), QStringLiteral("Подготовить ответ"));
        QCOMPARE(b.str("DESCRIPTON"), QStringLiteral("В три дня"));
        QCOMPARE(b.toInt("WORKER_POST_ID"), director);
        QCOMPARE(b.toInt("CREATOR_ID"), creator);
        QCOMPARE(b.dateTime("FINISH_NEED_DATETIME"),
                 QDateTime(QDate::currentDate().addDays(1), QTime(12, 0)));
        QCOMPARE(ints("select POST_ID as V from MISSION_BLANK_WORKGROUP where ELEMENT_ID=? and ACTUAL=1 "
                      "order by ID",
                      {element}),
                 QList<int>({lawyer, clerk}));
        QCOMPARE(Db::scalar("select FILENAME from MISSION_BLANK_ATTACHMENT where ELEMENT_ID=?", {element})
                     .toString(),
                 QStringLiteral("план.txt"));

        // A stored blank opens in ExistingBlank mode with every saved value restored.
        f = TMissionEditForm::openBlank(mw.get(), element, 1, "Поручение 1", 0);
        QCOMPARE(f->mode(), int(TMissionEditForm::ExistingBlank));
        QCOMPARE(f->MissionTitle->text(), QStringLiteral("Подготовить ответ"));
        QCOMPARE(f->MissionDescription->toPlainText(), QStringLiteral("В три дня"));
        QCOMPARE(f->Worker->text(), QStringLiteral("Директор"));
        QCOMPARE(listed(f->WorkGroup), QStringList({"Юрист", "Секретарь"}));
        QCOMPARE(f->workGroupIds(), QList<int>({lawyer, clerk}));
        QCOMPARE(listed(f->MissionAttachment), QStringList({"план.txt"}));
        QVERIFY(f->AttachmentStar->isChecked() && f->AttachmentEdit->isChecked() && f->PostEdit->isChecked());
        QVERIFY(!f->DescriptionStar->isChecked() && !f->FinishStar->isChecked());
        QVERIFY(f->FinishDateTime->isChecked());
        QCOMPARE(f->FinishNeedTime_h->currentText(), QStringLiteral("12"));
        // OK stays disabled until something changes.
        QVERIFY(!f->OKBtn->isEnabled());

        // Removing a post and, in a second save, adding it back reuses its row.
        const QList<int> rowsBefore =
            ints("select ID as V from MISSION_BLANK_WORKGROUP where ELEMENT_ID=? order by ID", {element});
        f->WorkGroup->setCurrentRow(0);
        // Answers Yes to the delete confirmation whose text is checked below.
        rec.answerNext(QMessageBox::Yes);
        f->DelUserBtn->click();
        QCOMPARE(rec.shown.last().text,
                 QStringLiteral("Вы действительно хотите удалить должность из рабочей группы?"));
        QCOMPARE(f->workGroupIds(), QList<int>({clerk}));
        f->OKBtn->click();
        flush();
        // The removed post's row stays but is no longer ACTUAL; only the clerk is active.
        QCOMPARE(ints("select POST_ID as V from MISSION_BLANK_WORKGROUP where ELEMENT_ID=? and ACTUAL=1",
                      {element}),
                 QList<int>({clerk}));
        f = TMissionEditForm::openBlank(mw.get(), element, 1, "Поручение 1", 0);
        // The new slot values replace the list, here in the opposite order, which brings the
        // lawyer back.
        reply(f, 20, "Секретарь\nЮрист");
        reply(f, 21, QString::number(clerk) + "\n" + QString::number(lawyer));
        f->activated();
        f->OKBtn->click();
        flush();
        // The same two ids, both ACTUAL again, so the lawyer's old row was reactivated instead of
        // a new one being inserted.
        QCOMPARE(
            ints("select ID as V from MISSION_BLANK_WORKGROUP where ELEMENT_ID=? order by ID", {element}),
            rowsBefore);
        QCOMPARE(
            ints("select ACTUAL as V from MISSION_BLANK_WORKGROUP where ELEMENT_ID=? order by ID", {element}),
            QList<int>({1, 1}));
        // Saving again changed the one blank and kept its one attachment.
        QCOMPARE(Db::scalar("select count(*) from MISSION_BLANK where ELEMENT_ID=?", {element}).toInt(), 1);
        QCOMPARE(
            Db::scalar("select count(*) from MISSION_BLANK_ATTACHMENT where ELEMENT_ID=?", {element}).toInt(),
            1);
    }

    // The worker post never stays in the work group, whichever comes first.
    void workerPostLeavesWorkGroup() {
        const int element = addElement(1, 1, "Поручение 1");
        TMissionEditForm *f = TMissionEditForm::openBlank(mw.get(), element, 1, "Поручение 1", 0);
        // The group starts with the director and the lawyer.
        reply(f, 20, "Директор\nЮрист");
        reply(f, 21, QString::number(director) + "\n" + QString::number(lawyer));
        f->activated();
        QCOMPARE(listed(f->WorkGroup), QStringList({"Директор", "Юрист"}));
        // Choosing the lawyer as worker drops the lawyer from the group and leaves the director.
        reply(f, 18, "Юрист");
        reply(f, 19, QString::number(lawyer));
        f->activated();
        QCOMPARE(listed(f->WorkGroup), QStringList({"Директор"}));
        QCOMPARE(f->workGroupIds(), QList<int>({director}));
        // A new group list replaces the old one, so the director goes; the lawyer, now the worker,
        // is filtered out, and only the clerk is left.
        reply(f, 20, "Юрист\nСекретарь");
        reply(f, 21, QString::number(lawyer) + "\n" + QString::number(clerk));
        f->activated();
        QCOMPARE(listed(f->WorkGroup), QStringList({"Секретарь"}));
        QCOMPARE(f->workGroupIds(), QList<int>({clerk}));
    }

    // Blank checks: only title, worker post and a valid deadline.
    void blankSaveChecks() {
        // Every failed check is recorded instead of shown, so its text can be compared and the
        // test does not stop on it.
        Msg::Recorder rec;
        const int element = addElement(1, 1, "Поручение 1");
        TMissionEditForm *f = TMissionEditForm::openBlank(mw.get(), element, 1, "Поручение 1", 0);
        // OK is pressed three times, each with one more gap closed, and each press records one
        // message: no title, no worker, then a checked deadline that was never set.
        f->DescriptionStar->click(); // a mandatory description is no check of the blank itself
        f->OKBtn->click();
        f->MissionTitle->setText("Ответ");
        f->OKBtn->click();
        reply(f, 18, "Юрист");
        reply(f, 19, QString::number(lawyer));
        f->activated();
        f->FinishDateTime->click();
        f->OKBtn->click();
        QStringList texts;
        for (const Msg::Shown &s : rec.shown)
            texts << s.text;
        QCOMPARE(texts, QStringList({"Не определен заголовок поручения.", "Не выбран адресат поручения.",
                                     "Время окончания задано неверно."}));
        // No failed check wrote a blank.
        QCOMPARE(Db::scalar("select count(*) from MISSION_BLANK").toInt(), 0);
        // Unchecking the deadline removes the last error; the save adds no message and stores one
        // blank.
        f->FinishDateTime->click();
        f->OKBtn->click();
        flush();
        QCOMPARE(rec.shown.size(), 3);
        QCOMPARE(Db::scalar("select count(*) from MISSION_BLANK").toInt(), 1);
    }

    // The process modes follow the blank's flags.
    void processModeControls_data() {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<int>("reply");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("expected");
        // Every flag column, as addBlank accepts them.
        const QString all =
            "TITLE_EDIT DESCRIPTON_STAR DESCRIPTON_EDIT ATTACHMENT_STAR ATTACHMENT_EDIT WORKER_EDIT "
            "FINISH_STAR FINISH_EDIT WORKGROUP_STAR WORKGROUP_EDIT";
        // clang-format off
        QTest::newRow("new, nothing editable") << "" << 47 << false << "Worker NoDelFile OK:Создать";
        QTest::newRow("new, all")              << all << 47 << false
            << "Title Desc *Desc *Files *Group AddFile Worker Group DelUser Finish Finish(on) Date OK:Создать";
        QTest::newRow("new, editable only")    << "TITLE_EDIT DESCRIPTON_EDIT ATTACHMENT_EDIT FINISH_EDIT WORKGROUP_EDIT"
            << 47 << false << "Title Desc AddFile Worker Group DelUser Finish OK:Создать";
        QTest::newRow("stored, wizard")        << "FINISH_EDIT" << 37 << true << "Worker NoDelFile Finish Finish(on) Date OK:Сохранить";
        QTest::newRow("stored, document")      << all << 46 << true << "Worker Group DelUser NoDelFile Finish(on) OK:Сохранить";
        // clang-format on
    }
    void processModeControls() {
        QFETCH(QString, flags);
        QFETCH(int, reply);
        QFETCH(bool, stored);
        QFETCH(QString, expected);
        const int element = addElement(1, 1, "Поручение 1");
        addBlank(element, lawyer, flags);
        int mission = 0;
        // A stored row gets a mission for lawyer1 with a deadline in 2031, which the form must
        // load in place of the blank's values.
        if (stored)
            mission = Db::insertReturningId(
                "insert into MISSION (TITLE, DESCRIPTION, WORKER_ID, CREATOR_ID, STATUS,"
                " FINISH_NEED_DATETIME) values ('Сохранённое', 'Текст', ?, ?, 0,"
                " '2031-05-01 10:00:00') returning ID",
                {lawyer1, creator});
        // Only the element, its title, the mission id (0 for new) and the reply kind are set here.
        TMissionEditForm::ProcessCall call;
        call.elementId = element;
        call.elementTitle = "Поручение 1";
        call.missionId = mission;
        call.replyKind = reply;
        TMissionEditForm *f = TMissionEditForm::openProcessMission(mw.get(), call);
        QVERIFY(f);
        QCOMPARE(controls(f), expected);
        QCOMPARE(f->mode(), int(stored ? TMissionEditForm::ExistingProcessMission
                                       : TMissionEditForm::NewProcessMission));
        // Reply kind 46 opens a form of another family, with an "Участники" title instead of the
        // launch title.
        QVERIFY(f->windowName().startsWith(reply == 46 ? QStringLiteral("ProcessStateMissionEditForm")
                                                       : QStringLiteral("ProcessMissionEditForm")));
        QCOMPARE(f->windowTitle(), reply == 46 ? QStringLiteral("Поручение 1: Участники")
                                               : QStringLiteral("Запуск процесса: Поручение 1"));
        QCOMPARE(f->CaptionBar->text(), QStringLiteral("Просмотр поручения"));
        // The blank's title comes in; its worker post, deadline and files do not.
        QCOMPARE(f->MissionTitle->text(),
                 stored ? QStringLiteral("Сохранённое") : QStringLiteral("Подготовить ответ"));
        QCOMPARE(f->Worker->text(), stored ? QStringLiteral("Правов Павел Павлович") : QString());
        // A new process mission shows 1900 as the year of an empty deadline, while a stored one
        // shows the stored year.
        QCOMPARE(f->FinishNeedDate->date().year(), stored ? 2031 : 1900);
    }

    // Mode 20's checks come in their order; the saved mission is prepared
    // (status 0) and belongs to the document only as an execution.
    void processMissionSaveChecks_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("order") << 1;
        QTest::newRow("execution") << 7;
    }
    void processMissionSaveChecks() {
        QFETCH(int, type);
        Msg::Recorder rec;
        const int element = addElement(1, type, "Исполнение");
        // Every flag except WORKER_EDIT, with an empty description, so each check below has
        // something to fail.
        addBlank(element, lawyer,
                 "TITLE_EDIT DESCRIPTON_STAR DESCRIPTON_EDIT ATTACHMENT_STAR ATTACHMENT_EDIT FINISH_STAR "
                 "FINISH_EDIT "
                 "WORKGROUP_STAR WORKGROUP_EDIT",
                 "");
        const int doc = Db::insertReturningId(
            "insert into DOCUMENT (NAME, CREATOR_ID, STATUS) values ('Письмо', ?, 0) returning ID",
            {creator});
        const int process = Db::insertReturningId(
            "insert into PROCESS_LIST (TITLE, CREATOR_ID, DOCUMENT_ID) values ('Процесс', ?, ?) returning ID",
            {creator, doc});
        // A plain new-mission form acts as the caller; its reply slots receive the result of the
        // save.
        auto *probe = TMissionEditForm::openNew(mw.get()); // stands for the wizard
        TMissionEditForm::ProcessCall call;
        call.elementId = element;
        call.elementType = type;
        call.elementTitle = "Исполнение";
        call.processId = process;
        call.documentId = doc;
        // The wizard row number is passed through and comes back in the caller's slot 48.
        call.wizardRow = 3;
        call.caller = probe->windowNumber();
        TMissionEditForm *f = TMissionEditForm::openProcessMission(mw.get(), call);
        QVERIFY(f);
        QCOMPARE(f->CaptionBar->text(), type == 7 ? QStringLiteral("Просмотр исполнения документа")
                                                  : QStringLiteral("Просмотр поручения"));
        // Each press must add exactly one message, so the checks are proved to come one at a time
        // in this order: worker, time, description, file, work group, mandatory deadline.
        auto expectNext = [&](const QString &text) {
            const qsizetype before = rec.shown.size();
            f->OKBtnClick(); // the first check comes before any change
            QCOMPARE(rec.shown.size(), before + 1);
            QCOMPARE(rec.shown.last().text, text);
        };
        expectNext("Не выбран адресат поручения.");
        // Slots 6 and 7 take a user's name and id, not a post.
        reply(f, 6, "Правов Павел Павлович");
        reply(f, 7, QString::number(lawyer1));
        f->activated();
        expectNext("Время окончания задано неверно.");
        tomorrowNoon(f);
        expectNext("Отсутствует описание поручения.");
        f->MissionDescription->setPlainText("Подробно");
        expectNext("К поручению не прикреплён ни один файл.");
        f->addNewFile(localFile("приложение.txt"));
        expectNext("Не определена рабочая группа.");
        // Slot 8 gets only a holder's name, and the saved work group still holds clerk1.
        reply(f, 8, "Писарев Семён Семёнович");
        f->activated();
        f->FinishDateTime->click(); // unchecked: the deadline is mandatory
        expectNext(
            "Согласно правилам оформления данного поручения, необходимо задать окончание его выполнения.");
        // The mandatory-deadline message uses the "Уведомление" title.
        QCOMPARE(rec.shown.last().title, QStringLiteral("Уведомление"));
        // None of the six failed presses wrote a mission.
        QCOMPARE(Db::scalar("select count(*) from MISSION").toInt(), 0);
        f->FinishDateTime->click();
        tomorrowNoon(f);
        f->OKBtn->click();
        flush();
        // The successful save added no message and closed the form.
        QCOMPARE(rec.shown.size(), 6);
        QVERIFY(!editor("ProcessMissionEditForm"));

        const Rows missions = Db::select("select * from MISSION");
        const Row m = missions.first();
        const int id = m.toInt("ID");
        // Status 0, linked to the process; DOCUMENT_ID is null for an order (type 1) and set to
        // the document for an execution (type 7).
        QCOMPARE(m.toInt("STATUS"), 0);
        QCOMPARE(m.toInt("PROCESS_ID"), process);
        QCOMPARE(m.toInt("WORKER_ID"), lawyer1);
        QCOMPARE(m.toInt("CREATOR_ID"), creator);
        QCOMPARE(m.str("DESCRIPTION"), QStringLiteral("Подробно"));
        QCOMPARE(m.isNull("DOCUMENT_ID"), type == 1);
        if (type == 7)
            QCOMPARE(m.toInt("DOCUMENT_ID"), doc);
        QCOMPARE(ints("select USER_ID as V from MISSION_WORKGROUP where MISSION_ID=?", {id}),
                 QList<int>({clerk1}));
        QCOMPARE(Db::scalar("select FILENAME from MISSION_ATTACHMENT where MISSION_ID=?", {id}).toString(),
                 QStringLiteral("приложение.txt"));
        // Saving a prepared mission records no actions.
        QCOMPARE(Db::scalar("select count(*) from MISSION_ACTIONS").toInt(), 0);
        // The caller receives the new mission's id in slot 47 and the wizard row "3" in slot 48.
        QCOMPARE(mw->reply(probe->windowNumber(), 47), QString::number(id));
        QCOMPARE(mw->reply(probe->windowNumber(), 48), QStringLiteral("3"));
    }

    // The wizard's "Просмотр" creates the mission of an element whose worker
    // post nobody holds, then reopens it for changes.
    void wizardViewsMissions() {
        const int element = addElement(1, 1, "Поручение 1");
        // A post with no holder, so the blank alone cannot give the mission a worker.
        const int vacant = addPost("Консультант", rootDepartment());
        addBlank(element, vacant, "TITLE_EDIT");
        // The element itself is ready, yet the wizard lists it as "Не готов" until a mission with
        // a worker exists.
        Db::exec("update PLAN_ELEMENT set READY=1 where ID=?", {element});
        mw->sideButton("ProcessMasterBtn")->click();
        // The master window opened by the side button is found under the name ProcessMaster1.
        auto *w = qobject_cast<TProcessMaster *>(mw->findChildWindow("ProcessMaster1"));
        QVERIFY(w);
        w->ToStep2Btn->click();
        w->ToStep3Btn->click();
        w->ToStep4Btn->click();
        QCOMPARE(w->step(), 4);
        QCOMPARE(w->ProcessElementGrid->item(0, 3)->text(), QStringLiteral("Не готов"));
        w->ProcessElementGrid->selectRow(0);
        // The first view creates a new process mission for the selected row.
        w->SeeBtn->click();
        TMissionEditForm *f = editor("ProcessMissionEditForm");
        QVERIFY(f);
        QCOMPARE(f->mode(), int(TMissionEditForm::NewProcessMission));
        reply(f, 6, "Правов Павел Павлович");
        reply(f, 7, QString::number(lawyer1));
        f->activated();
        f->OKBtn->click();
        flush();
        w->activated();
        // After the save and a refresh, the row shows "Готов".
        QCOMPARE(w->ProcessElementGrid->item(0, 3)->text(), QStringLiteral("Готов"));
        const int mission = Db::scalar("select ID from MISSION").toInt();

        // The second view opens the stored mission instead of creating another.
        w->SeeBtn->click();
        f = editor("ProcessMissionEditForm");
        QVERIFY(f);
        QCOMPARE(f->mode(), int(TMissionEditForm::ExistingProcessMission));
        QCOMPARE(f->missionId(), mission);
        QCOMPARE(f->Worker->text(), QStringLiteral("Правов Павел Павлович"));
        f->MissionTitle->setText("Подготовить ответ сегодня");
        f->OKBtn->click();
        flush();
        QCOMPARE(Db::scalar("select TITLE from MISSION where ID=?", {mission}).toString(),
                 QStringLiteral("Подготовить ответ сегодня"));
        // The edit changed the one mission instead of adding a second.
        QCOMPARE(Db::scalar("select count(*) from MISSION").toInt(), 1);
        w->FinishBtn->click();
        flush();
        // Finishing the wizard moves the prepared mission to status 2.
        QCOMPARE(Db::scalar("select STATUS from MISSION where ID=?", {mission}).toInt(), 2);
    }

    // A launch after the blank was edited makes its mission from the new values.
    void launchUsesEditedBlank() {
        const int element = addElement(1, 1, "Поручение 1");
        // Starts from a stored blank with the director as worker and the clerk, inserted directly,
        // as its work group.
        addBlank(element, director, "");
        Db::exec("insert into MISSION_BLANK_WORKGROUP (ELEMENT_ID, POST_ID) values (?, ?)", {element, clerk});
        TMissionEditForm *f = TMissionEditForm::openBlank(mw.get(), element, 1, "Поручение 1", 0);
        f->MissionTitle->setText("Новый заголовок");
        reply(f, 18, "Юрист");
        reply(f, 19, QString::number(lawyer));
        // The new group reply replaces the clerk with the director.
        reply(f, 20, "Директор");
        reply(f, 21, QString::number(director));
        f->activated();
        f->addNewFile(localFile("образец.txt"));
        f->OKBtn->click();
        flush();

        // The launch reads the blank as edited: worker post lawyer becomes lawyer1, group post
        // director becomes dir1, and the new file is copied.
        const LaunchData::Launch l = LaunchData::prepare(plan, "Письма", -1, creator);
        QCOMPARE(l.elements.size(), 1);
        QVERIFY(l.elements[0].ready);
        QCOMPARE(l.elements[0].planElementId, element);
        const Rows missions = Db::select("select * from MISSION where ID=?", {l.elements[0].liveId});
        const Row m = missions.first();
        QCOMPARE(m.str("TITLE"), QStringLiteral("Новый заголовок"));
        QCOMPARE(m.toInt("WORKER_ID"), lawyer1);
        // Only dir1 is active in the group, so the clerk from the old blank is not carried over.
        QCOMPARE(ints("select USER_ID as V from MISSION_WORKGROUP where MISSION_ID=? and ACTUAL=1",
                      {l.elements[0].liveId}),
                 QList<int>({dir1}));
        QCOMPARE(
            Db::scalar("select FILENAME from MISSION_ATTACHMENT where MISSION_ID=?", {l.elements[0].liveId})
                .toString(),
            QStringLiteral("образец.txt"));
    }
};

// Two scheme editors save a new blank for one element at the same moment, on
// the private server of the test run.
class TstMissionBlanksTwoClients : public TwoClientTest {
    Q_OBJECT

private slots:
    // The first save is held open until the second has tried: the element
    // keeps one blank, the second's, as if the two had saved one after the other.
    void oneBlankPerElement_data() { commitOrRollBack(); }
    // The suffix keeps the names of posts and plans unique on the shared server across runs.
    void oneBlankPerElement() {
        QFETCH(bool, commit);
        const QString run = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
        const int root = rootDepartment();
        const int postA = addPost("Юрист " + run, root);
        const int postB = addPost("Секретарь " + run, root);
        const int plan =
            Db::insertReturningId("insert into PLAN_LIST (TITLE) values (?) returning ID", {"Схема " + run});
        const int element = Db::insertReturningId("insert into PLAN_ELEMENT (PLAN_ID, PLACE_ITEM, "
                                                  "ELEMENT_TYPE, TITLE) values (?, 1, 1, 'Поручение')"
                                                  " returning ID",
                                                  {plan});
        auto blank = [&](const QString &title, int post) {
            MissionBlankData::BlankSave s;
            s.elementId = element;
            s.title = title;
            s.workerPostId = post;
            s.workGroup = {post};
            return s;
        };

        // Opens a transaction on this client, so the first save stays uncommitted while the other
        // client saves.
        auto first = std::make_unique<Transaction>();
        MissionBlankData::save(blank("Первый", postA));
        // Runs the second save on the other connection while the first transaction is held, then
        // commits or rolls it back according to commit. It returns whether the second save had to
        // wait, and the list that save returned.
        const auto [waited, missing] = whileHeld<QStringList>(
            *clients.other, first, commit, [&] { return MissionBlankData::save(blank("Второй", postB)); });
        // The second save had to wait for the first transaction to end.
        QVERIFY(waited);
        QVERIFY(missing.isEmpty());
        const Rows rows =
            Db::select("select TITLE, WORKER_POST_ID from MISSION_BLANK where ELEMENT_ID=?", {element});
        // Whether the first save committed or rolled back, one blank remains, holding the second
        // save's title and worker post.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().str("TITLE"), QStringLiteral("Второй"));
        QCOMPARE(rows.first().toInt("WORKER_POST_ID"), postB);
        // The active work group is only postB, so nothing of the first save's group survives.
        QCOMPARE(
            Db::scalar("select list(POST_ID) from MISSION_BLANK_WORKGROUP where ELEMENT_ID=? and ACTUAL=1",
                       {element})
                .toString(),
            QString::number(postB));
    }
};

// Builds the test entry point for both classes; the moc include is needed because both Q_OBJECT
// classes are declared in this source file.
ORVELIN_TEST_MAINS(TstMissionBlanks, TstMissionBlanksTwoClients)
#include "tst_missionblanks.moc"
