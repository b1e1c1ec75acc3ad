/*
 * Tests the user-management window and its user editor by driving them through an MDI main window
 * against a fresh database for each test. init builds an Env, creates an administrator status with
 * UserManager rights, logs in as a user with it and opens the main window; cleanup tears these
 * down in reverse order. Each test seeds departments, posts and users through the helpers, works
 * the widgets as a user would, records message boxes with Msg::Recorder and reads USERS columns
 * back with SQL. One test calls UserData::save directly to check the name and login rules without
 * any form.
 */
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/Password.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "org/DepartmentTree.h"
#include "org/TUserEditForm.h"
#include "org/TUserManageForm.h"
#include "org/UserData.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTimer>

using namespace TestSupport;

namespace {
// Expected warning when a post has no free place; it is compared whole, so the embedded line break
// must match too.
const QString kNoFreePost = QStringLiteral("Отсутствует свободная должность в данном подразделении!\n"
                                           "Выберите другую должность или расширьте штатное расписание.");
// Expected message texts for a duplicate login and a duplicate name; saveChecksInOrder shows that
// the name check comes first when both clash.
const QString kLoginTaken = QStringLiteral("Пользователь с данным логином уже существует!");
const QString kNameTaken = QStringLiteral("Пользователь с данным именем уже существует!");
} // namespace

