/*
 * Tests the staff-schedule window and the dialogs it opens: the box that creates or edits a post,
 * the deletion dialog for posts that still have holders, and the post picker that replies to a
 * requesting window. init builds a fresh database, grants an admin status the PostManager right,
 * logs in an admin, adds two departments and opens the main window. Tests add posts and holders
 * straight through Db, drive the windows by clicks and typing, and check both widget text and the
 * POST and USERS rows. A Msg::Recorder captures message boxes and can answer the next one. Closed
 * dialogs are flushed before tests look them up by name.
 */
#include "tests/support/ProbeForm.h"
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/TGenMDIForm.h"
#include "org/DepartmentTree.h"
#include "org/TInputBoxForm.h"
#include "org/TPostDeleteForm.h"
#include "org/TPostManagerForm.h"
#include "org/TSelectPostForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using namespace TestSupport;

class TstPosts : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Main window; child windows are looked up on it by name, and cleanup resets it before the
    // environment goes.
    std::unique_ptr<TGenMDIForm> mw;
    // Status of the logged-in admin; buttonsFollowRights rewrites its ACCESS row to change the
    // rights.
    int status = 0;
    int staff = 0; // "Отдел кадров"
    int books = 0; // "Бухгалтерия"

    // Runs pending deferred deletions, so a dialog that closed itself is no longer found by
    // window().
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Finds a child window by name; qobject_cast gives null both when no window has that name and
    // when it is of another type.
    template <class T> T *window(const QString &name) { return qobject_cast<T *>(mw->findChildWindow(name)); }

    // Opens the staff schedule, or gets the one already open, and selects the department by its
    // name.
    TPostManagerForm *manager(const QString &department) {
        TPostManagerForm *pm = TPostManagerForm::open(mw.get());
        pm->selectDepartment(department);
        return pm;
    }

    static QStringList listed(const QListWidget *list) {
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }
    static QStringList items(const QComboBox *box) {
        QStringList names;
        for (int i = 0; i < box->count(); ++i)
            names << box->itemText(i);
        return names;
    }
    // Makes the first exact match current; the message names the missing entry if there is none.
    static void choose(QListWidget *list, const QString &name) {
        const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        list->setCurrentItem(found.first());
    }
    // Pending events are processed first so the tree is filled and laid out; the search is
    // recursive, so nested departments are found, and the first match is clicked.
    static void clickNode(QTreeWidget *tree, const QString &name) {
        QCoreApplication::processEvents();
        const QList<QTreeWidgetItem *> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        tree->scrollToItem(found.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
    }

    // Types the name over what the post dialog shows, sets the count and confirms.
    static void submit(TInputBoxForm *box, const QString &name, int count) {
        // Selecting everything first means the typed name replaces the one the dialog shows, which
        // in a rename is the old name.
        box->Value->selectAll();
        typeText(box->Value, name);
        box->PostCount->setValue(count);
        box->OKBtn->click();
        flush();
    }
    // Gives false when no dialog opened, so callers wrap it in QVERIFY; the count defaults to 1.
    bool createPost(TPostManagerForm *pm, const QString &name, int count = 1) {
        pm->NewPostBtn->click();
        // The dialog is looked up by name; an error does not close it, so after a refusal the same
        // box is still there.
        TInputBoxForm *box = window<TInputBoxForm>("InputBoxForm1");
        if (!box)
            return false;
        submit(box, name, count);
        return true;
    }

    // Only rows with VISIBLE=1 count; a deleted post stays in POST with VISIBLE=0, as the deletion
    // tests read back.
    static int visiblePosts(int department, const QString &name) {
        return Db::scalar("select count(*) from POST where DEPARTMENT_ID=? and NAME=? and VISIBLE=1",
                          {department, name})
            .toInt();
    }
    // Reads one integer for an id; a null column, such as a missing POST_ID, reads as 0.
    static int column(const QString &sql, int id) { return Db::scalar(sql, {id}).toInt(); }
    static int postVisible(int id) { return column("select VISIBLE from POST where ID=?", id); }
    static int userVisible(int id) { return column("select VISIBLE from USERS where ID=?", id); }
    static int postOf(int user) { return column("select POST_ID from USERS where ID=?", user); }
    // A holder is a user of Отдел кадров whose POST_ID is then set to the given post.
    int holder(const QString &name, const QString &login, int post) {
        const int id = addUser(name, login, "x", staff, status);
        Db::exec("update USERS set POST_ID=? where ID=?", {post, id});
        return id;
    }

    // Exactly one message box must have been shown: a warning titled Ошибка with this text.
    static void expectError(const Msg::Recorder &rec, const QString &text) {
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].icon, QMessageBox::Warning);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(rec.shown[0].text, text);
    }

private slots:
    void init() {
        env = std::make_unique<Env>();
        status = addStatus("Администратор");
        // The three 1s grant the PostManager right in full; buttonsFollowRights overwrites the
        // write and delete flags of this same row.
        grant(status, "PostManager", 1, 1, 1);
        loginAs(addUser("Админов Админ Админович", "adm", "x", rootDepartment(), status));
        staff = addDepartment("Отдел кадров", rootDepartment(), 1);
        books = addDepartment("Бухгалтерия", rootDepartment(), 1);
        mw = mainWindow();
    }
    void cleanup() {
        mw.reset();
        // Deferred deletions from the closed main window run before the environment is dropped.
        flush();
        env.reset();
    }

    // Three rows of write and delete flags: neither, write only, delete only.
    void buttonsFollowRights_data() {
        QTest::addColumn<int>("write");
        QTest::addColumn<int>("del");
        QTest::newRow("read only") << 0 << 0;
        QTest::newRow("change") << 1 << 0;
        QTest::newRow("delete") << 0 << 1;
    }
    // The rights are read again when the window opens, not taken from the login.
    void buttonsFollowRights() {
        QFETCH(int, write);
        QFETCH(int, del);
        // The ACCESS row is changed after login, so the buttons can only follow it if the window
        // reads the rights on opening.
        Db::exec("update ACCESS set TO_WRITE=?, TO_DELETE=? where STATUS_ID=? and KEYWORD='PostManager'",
                 {write, del, status});
        TPostManagerForm *pm = TPostManagerForm::open(mw.get());
        QCOMPARE(pm->windowName(), QStringLiteral("PostManagerForm"));
        QCOMPARE(pm->windowTitle(), QStringLiteral("Штатное расписание"));
        // Creating a post needs neither flag; only rename follows write and only delete follows
        // delete.
        QVERIFY(pm->NewPostBtn->isEnabled());
        QCOMPARE(pm->RenamePostBtn->isEnabled(), write == 1);
        QCOMPARE(pm->DelPostBtn->isEnabled(), del == 1);
        // Opening again returns the same window, which matches its window name having no instance
        // number.
        QCOMPARE(TPostManagerForm::open(mw.get()), pm);
    }

    // Equal names live in different departments; within one the second is refused,
    // by the create and by the rename dialog, each with its own wording.
    void duplicateNames() {
        Msg::Recorder rec;
        TPostManagerForm *pm = manager("Отдел кадров");
        QVERIFY(createPost(pm, "Инженер"));
        pm->selectDepartment("Бухгалтерия");
        QVERIFY(createPost(pm, "Инженер"));
        // The same name in two departments raises no message at all.
        QVERIFY(rec.shown.isEmpty());
        QCOMPARE(visiblePosts(staff, "Инженер"), 1);
        QCOMPARE(visiblePosts(books, "Инженер"), 1);
        QCOMPARE(listed(pm->PostList), QStringList({"Инженер"}));
        // After switching to Бухгалтерия, the list and the count show only that department's post.
        QCOMPARE(pm->StatusBar->text(),
                 QStringLiteral("Количество штатных должностей в подразделении:  <b>1</b>"));

        QVERIFY(createPost(pm, "Инженер"));
        // The third create in Бухгалтерия is refused with the create dialog's wording, and no
        // second row is written.
        expectError(rec, "Должность с данным названием уже существует в подразделении!");
        QCOMPARE(visiblePosts(books, "Инженер"), 1);
        TInputBoxForm *box = window<TInputBoxForm>("InputBoxForm1");
        QVERIFY(box); // stays open for another name
        box->CancelBtn->click();
        flush();

        // expectError needs exactly one shown box, so the first error is cleared before the rename
        // is tried.
        rec.shown.clear();
        QVERIFY(createPost(pm, "Техник"));
        choose(pm->PostList, "Техник");
        pm->RenamePostBtn->click();
        box = window<TInputBoxForm>("InputBoxForm1");
        QVERIFY(box);
        submit(box, "Инженер", 1);
        // The rename dialog's wording differs from the create one, and both posts keep their
        // names.
        expectError(rec, "Должность с данным названием в подразделении уже существует!");
        QCOMPARE(visiblePosts(books, "Техник"), 1);
        QCOMPARE(visiblePosts(books, "Инженер"), 1);
    }

    // The same name with a new count is saved silently; a deleted post of that
    // name in the department is neither read nor changed.
    void renameSameNameNewCount() {
        // The third argument is the post count, 7 here, as the POSTCOUNT check further down reads
        // back.
        const int deleted = addPost("Инженер", staff, 7);
        Db::exec("update POST set VISIBLE=0 where ID=?", {deleted});
        const int live = addPost("Инженер", staff, 2);
        Msg::Recorder rec;
        TPostManagerForm *pm = manager("Отдел кадров");
        choose(pm->PostList, "Инженер");
        pm->RenamePostBtn->click();
        TInputBoxForm *box = window<TInputBoxForm>("InputBoxForm1");
        QVERIFY(box);
        // The edit dialog shows the current name and count and labels its button Сохранить.
        QCOMPARE(box->windowTitle(), QStringLiteral("Редактирование должности: Инженер"));
        QCOMPARE(box->OKBtn->text(), QStringLiteral("Сохранить"));
        QCOMPARE(box->Value->text(), QStringLiteral("Инженер"));
        QCOMPARE(box->PostCount->value(), 2);
        // Only the count changes; a name equal to the post's own name must not count as a
        // duplicate.
        box->PostCount->setValue(5);
        box->OKBtn->click();
        flush();
        QVERIFY(rec.shown.isEmpty());
        QVERIFY(!window<TInputBoxForm>("InputBoxForm1"));
        QCOMPARE(column("select POSTCOUNT from POST where ID=?", live), 5);
        // The deleted namesake keeps its count of 7, so the update touched only the live row.
        QCOMPARE(column("select POSTCOUNT from POST where ID=?", deleted), 7);
        QCOMPARE(listed(pm->PostList), QStringList({"Инженер"}));
    }

    // The box accepts 1 to 1000 and at most four characters: "1001" stops at "100" because the
    // last digit would pass 1000, "99999" stops at "999", letters, sign and separator are dropped,
    // and "0" is below the minimum, so the value stays 1.
    void countBox_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::newRow("digits") << "250" << 250;
        QTest::newRow("upper bound") << "1000" << 1000;
        QTest::newRow("letters dropped") << "12a3" << 123;
        QTest::newRow("sign dropped") << "+5" << 5;
        QTest::newRow("separator dropped") << "1,000" << 1000;
        QTest::newRow("above 1000 refused") << "1001" << 100;
        QTest::newRow("fifth digit refused") << "99999" << 999;
        QTest::newRow("zero keeps the last value") << "0" << 1;
    }
    void countBox() {
        QFETCH(QString, typed);
        QFETCH(int, value);
        Msg::Recorder rec;
        TPostManagerForm *pm = manager("Отдел кадров");
        pm->NewPostBtn->click();
        TInputBoxForm *box = window<TInputBoxForm>("InputBoxForm1");
        QVERIFY(box);
        QCOMPARE(box->PostCount->minimum(), 1);
        QCOMPARE(box->PostCount->maximum(), 1000);
        QCOMPARE(box->PostCount->value(), 1);
        // Clearing first removes the preset 1, which would otherwise take part in what is typed.
        box->PostCount->clear();
        QTest::keyClicks(box->PostCount, typed);
        // Commits the typed text to the value before it is read.
        box->PostCount->interpretText();
        QCOMPARE(box->PostCount->value(), value);
        QVERIFY(box->PostCount->text().size() <= 4);
    }

    // Answering Yes hides the post; answering No leaves it visible.
    void deleteFreePost_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("visible");
        QTest::newRow("yes") << int(QMessageBox::Yes) << 0;
        QTest::newRow("no") << int(QMessageBox::No) << 1;
    }
    void deleteFreePost() {
        QFETCH(int, answer);
        QFETCH(int, visible);
        const int post = addPost("Архивариус", staff);
        addPost("Секретарь", staff);
        Msg::Recorder rec;
        // The answer is queued before the click that raises the question.
        rec.answerNext(Msg::Button(answer));
        TPostManagerForm *pm = manager("Отдел кадров");
        choose(pm->PostList, "Архивариус");
        pm->DelPostBtn->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].icon, QMessageBox::Question);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Подтверждение удаления"));
        QCOMPARE(rec.shown[0].text, QStringLiteral("Удаляемая должность не присвоена ни одному пользователю "
                                                   "системы.\nДля подтверждения удаления нажмите — «Да»."));
        // A post no one holds is deleted after the question alone, without the holder dialog.
        QVERIFY(!window<TPostDeleteForm>("PostDeleteForm1"));
        QCOMPARE(postVisible(post), visible);
        QCOMPARE(listed(pm->PostList).contains("Архивариус"), visible == 1);
        // Секретарь always stays, so the count is 1, or 2 when Архивариус was kept.
        QCOMPARE(
            pm->StatusBar->text(),
            QStringLiteral("Количество штатных должностей в подразделении:  <b>%1</b>").arg(1 + visible));
    }

    void deleteHeldPostRemovingUser() {
        const int post = addPost("Кладовщик", staff);
        const int user = holder("Иванов Иван Иванович", "ivanov", post);
        Msg::Recorder rec;
        TPostManagerForm *pm = manager("Отдел кадров");
        choose(pm->PostList, "Кладовщик");
        pm->DelPostBtn->click();
        // A held post skips the question box and goes straight to the holder dialog.
        QVERIFY(rec.shown.isEmpty());
        TPostDeleteForm *del = window<TPostDeleteForm>("PostDeleteForm1");
        QVERIFY(del);
        QCOMPARE(del->windowTitle(), QStringLiteral("Удаление должности: Кладовщик"));
        QCOMPARE(del->UserName->text(), QStringLiteral("Иванов Иван Иванович"));
        QCOMPARE(del->PostName->text(), QStringLiteral("Кладовщик"));
        // Neither option is chosen at first, so the user must pick one.
        QVERIFY(!del->MoveOption->isChecked());
        QVERIFY(!del->DeleteOption->isChecked());

        // Without an option, Execute keeps the dialog open and changes no row.
        del->ExecuteBtn->click(); // no option chosen
        QCOMPARE(window<TPostDeleteForm>("PostDeleteForm1"), del);
        QCOMPARE(userVisible(user), 1);
        QCOMPARE(postVisible(post), 1);

        del->DeleteOption->click();
        // Deleting the only holder hides the user and then the post, and the dialog closes.
        del->ExecuteBtn->click();
        flush();
        QVERIFY(!window<TPostDeleteForm>("PostDeleteForm1"));
        QCOMPARE(userVisible(user), 0);
        QCOMPARE(postVisible(post), 0);
        QVERIFY(!listed(pm->PostList).contains("Кладовщик"));
        QVERIFY(rec.shown.isEmpty());
    }

    // Every holder is dealt with before the post goes: the dialog comes back
    // for the second one, and nobody is left on a hidden post.
    void deleteHeldByTwo() {
        // The count of 2 lets two users hold the post; Резерв is the only other post offered as a
        // target.
        const int post = addPost("Оператор", staff, 2);
        const int spare = addPost("Резерв", staff);
        const int first = holder("Первов Пётр Петрович", "first", post);
        const int second = holder("Вторых Василий Васильевич", "second", post);
        Msg::Recorder rec;
        TPostManagerForm *pm = manager("Отдел кадров");
        choose(pm->PostList, "Оператор");
        pm->DelPostBtn->click();
        TPostDeleteForm *del = window<TPostDeleteForm>("PostDeleteForm1");
        QVERIFY(del);
        QCOMPARE(del->UserName->text(), QStringLiteral("Первов Пётр Петрович"));
        QCOMPARE(items(del->PostBox), QStringList({"Резерв"}));

        del->DeleteOption->click();
        del->ExecuteBtn->click();
        flush();
        // After the first holder is deleted, the same dialog shows the second holder with its
        // options reset and no target chosen; the post stays visible until every holder is dealt
        // with.
        QCOMPARE(window<TPostDeleteForm>("PostDeleteForm1"), del);
        QCOMPARE(del->UserName->text(), QStringLiteral("Вторых Василий Васильевич"));
        QVERIFY(!del->MoveOption->isChecked());
        QVERIFY(!del->DeleteOption->isChecked());
        QCOMPARE(del->PostBox->currentIndex(), -1);
        QCOMPARE(userVisible(first), 0);
        QCOMPARE(postVisible(post), 1);

        // A key press in the empty combo picks Резерв, the only entry, and that choice checks the
        // move option by itself.
        QTest::keyClick(del->PostBox, Qt::Key_Down); // choosing a post picks the move option
        QCOMPARE(del->PostBox->currentText(), QStringLiteral("Резерв"));
        QVERIFY(del->MoveOption->isChecked());
        del->ExecuteBtn->click();
        flush();
        QVERIFY(!window<TPostDeleteForm>("PostDeleteForm1"));
        // The second holder moves to Резерв and stays visible; only then is the post hidden, and
        // only Резерв is listed.
        QCOMPARE(postOf(second), spare);
        QCOMPARE(userVisible(second), 1);
        QCOMPARE(postVisible(post), 0);
        QCOMPARE(listed(pm->PostList), QStringList({"Резерв"}));
        QVERIFY(rec.shown.isEmpty());
    }

    // The post offered as free is taken elsewhere while the dialog is open:
    // the move is refused and nothing changes, the post stays.
    void moveToPostTakenMeanwhile() {
        const int post = addPost("Водитель", staff);
        const int mechanic = addPost("Механик", staff);
        const int user = holder("Петров Пётр Петрович", "petrov", post);
        Msg::Recorder rec;
        TPostManagerForm *pm = manager("Отдел кадров");
        choose(pm->PostList, "Водитель");
        pm->DelPostBtn->click();
        TPostDeleteForm *del = window<TPostDeleteForm>("PostDeleteForm1");
        QVERIFY(del);
        del->MoveOption->click();
        del->PostBox->setCurrentIndex(del->PostBox->findText("Механик"));
        // Механик is taken after the dialog has listed it as free, so the check on Execute must
        // read the database again.
        holder("Сидоров Сидор Сидорович", "sidorov", mechanic);
        del->ExecuteBtn->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].text,
                 QStringLiteral("Отсутствует свободная должность в данном подразделении!\n"
                                "Выберите другую должность или расширьте штатное расписание."));
        QCOMPARE(postOf(user), post);
        QCOMPARE(postVisible(post), 1);
        // After the refusal the dialog stays open for another choice.
        QCOMPARE(window<TPostDeleteForm>("PostDeleteForm1"), del);
    }

    // The move offers only free posts of the department, never the post itself;
    // a target deleted meanwhile is refused and changes nothing.
    void moveToAnotherPost() {
        const int post = addPost("Водитель", staff);
        addPost("Стажёр", staff);
        const int mechanic = addPost("Механик", staff);
        const int taken = addPost("Диспетчер", staff);
        addPost("Курьер", books);
        // Диспетчер is held, Курьер belongs to Бухгалтерия, and Водитель is the post being
        // deleted, so only Механик and Стажёр are free.
        const int user = holder("Петров Пётр Петрович", "petrov", post);
        holder("Сидоров Сидор Сидорович", "sidorov", taken);
        // A user without a post must not empty the list of free posts.
        const int loose = addUser("Безместный Борис Борисович", "loose", "x", staff, status);
        Db::exec("update USERS set POST_ID=null where ID=?", {loose});

        Msg::Recorder rec;
        TPostManagerForm *pm = manager("Отдел кадров");
        choose(pm->PostList, "Водитель");
        pm->DelPostBtn->click();
        TPostDeleteForm *del = window<TPostDeleteForm>("PostDeleteForm1");
        QVERIFY(del);
        // The free posts come in this order: Механик, then Стажёр.
        QCOMPARE(items(del->PostBox), QStringList({"Механик", "Стажёр"}));

        del->MoveOption->click();
        // The move option without a chosen post keeps the dialog and the user's post.
        del->ExecuteBtn->click(); // no post chosen
        QCOMPARE(window<TPostDeleteForm>("PostDeleteForm1"), del);
        QCOMPARE(postOf(user), post);

        del->PostBox->setCurrentIndex(1);
        // Стажёр is at index 1 and is hidden after the dialog listed it; Execute then gives the
        // warning and changes nothing.
        Db::exec("update POST set VISIBLE=0 where DEPARTMENT_ID=? and NAME=?", {staff, "Стажёр"});
        del->ExecuteBtn->click();
        expectError(rec, "Указанная должность не найдена в списке существующих.");
        QCOMPARE(postOf(user), post);
        QCOMPARE(postVisible(post), 1);

        // Index 0 is Механик, still free, so the move goes through and the old post is hidden.
        del->PostBox->setCurrentIndex(0);
        del->ExecuteBtn->click();
        flush();
        QVERIFY(!window<TPostDeleteForm>("PostDeleteForm1"));
        QCOMPARE(postOf(user), mechanic);
        QCOMPARE(userVisible(user), 1);
        QCOMPARE(postVisible(post), 0);
        QVERIFY(!listed(pm->PostList).contains("Водитель"));
    }

    // Opened for the user editor: the department is shown, and a saved post
    // goes by name into the editor's slot 2, but never to a window that
    // later received the editor's number.
    void requesterReceivesSavedPost() {
        addPost("Кассир", books);
        Msg::Recorder rec;
        ProbeForm *probe = ProbeForm::open(mw.get());
        const int number = probe->windowNumber();
        // Opened for a requester: it remembers the window number and preselects the department
        // given by name.
        TPostManagerForm *pm = TPostManagerForm::openForRequester(mw.get(), number, "Бухгалтерия");
        QVERIFY(pm);
        QCOMPARE(pm->requester(), number);
        QCOMPARE(pm->DepartmentTree->selectedName(), QStringLiteral("Бухгалтерия"));
        QCOMPARE(listed(pm->PostList), QStringList({"Кассир"}));

        QVERIFY(createPost(pm, "Техник"));
        QCOMPARE(listed(pm->PostList), QStringList({"Кассир", "Техник"}));
        // Bringing the probe forward is enough for its received map to hold the new post's name in
        // slot 2.
        mw->showChild(probe);
        QCOMPARE(probe->received, (QMap<int, QString>{{2, QStringLiteral("Техник")}}));

        // Once the probe is closed, the next window opened gets the same number.
        probe->closeWindow();
        flush();
        ProbeForm *stranger = ProbeForm::open(mw.get(), "Stranger");
        QCOMPARE(stranger->windowNumber(), number);
        // The manager has dropped its requester to 0, so the later save below sends nothing to the
        // window that reuses the number.
        QCOMPARE(pm->requester(), 0);
        QVERIFY(createPost(pm, "Слесарь"));
        mw->showChild(stranger);
        QVERIFY(stranger->received.isEmpty());
        QVERIFY(rec.shown.isEmpty());
    }

    void createAndRenameQuotedName() {
        Msg::Recorder rec;
        TPostManagerForm *pm = manager("Отдел кадров");
        // Single quotes in the name must survive create, listing and the lookup by name.
        QVERIFY(createPost(pm, "Инженер 'А'", 2));
        QCOMPARE(listed(pm->PostList), QStringList({"Инженер 'А'"}));
        QCOMPARE(visiblePosts(staff, "Инженер 'А'"), 1);

        choose(pm->PostList, "Инженер 'А'");
        pm->RenamePostBtn->click();
        TInputBoxForm *box = window<TInputBoxForm>("InputBoxForm1");
        QVERIFY(box);
        QCOMPARE(box->PostCount->value(), 2);
        // Renames to a name with both kinds of quotes and a new count of 3; the old name no longer
        // exists.
        submit(box, "Инженер 'Б' \"старший\"", 3);
        QVERIFY(rec.shown.isEmpty());
        QCOMPARE(listed(pm->PostList), QStringList({"Инженер 'Б' \"старший\""}));
        QCOMPARE(visiblePosts(staff, "Инженер 'А'"), 0);
        QCOMPARE(
            Db::scalar("select POSTCOUNT from POST where NAME=? and VISIBLE=1", {"Инженер 'Б' \"старший\""})
                .toInt(),
            3);

        // The duplicate check also finds the quoted name.
        QVERIFY(createPost(pm, "Инженер 'Б' \"старший\""));
        expectError(rec, "Должность с данным названием уже существует в подразделении!");
    }

    // For kinds 18, 39 and 53 the name comes back in the slot equal to the kind and the id in the
    // next one; kind 2 gets no reply.
    void pickerReplies_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("slot");
        QTest::newRow("mission blank") << 18 << 18;
        QTest::newRow("registrar") << 39 << 39;
        QTest::newRow("reports") << 53 << 53;
        QTest::newRow("unknown kind") << 2 << 0;
    }
    // A deleted department of the same name (with a post of the same name)
    // does not get in the way of listing or of the ID read back.
    void pickerReplies() {
        QFETCH(int, kind);
        QFETCH(int, slot);
        const int lawyer = addPost("Юрист", books);
        addPost("Бухгалтер", books);
        // The last argument makes this second Бухгалтерия a deleted one; it has its own Юрист and
        // Призрак.
        const int ghost = addDepartment("Бухгалтерия", rootDepartment(), 1, false);
        addPost("Юрист", ghost);
        addPost("Призрак", ghost);

        Msg::Recorder rec;
        ProbeForm *probe = ProbeForm::open(mw.get());
        TSelectPostForm *picker =
            TSelectPostForm::open(mw.get(), probe->windowNumber(), kind, {},
                                  "Бланк поручения: Выбор должности", "MissionSelectPostForm");
        QVERIFY(picker);
        QCOMPARE(picker->windowName(), QStringLiteral("MissionSelectPostForm1"));
        QCOMPARE(picker->windowTitle(), QStringLiteral("Бланк поручения: Выбор должности"));
        QCOMPARE(picker->CaptionBar->text(), QStringLiteral("Выбор должности"));

        clickNode(picker->DepartmentTree, "Бухгалтерия");
        // Only the live department's two posts are listed, so Призрак from the deleted one stays
        // out.
        QCOMPARE(listed(picker->PostList), QStringList({"Бухгалтер", "Юрист"}));
        QCOMPARE(picker->StatusBar->text(),
                 QStringLiteral("Количество должностей в данном подразделении:  <b>2</b>"));

        choose(picker->PostList, "Юрист");
        picker->SelectBtn->click();
        flush();
        // Select closes the picker.
        QVERIFY(!mw->findChildWindow("MissionSelectPostForm1"));
        mw->showChild(probe);
        // The expected map stays empty for the kind that gets no reply, otherwise it holds the
        // name and the live Юрист's id.
        QMap<int, QString> expected;
        if (slot) {
            expected.insert(slot, QStringLiteral("Юрист"));
            expected.insert(slot + 1, QString::number(lawyer));
        }
        QCOMPARE(probe->received, expected);
        QVERIFY(rec.shown.isEmpty());
    }
};

ORVELIN_TEST_MAIN(TstPosts)
#include "tst_posts.moc"