// QtTest runs every private slot as a test function, calls init before and cleanup after each one,
// including once per data row, and takes rows from the matching _data slot.
class TstUsers : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // The main window that owns every form opened here; cleanup destroys it before the Env so
    // forms go away while the database still exists.
    std::unique_ptr<TGenMDIForm> w;
    // Id of the root department, read again in each init because every test gets a new Env.
    int root = 0;
    // Every user seeded through person gets this status, so each of them may be edited and deleted
    // in the manager.
    int admin = 0; // status with every right on UserManager

    // Sends only pending DeferredDelete events, so objects queued with deleteLater are destroyed
    // now and not whenever an event loop next runs; tests call it before asserting whether an
    // editor is still open.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Creates a visible user with password x and the admin status, then sets POST_ID by plain SQL
    // because addUser takes no post; returns the new user id.
    int person(const QString &name, const QString &login, int department, int post) {
        const int id = addUser(name, login, QStringLiteral("x"), department, admin);
        Db::exec(QStringLiteral("update USERS set POST_ID=? where ID=?"), {post, id});
        return id;
    }
    // The column name is pasted into the SQL text, so only fixed column names are passed; the
    // value comes back as a string and callers call toInt where they need a number.
    static QString column(int userId, const QString &col) {
        return Db::scalar(QStringLiteral("select ") + col + QStringLiteral(" from USERS where ID=?"),
                          {userId})
            .toString();
    }
    // Counts only rows with VISIBLE=1; tests compare it before and after a refused save to show
    // that no user was added.
    static int visibleCount() {
        return Db::scalar(QStringLiteral("select count(*) from USERS where VISIBLE=1")).toInt();
    }

    TUserManageForm *manager() { return TUserManageForm::open(w.get()); }
    // Returns the first TUserEditForm among the main window's children, or null when none is open,
    // so the tests expect at most one editor at a time.
    TUserEditForm *editor() const {
        for (TChildForm *c : w->childWindows())
            if (auto *f = qobject_cast<TUserEditForm *>(c))
                return f;
        return nullptr;
    }
    // May return null if clicking the button opened no editor; callers check this with QVERIFY.
    TUserEditForm *openNew(TUserManageForm *m) {
        m->NewUserBtn->click();
        return editor();
    }
    // Needs an exact text match and takes the first match, so with namesakes it picks whichever
    // comes first; returns null when the name is not listed.
    TUserEditForm *openExisting(TUserManageForm *m, const QString &name) {
        const QList<QListWidgetItem *> items = m->UserList->findItems(name, Qt::MatchExactly);
        if (items.isEmpty())
            return nullptr;
        m->UserList->setCurrentItem(items.first());
        m->EditUserBtn->click();
        return editor();
    }
    // As a user picks an entry from a drop-down list.
    static void choose(QComboBox *box, const QString &text) {
        // setCurrentIndex alone does not emit activated, which Qt sends only for user interaction,
        // so it is emitted by hand to run the form's slots; a failed QVERIFY2 returns from this
        // helper only, but still marks the test failed.
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    // Finds the first node in display order whose first column matches, scrolls it into view so
    // its visual rectangle lies inside the viewport, then clicks its centre so the tree's own
    // mouse handling runs.
    static void clickNode(DepartmentTree *tree, const QString &text) {
        QTreeWidgetItem *item = nullptr;
        for (QTreeWidgetItem *i : tree->displayOrder())
            if (i->text(0) == text) {
                item = i;
                break;
            }
        QVERIFY2(item, qPrintable(text));
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
    // Sorted, so comparisons ignore the order in which the manager fills its list.
    static QStringList listed(const TUserManageForm *m) {
        QStringList out;
        for (int i = 0; i < m->UserList->count(); ++i)
            out << m->UserList->item(i)->text();
        out.sort();
        return out;
    }
    // Kept in combo order, so comparisons with it check the order of entries as well.
    static QStringList items(const QComboBox *box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

private slots:
    // A new Env for every test and every data row, so ids, rows and the session never carry over
    // from one to the next.
    void init() {
        env = std::make_unique<Env>();
        root = rootDepartment();
        admin = addStatus(QStringLiteral("Администратор"));
        // The last two flags govern the edit and delete buttons, as rightsEnableButtons shows;
        // here every flag is set.
        grant(admin, QStringLiteral("UserManager"), 1, 1, 1);
        // This administrator sits in the root department and appears in the manager's list, which
        // is why unfiltered lists include Админов Админ.
        loginAs(addUser(QStringLiteral("Админов Админ"), QStringLiteral("adm"), QStringLiteral("x"), root,
                        admin));
        w = mainWindow();
    }
    void cleanup() {
        // Window first, then pending deferred deletes, then the Env, so no form outlives the
        // database it reads.
        w.reset();
        settle();
        env.reset();
    }

    // A post with POSTCOUNT 1 that someone holds takes no second user.
    void createRefusedOnFullPost() {
        const int hr = addDepartment(QStringLiteral("Отдел кадров"), root, 1);
        const int inspector = addPost(QStringLiteral("Инспектор"), hr, 1);
        // Petrov takes the only place of the inspector post, whose capacity was set to 1 just
        // above.
        person(QStringLiteral("Петров Пётр"), QStringLiteral("petrov"), hr, inspector);
        TUserManageForm *m = manager();
        // With the manager showing this department and this post, the new editor opens with both
        // already selected.
        m->showDepartment(QStringLiteral("Отдел кадров"));
        choose(m->PostFilter, QStringLiteral("Инспектор"));
        TUserEditForm *ed = openNew(m);
        QVERIFY(ed);
        QCOMPARE(ed->windowTitle(), QStringLiteral("Новый пользователь"));
        QCOMPARE(ed->OKBtn->text(), QStringLiteral("Создать"));
        // The manager's department and post come preselected.
        QCOMPARE(ed->DepartmentBox->currentText(), QStringLiteral("Отдел кадров"));
        QCOMPARE(ed->PostBox->currentText(), QStringLiteral("Инспектор"));
        ed->Username->setText(QStringLiteral("Новиков Николай"));
        ed->Login->setText(QStringLiteral("novikov"));
        ed->DefaultPassword->setChecked(true);
        choose(ed->StatusBox, QStringLiteral("Администратор"));
        // Taken just before saving, so any change in the count can only come from the click.
        const int before = visibleCount();

        Msg::Recorder rec;
        ed->OKBtn->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].icon, QMessageBox::Warning);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Сообщение"));
        QCOMPARE(rec.shown[0].text, kNoFreePost);
        QCOMPARE(visibleCount(), before);
        // Even after deferred deletes are flushed the same editor is still open: a refused save
        // keeps the form and its input.
        settle();
        QCOMPARE(editor(), ed);
    }

    // The holder may keep a full post; someone else may not move onto it.
    void capacityOnEdit() {
        const int hr = addDepartment(QStringLiteral("Отдел кадров"), root, 1);
        const int inspector = addPost(QStringLiteral("Инспектор"), hr, 1);
        const int trainee = addPost(QStringLiteral("Стажёр"), hr, 5);
        // The holder occupies the single inspector place; the trainee post has five places, so
        // other can sit there freely.
        const int holder = person(QStringLiteral("Петров Пётр"), QStringLiteral("petrov"), hr, inspector);
        const int other = person(QStringLiteral("Сидоров Сидор"), QStringLiteral("sidorov"), hr, trainee);
        TUserManageForm *m = manager();

        // Created before the editor opens, so a message shown while opening would also be counted
        // as unexpected.
        Msg::Recorder rec;
        TUserEditForm *ed = openExisting(m, QStringLiteral("Петров Пётр"));
        QVERIFY(ed);
        QCOMPARE(ed->windowTitle(), QStringLiteral("Редактирование пользователя: Петров Пётр"));
        QCOMPARE(ed->OKBtn->text(), QStringLiteral("Сохранить"));
        QCOMPARE(ed->Login->text(), QStringLiteral("petrov"));
        QCOMPARE(ed->DepartmentBox->currentText(), QStringLiteral("Отдел кадров"));
        QCOMPARE(ed->PostBox->currentText(), QStringLiteral("Инспектор"));
        QCOMPARE(ed->StatusBox->currentText(), QStringLiteral("Администратор"));
        // Only the login changes, so the holder stays on his full post; the save must pass because
        // the one used place is his own.
        ed->Login->setText(QStringLiteral("petrov2"));
        ed->OKBtn->click();
        QVERIFY(rec.shown.isEmpty());
        QCOMPARE(column(holder, "LOGIN"), QStringLiteral("petrov2"));
        settle();
        // A successful save closes the editor.
        QVERIFY(!editor());

        ed = openExisting(m, QStringLiteral("Сидоров Сидор"));
        QVERIFY(ed);
        // Moving the second user onto the full inspector post would need a second place, so the
        // save is refused and POST_ID keeps the trainee post.
        choose(ed->PostBox, QStringLiteral("Инспектор"));
        ed->OKBtn->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Сообщение"));
        QCOMPARE(rec.shown[0].text, kNoFreePost);
        QCOMPARE(column(other, "POST_ID").toInt(), trainee);
    }

    // Logins stay unique on edit; names need not.
    void editLoginRefusedNameAccepted() {
        const int hr = addDepartment(QStringLiteral("Отдел кадров"), root, 1);
        const int engineer = addPost(QStringLiteral("Инженер"), hr, 5);
        person(QStringLiteral("Алексеев Алексей"), QStringLiteral("alex"), hr, engineer);
        const int boris = person(QStringLiteral("Борисов Борис"), QStringLiteral("boris"), hr, engineer);
        TUserManageForm *m = manager();
        TUserEditForm *ed = openExisting(m, QStringLiteral("Борисов Борис"));
        QVERIFY(ed);

        Msg::Recorder rec;
        // Alex already uses this login, so the save is refused and Boris's login stays as stored.
        ed->Login->setText(QStringLiteral("alex"));
        ed->OKBtn->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Сообщение"));
        QCOMPARE(rec.shown[0].text, kLoginTaken);
        QCOMPARE(column(boris, "LOGIN"), QStringLiteral("boris"));

        ed->Login->setText(QStringLiteral("boris"));
        ed->Username->setText(QStringLiteral("Алексеев Алексей"));
        ed->OKBtn->click();
        // Still one message in total: taking another user's name on edit raises none, and the save
        // closes the editor.
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(column(boris, "NAME"), QStringLiteral("Алексеев Алексей"));
        settle();
        QVERIFY(!editor());
    }

    // Saving checks one thing after another and reports only the first failure.
    void saveChecksInOrder_data() {
        // Each row leaves several things wrong, and the expected message is that of the first
        // failing check; the rows fix the order name, login, password (skipped by the default
        // box), department, post, status, then a taken name before a taken login.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("byDefault");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("post");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // Empty fields give the title Ошибка; clashes with an existing user give Сообщение.
        const QString n = QStringLiteral("Новиков Николай"), l = QStringLiteral("novikov"),
                      p = QStringLiteral("pw"), d = QStringLiteral("Отдел кадров"),
                      po = QStringLiteral("Инспектор"), s = QStringLiteral("Администратор"),
                      err = QStringLiteral("Ошибка"), msg = QStringLiteral("Сообщение");
        QTest::newRow("all empty") << ""
                                   << ""
                                   << "" << false << ""
                                   << ""
                                   << "" << err << QStringLiteral("Введите ФИО пользователя.");
        QTest::newRow("no name") << "" << l << p << false << d << po << s << err
                                 << QStringLiteral("Введите ФИО пользователя.");
        // Both login and status are missing, yet only the login message is expected, so the login
        // is checked before the status.
        QTest::newRow("no login, no status")
            << n << "" << p << false << d << po << "" << err << QStringLiteral("Введите логин пользователя.");
        QTest::newRow("no password, no department")
            << n << l << "" << false << ""
            << "" << s << err << QStringLiteral("Введите пароль пользователя.");
        // Same as the row above except for the default box: the password check is skipped and the
        // missing department is reported next.
        QTest::newRow("default password, no department")
            << n << l << "" << true << ""
            << "" << s << err << QStringLiteral("Укажите подразделение.");
        QTest::newRow("no post, no status") << n << l << p << false << d << ""
                                            << "" << err << QStringLiteral("Укажите должность пользователя.");
        QTest::newRow("no status") << n << l << p << false << d << po << "" << err
                                   << QStringLiteral("Укажите статус пользователя.");
        // Both the name and the login belong to Petrov, and the name message wins.
        QTest::newRow("name and login taken") << QStringLiteral("Петров Пётр") << QStringLiteral("petrov")
                                              << p << false << d << po << s << msg << kNameTaken;
        QTest::newRow("login taken") << n << QStringLiteral("petrov") << p << false << d << po << s << msg
                                     << kLoginTaken;
    }
    // An empty department, post or status means that box is left untouched; an editor opened
    // without filters has nothing selected, as repliesSelect shows.
    void saveChecksInOrder() {
        QFETCH(QString, name);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(bool, byDefault);
        QFETCH(QString, department);
        QFETCH(QString, post);
        QFETCH(QString, status);
        QFETCH(QString, title);
        QFETCH(QString, text);
        const int hr = addDepartment(QStringLiteral("Отдел кадров"), root, 1);
        person(QStringLiteral("Петров Пётр"), QStringLiteral("petrov"), hr,
               addPost(QStringLiteral("Инспектор"), hr, 5));
        TUserEditForm *ed = openNew(manager());
        QVERIFY(ed);
        ed->Username->setText(name);
        ed->Login->setText(login);
        // The password is typed, not set, so the editor's input handling runs as it would for a
        // user.
        typeText(ed->Parole, password);
        ed->DefaultPassword->setChecked(byDefault);
        if (!department.isEmpty())
            choose(ed->DepartmentBox, department);
        if (!post.isEmpty())
            choose(ed->PostBox, post);
        if (!status.isEmpty())
            choose(ed->StatusBox, status);
        // Counted after the form is filled and before the click, so only the save itself could
        // change it.
        const int before = visibleCount();

        Msg::Recorder rec;
        ed->OKBtn->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].icon, QMessageBox::Warning);
        QCOMPARE(rec.shown[0].title, title);
        QCOMPARE(rec.shown[0].text, text);
        // A refused save must add no visible user.
        QCOMPARE(visibleCount(), before);
    }

    // Only hashes are stored; the editor never shows one, keeps it when the
    // box is left alone and replaces it when a password is typed.
    void passwordsAreHashed() {
        const int hr = addDepartment(QStringLiteral("Отдел кадров"), root, 1);
        addPost(QStringLiteral("Инспектор"), hr, 5);
        TUserManageForm *m = manager();
        // The manager starts with no department chosen, so the new editor gets nothing
        // preselected.
        QVERIFY(m->chosenDepartment().isEmpty());
        TUserEditForm *ed = openNew(m);
        QVERIFY(ed);
        ed->Username->setText(QStringLiteral("Новиков Николай"));
        ed->Login->setText(QStringLiteral("novikov"));
        typeText(ed->Parole, QStringLiteral("Секрет 1"));
        choose(ed->DepartmentBox, QStringLiteral("Отдел кадров"));
        choose(ed->PostBox, QStringLiteral("Инспектор"));
        choose(ed->StatusBox, QStringLiteral("Администратор"));
        Msg::Recorder rec;
        ed->OKBtn->click();
        QVERIFY(rec.shown.isEmpty());
        const int id = userIdByLogin(QStringLiteral("novikov"));
        QVERIFY(id > 0);
        // The new row records the logged-in user as its creator.
        QCOMPARE(column(id, "CREATOR_ID").toInt(), session().UserId);
        const QString stored = column(id, "PAROLE");
        QVERIFY(stored != QStringLiteral("Секрет 1"));
        // The stored value differs from the typed text and Password::verify accepts it, so only a
        // hash was saved.
        QVERIFY(Password::verify(QStringLiteral("Секрет 1"), stored));
        // The manager now shows the new user's department; the editor is gone.
        settle();
        QVERIFY(!editor());
        // After a new user is created the manager switches to that user's department and lists
        // only that user; the administrator is in the root department and drops out.
        QCOMPARE(m->chosenDepartment(), QStringLiteral("Отдел кадров"));
        QCOMPARE(listed(m), QStringList{QStringLiteral("Новиков Николай")});

        // Left alone: the same hash stays, and the box never holds it.
        ed = openExisting(m, QStringLiteral("Новиков Николай"));
        QVERIFY(ed);
        // An existing user's editor shows a non-empty masked placeholder that is not the stored
        // hash.
        QVERIFY(!ed->Parole->text().isEmpty());
        QVERIFY(ed->Parole->text() != stored);
        QCOMPARE(ed->Parole->echoMode(), QLineEdit::Password);
        ed->Login->setText(QStringLiteral("novikov2"));
        ed->OKBtn->click();
        // Saving with the placeholder untouched writes back the same hash.
        QCOMPARE(column(id, "PAROLE"), stored);
        settle();

        // Typing into the masked box starts a new password.
        ed = openExisting(m, QStringLiteral("Новиков Николай"));
        typeText(ed->Parole, QStringLiteral("Новый"));
        // Typing replaces the placeholder completely: the box holds just the typed text, with none
        // of the mask left.
        QCOMPARE(ed->Parole->text(), QStringLiteral("Новый"));
        ed->OKBtn->click();
        QVERIFY(Password::verify(QStringLiteral("Новый"), column(id, "PAROLE")));
        settle();

        // "Пароль по умолчанию" empties and locks the box and stores the default.
        ed = openExisting(m, QStringLiteral("Новиков Николай"));
        // Checking the default box clears and disables the password box, and the saved hash then
        // verifies against the fixed default literal.
        ed->DefaultPassword->setChecked(true);
        QVERIFY(ed->Parole->text().isEmpty());
        QVERIFY(!ed->Parole->isEnabled());
        ed->OKBtn->click();
        QVERIFY(rec.shown.isEmpty());
        QVERIFY(Password::verify(QStringLiteral("tesmavin"), column(id, "PAROLE")));
        settle();

        // Unchecking it leaves an empty box that must be filled.
        ed = openExisting(m, QStringLiteral("Новиков Николай"));
        // Check then uncheck: the box is enabled again but empty, so saving fails with the
        // password message; rec has recorded no earlier message, hence a size of 1.
        ed->DefaultPassword->setChecked(true);
        ed->DefaultPassword->setChecked(false);
        QVERIFY(ed->Parole->isEnabled());
        ed->OKBtn->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].text, QStringLiteral("Введите пароль пользователя."));
    }

    // Only putting text into the masked box replaces the stored password:
    // opening its menu or a click leaves the mask (and the password) alone.
    void maskReplacedOnlyByInput() {
        const int dep = addDepartment(QStringLiteral("Отдел кадров"), root, 1);
        const int id = person(QStringLiteral("Маскин Марк"), QStringLiteral("mask"), dep,
                              addPost(QStringLiteral("Инспектор"), dep, 1));
        // The hash that person stored, compared again after the untouched save.
        const QString stored = column(id, "PAROLE");
        TUserManageForm *m = manager();
        TUserEditForm *ed = openExisting(m, QStringLiteral("Маскин Марк"));
        QVERIFY(ed);
        const QString mask = ed->Parole->text();
        QVERIFY(!mask.isEmpty());
        // The box's own menu, opened and dismissed.
        QTimer::singleShot(0, [] {
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), ed->Parole->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(ed->Parole, &menu);
        // A middle and a left click must not change the mask either; the text and the stored hash
        // both stay as they were.
        QTest::mouseClick(ed->Parole, Qt::MiddleButton);
        QTest::mouseClick(ed->Parole, Qt::LeftButton);
        QCOMPARE(ed->Parole->text(), mask);
        ed->OKBtn->click();
        QCOMPARE(column(id, "PAROLE"), stored);
        settle();

        // A paste replaces the mask with exactly what was pasted, at full length.
        ed = openExisting(m, QStringLiteral("Маскин Марк"));
        // left(20) cuts the phrase to its first 20 characters; the check below shows a paste
        // replaces the whole mask with exactly those 20 characters.
        const QString pasted = QStringLiteral("Двадцать знаков ровно").left(20);
        QGuiApplication::clipboard()->setText(pasted);
        // Focus first, so the paste reaches the box the same way a user's paste would.
        ed->Parole->setFocus();
        ed->Parole->paste();
        QCOMPARE(ed->Parole->text(), pasted);
        Msg::Recorder rec;
        ed->OKBtn->click();
        QVERIFY(rec.shown.isEmpty());
        QVERIFY(Password::verify(pasted, column(id, "PAROLE")));
    }

    // Replies from the pickers select what they name and empty their slots.
    void repliesSelect() {
        const int hr = addDepartment(QStringLiteral("Отдел кадров"), root, 1);
        const int acc = addDepartment(QStringLiteral("Бухгалтерия"), root, 1);
        addPost(QStringLiteral("Инспектор"), hr, 1);
        addPost(QStringLiteral("Кассир"), acc, 1);
        addPost(QStringLiteral("Бухгалтер"), acc, 2);
        TUserEditForm *ed = openNew(manager());
        QVERIFY(ed);
        // A new editor opened from an unfiltered manager has no department selected, and its list
        // includes the root department Организация.
        QCOMPARE(ed->DepartmentBox->currentIndex(), -1);
        QVERIFY(items(ed->DepartmentBox).contains(QStringLiteral("Организация")));
        // The editor's window number keys the reply slots: slot 1 gives a department, 2 a post and
        // 3 a status, as the checks below show.
        const int n = ed->windowNumber();

        w->setReply(n, 1, QStringLiteral("Бухгалтерия"));
        // showChild makes the editor take up the waiting reply.
        w->showChild(ed);
        QCOMPARE(ed->DepartmentBox->currentText(), QStringLiteral("Бухгалтерия"));
        QStringList posts = items(ed->PostBox);
        posts.sort();
        // Choosing a department reloads the post box with that department's posts only, with none
        // selected.
        QCOMPARE(posts, QStringList({QStringLiteral("Бухгалтер"), QStringLiteral("Кассир")}));
        QCOMPARE(ed->PostBox->currentIndex(), -1);

        // This post is added after the editor opened, so selecting it shows the post list is read
        // again when the reply arrives; the status added below works the same way.
        addPost(QStringLiteral("Главный бухгалтер"), acc, 1);
        w->setReply(n, 2, QStringLiteral("Главный бухгалтер"));
        w->showChild(ed);
        QCOMPARE(ed->PostBox->currentText(), QStringLiteral("Главный бухгалтер"));

        addStatus(QStringLiteral("Кадровик"));
        w->setReply(n, 3, QStringLiteral("Кадровик"));
        w->showChild(ed);
        QCOMPARE(ed->StatusBox->currentText(), QStringLiteral("Кадровик"));
        // Each reply slot is emptied once used, so showing the editor again would not reapply it.
        for (int slot : {1, 2, 3})
            QVERIFY(w->reply(n, slot).isEmpty());
    }

    // Department, post and search text narrow the list.
    void filtersNarrowTheList() {
        const int hr = addDepartment(QStringLiteral("Отдел кадров"), root, 1);
        const int acc = addDepartment(QStringLiteral("Бухгалтерия"), root, 1);
        person(QStringLiteral("Иванов Иван"), QStringLiteral("ivanov"), hr,
               addPost(QStringLiteral("Инспектор"), hr, 5));
        person(QStringLiteral("Сидорова Анна"), QStringLiteral("sidorova"), hr,
               addPost(QStringLiteral("Стажёр"), hr, 5));
        person(QStringLiteral("Иванова Мария"), QStringLiteral("ivanova"), acc,
               addPost(QStringLiteral("Бухгалтер"), acc, 5));
        person(QStringLiteral("Петров Пётр"), QStringLiteral("petrov"), acc,
               addPost(QStringLiteral("Стажёр"), acc, 5));
        const QStringList everyone = {QStringLiteral("Админов Админ"), QStringLiteral("Иванов Иван"),
                                      QStringLiteral("Иванова Мария"), QStringLiteral("Петров Пётр"),
                                      QStringLiteral("Сидорова Анна")};
        // Rights are loaded before the counter is reset, so their query is not part of the count
        // below.
        session().LoadRights();
        // Reset just before opening the manager, so only the statements issued while it opens are
        // counted.
        Db::resetStatementCount();
        TUserManageForm *m = manager();
        // The tree with the rights counter, then the users with the post names.
        QCOMPARE(Db::statementCount(), 2);
        QCOMPARE(listed(m), everyone);
        // The status bar puts two spaces before a bold count; five here, including the
        // administrator.
        QCOMPARE(m->StatusBar->text(), QStringLiteral("Количество пользователей в списке:  <b>5</b>"));
        // The post filter lists each post name once, in sorted order, after the entry for all
        // posts; Стажёр exists in two departments but appears only once.
        QCOMPARE(items(m->PostFilter),
                 QStringList({QStringLiteral("(все должности)"), QStringLiteral("Бухгалтер"),
                              QStringLiteral("Инспектор"), QStringLiteral("Стажёр")}));

        // Search text entered before switching department; the switch is expected to clear it.
        m->SearchBox->setText(QStringLiteral("ива"));
        Db::resetStatementCount();
        clickNode(m->DepartmentTree_, QStringLiteral("Бухгалтерия"));
        // Switching department costs exactly one statement.
        QCOMPARE(Db::statementCount(), 1);
        QCOMPARE(m->chosenDepartment(), QStringLiteral("Бухгалтерия"));
        QVERIFY(m->SearchBox->text().isEmpty());
        QCOMPARE(items(m->PostFilter), QStringList({QStringLiteral("(все должности)"),
                                                    QStringLiteral("Бухгалтер"), QStringLiteral("Стажёр")}));
        QCOMPARE(listed(m), QStringList({QStringLiteral("Иванова Мария"), QStringLiteral("Петров Пётр")}));
        choose(m->PostFilter, QStringLiteral("Стажёр"));
        QCOMPARE(listed(m), QStringList{QStringLiteral("Петров Пётр")});
        // After a post is chosen, focus moves to the search box.
        QCOMPARE(m->focusWidget(), m->SearchBox);

        // A post without a department: its holders in every department.
        clickNode(m->DepartmentTree_, DepartmentTree::allNodeText());
        QVERIFY(m->chosenDepartment().isEmpty());
        QVERIFY(m->chosenPost().isEmpty());
        QCOMPARE(listed(m), everyone);
        choose(m->PostFilter, QStringLiteral("Стажёр"));
        QCOMPARE(listed(m), QStringList({QStringLiteral("Петров Пётр"), QStringLiteral("Сидорова Анна")}));
        choose(m->PostFilter, QStringLiteral("(все должности)"));

        // The lowercase search matches the capitalised names Иванов Иван and Иванова Мария, so
        // matching ignores case by default; switching on case sensitivity empties the list, and
        // switching it off brings both back.
        typeText(m->SearchBox, QStringLiteral("иван"));
        QCOMPARE(listed(m), QStringList({QStringLiteral("Иванов Иван"), QStringLiteral("Иванова Мария")}));
        QCOMPARE(m->StatusBar->text(), QStringLiteral("Количество пользователей в списке:  <b>2</b>"));
        m->CaseSensitive->click();
        QVERIFY(listed(m).isEmpty());
        m->CaseSensitive->click();
        QCOMPARE(listed(m).size(), 2);
        // Entering the box starts afresh.
        QFocusEvent enter(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(m->SearchBox, &enter);
        QVERIFY(m->SearchBox->text().isEmpty());
        QCOMPARE(listed(m), everyone);
    }

    void deleteHidesUser_data() {
        // One row answers the confirmation with Yes, the other with No.
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteHidesUser() {
        QFETCH(bool, yes);
        const int hr = addDepartment(QStringLiteral("Отдел кадров"), root, 1);
        // The apostrophe in the name checks that a quote in the selected name does not disturb
        // selecting, confirming or hiding the user.
        const int id = person(QStringLiteral("O'Брайен Анна"), QStringLiteral("obrien"), hr,
                              addPost(QStringLiteral("Инспектор"), hr, 5));
        TUserManageForm *m = manager();
        m->UserList->setCurrentItem(
            m->UserList->findItems(QStringLiteral("O'Брайен Анна"), Qt::MatchExactly).first());
        Msg::Recorder rec;
        // Preset reply for the next question box, so the confirmation returns without waiting for
        // input.
        rec.answerNext(yes ? QMessageBox::Yes : QMessageBox::No);
        m->DelUserBtn->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].icon, QMessageBox::Question);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Подтверждение удаления"));
        QCOMPARE(rec.shown[0].text,
                 QStringLiteral("Внимание! Вы действительно хотите удалить пользователя?"));
        // Yes only hides the row by setting VISIBLE to 0; No leaves it visible and listed.
        QCOMPARE(column(id, "VISIBLE").toInt(), yes ? 0 : 1);
        QCOMPARE(listed(m).contains(QStringLiteral("O'Брайен Анна")), !yes);
        // Two users listed before the delete, the administrator and this one, so one after Yes and
        // two after No.
        QCOMPARE(m->StatusBar->text(),
                 QStringLiteral("Количество пользователей в списке:  <b>%1</b>").arg(yes ? 1 : 2));
    }

    // Two visible users of one name: each entry stands for its own user, for
    // "Редактировать" and for "Удалить".
    void namesakesToldApart() {
        const int hr = addDepartment(QStringLiteral("Отдел кадров"), root, 1);
        const int post = addPost(QStringLiteral("Инспектор"), hr, 5);
        const int first = person(QStringLiteral("Смирнов Олег"), QStringLiteral("smirnov1"), hr, post);
        const int second = person(QStringLiteral("Смирнов Олег"), QStringLiteral("smirnov2"), hr, post);
        TUserManageForm *m = manager();
        const QList<QListWidgetItem *> twins =
            m->UserList->findItems(QStringLiteral("Смирнов Олег"), Qt::MatchExactly);
        QCOMPARE(twins.size(), 2);
        QStringList logins;
        // Each namesake entry is opened in turn, its login read and the editor cancelled; getting
        // both logins shows each entry stands for a different user.
        for (QListWidgetItem *item : twins) {
            m->UserList->setCurrentItem(item);
            m->EditUserBtn->click();
            TUserEditForm *ed = editor();
            QVERIFY(ed);
            logins << ed->Login->text();
            ed->CancelBtn->click();
            settle();
        }
        QCOMPARE(QSet<QString>(logins.begin(), logins.end()),
                 (QSet<QString>{QStringLiteral("smirnov1"), QStringLiteral("smirnov2")}));

        // logins was filled in the same order as twins, so this index picks the entry whose editor
        // showed smirnov2.
        m->UserList->setCurrentItem(twins.at(logins.indexOf(QStringLiteral("smirnov2"))));
        Msg::Recorder rec;
        rec.answerNext(QMessageBox::Yes);
        m->DelUserBtn->click();
        QCOMPARE(column(second, "VISIBLE").toInt(), 0);
        QCOMPARE(column(first, "VISIBLE").toInt(), 1);
        // Only the hidden namesake leaves the list; the other entry remains.
        QCOMPARE(m->UserList->findItems(QStringLiteral("Смирнов Олег"), Qt::MatchExactly).size(), 1);
    }

    // Names are unique when users are created; editing may give a user the
    // name of another, also of one created through the editor.
    void createdNamesUniqueEditedMayRepeat() {
        const int hr = addDepartment(QStringLiteral("Отдел кадров"), root, 1);
        addPost(QStringLiteral("Инспектор"), hr, 5);
        // Builds a complete request; a userId of 0 asks for a new user, any other id edits that
        // user.
        auto request = [&](int id, const QString &name, const QString &login) {
            UserData::Request r;
            r.userId = id;
            r.name = name;
            r.login = login;
            r.parole = QStringLiteral("x");
            r.department = QStringLiteral("Отдел кадров");
            r.post = QStringLiteral("Инспектор");
            r.status = QStringLiteral("Администратор");
            return r;
        };
        const UserData::Result a =
            UserData::save(request(0, QStringLiteral("Орлов Иван"), QStringLiteral("orlov")));
        const UserData::Result b =
            UserData::save(request(0, QStringLiteral("Орлова Анна"), QStringLiteral("orlova")));
        QCOMPARE(a.outcome, UserData::Outcome::Saved);
        QCOMPARE(b.outcome, UserData::Outcome::Saved);
        // Editing may give Orlova's record Orlov's name even though Orlov is still visible.
        QCOMPARE(
            UserData::save(request(b.userId, QStringLiteral("Орлов Иван"), QStringLiteral("orlova"))).outcome,
            UserData::Outcome::Saved);
        QCOMPARE(column(b.userId, "NAME"), QStringLiteral("Орлов Иван"));
        // Creating a new user with a name already held by a visible user is refused with
        // NameTaken.
        QCOMPARE(UserData::save(request(0, QStringLiteral("Орлов Иван"), QStringLiteral("orlov3"))).outcome,
                 UserData::Outcome::NameTaken);
        // Hidden users free their name and login.
        Db::exec(QStringLiteral("update USERS set VISIBLE=0 where NAME=?"), {QStringLiteral("Орлов Иван")});
        // Once both users with that name are hidden, a new user may take it again, together with
        // the old login orlov.
        QCOMPARE(UserData::save(request(0, QStringLiteral("Орлов Иван"), QStringLiteral("orlov"))).outcome,
                 UserData::Outcome::Saved);
    }

    void rightsEnableButtons_data() {
        // Rows vary the edit and delete flags; the read flag stays 1 in all of them.
        QTest::addColumn<int>("write");
        QTest::addColumn<int>("del");
        QTest::newRow("read only") << 0 << 0;
        QTest::newRow("change") << 1 << 0;
        QTest::newRow("delete") << 0 << 1;
    }
    void rightsEnableButtons() {
        QFETCH(int, write);
        QFETCH(int, del);
        const int st = addStatus(QStringLiteral("Оператор"));
        // A new status and a user with it, logged in before the rights exist.
        loginAs(
            addUser(QStringLiteral("Оператор Олег"), QStringLiteral("op"), QStringLiteral("x"), root, st));
        // Granted after login: the window reloads the rights itself.
        grant(st, QStringLiteral("UserManager"), 1, write, del);
        TUserManageForm *m = manager();
        // The new-user button stays enabled in every row; only edit and delete follow the granted
        // flags.
        QCOMPARE(m->NewUserBtn->isEnabled(), true);
        QCOMPARE(m->EditUserBtn->isEnabled(), write == 1);
        QCOMPARE(m->DelUserBtn->isEnabled(), del == 1);
        QListWidgetItem *item =
            m->UserList->findItems(QStringLiteral("Оператор Олег"), Qt::MatchExactly).first();
        m->UserList->setCurrentItem(item);
        // A double-click on an entry opens an editor only when the edit flag is granted.
        emit m->UserList->itemDoubleClicked(item);
        QCOMPARE(editor() != nullptr, write == 1);
    }
};

// Supplies main() for this test class through the project's test macro.
ORVELIN_TEST_MAIN(TstUsers)
#include "tst_users.moc"
