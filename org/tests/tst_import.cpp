/*
 * Qt Test suite for turning a pasted list of names into new users of one department. It covers the
 * login each of six formats builds from a name, cleanup of the pasted text, and how the import
 * window takes its choices from the user manager and from replies. It also covers refusals and
 * reports for missing choices, full posts, taken names or logins and over-long lines, resuming
 * after a failed write, and how many statements large lists cost. Each test gets a fresh Env from
 * init: one department with two posts, a status, an admin in the root department and one existing
 * inspector. The admin is logged in and the main window is opened; cleanup drops both again.
 */
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/Password.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/TGenMDIForm.h"
#include "org/LoginFormat.h"
#include "org/OrgData.h"
#include "org/TUserImportForm.h"
#include "org/TUserManageForm.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>

using namespace TestSupport;

class TstImport : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Main window that owns the manager and import windows; it is built after loginAs so it opens
    // as the admin.
    std::unique_ptr<TGenMDIForm> w;
    // Ids that init fills for each test; admin doubles as the creator id that marks imported rows.
    int hr = 0, inspector = 0, clerk = 0, status = 0, admin = 0;

    // One USERS row as read back; parole holds the stored password value, which
    // importsNormalisedLines checks against the default password.
    struct Imported {
        QString name, login, parole;
        int department, post, status;
    };
    // Rows the import created (the fixture's users have creator 0).
    QList<Imported> imported() const {
        QList<Imported> out;
        // Ordering by ID keeps rows in the order they were written, so tests can compare them with
        // the order of the pasted lines.
        for (const Row r : Db::select(QStringLiteral("select NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, "
                                                     "STATUS_ID from USERS where CREATOR_ID=? order by ID"),
                                      {admin}))
            out << Imported{r.str("NAME"),      r.str("LOGIN"),
                            r.str("PAROLE"),    r.toInt("DEPARTMENT_ID"),
                            r.toInt("POST_ID"), r.toInt("STATUS_ID")};
        return out;
    }
    // Only the names, for comparing a whole import with a QStringList in one QCOMPARE.
    QStringList importedNames() const {
        QStringList out;
        for (const Imported &i : imported())
            out << i.name;
        return out;
    }
    // Picks an entry by its visible text; a missing text fails the test with that text as the
    // message.
    static void pick(QComboBox *box, const QString &text) {
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
    }
    // The manager shows "Отдел кадров"; the import starts from there.
    TUserImportForm *openImport(const QString &post = {}, const QString &statusTitle = {}) {
        // The manager is opened first because the import window is opened from it and takes its
        // department and post from the manager's current choice.
        TUserManageForm *m = TUserManageForm::open(w.get());
        m->showDepartment(QStringLiteral("Отдел кадров"));
        TUserImportForm *f = TUserImportForm::open(w.get(), m);
        // Empty arguments leave the post and status the window chose by itself.
        if (!post.isEmpty())
            pick(f->PostBox, post);
        if (!statusTitle.isEmpty())
            pick(f->StatusBox, statusTitle);
        return f;
    }
    // Adds a user to hr with the fixture status, then moves it onto the given post; post 0 matches
    // neither of the posts made in init.
    int person(const QString &name, const QString &login, int post) {
        const int id = addUser(name, login, QStringLiteral("x"), hr, status);
        Db::exec(QStringLiteral("update USERS set POST_ID=? where ID=?"), {post, id});
        return id;
    }
    // Builds the whole warning text from entries that each end with an empty string, so joining
    // puts a blank line between entries. For example, nameTaken("A") + loginTaken("B") joins to ">
    // A", the name message, an empty line, "> B", the login message, then a final newline.
    static QString report(const QStringList &entries) {
        return QStringLiteral("Невозможно импортировать следующих пользователей:\n\n") +
               entries.join(QLatin1Char('\n'));
    }
    static QStringList nameTaken(const QString &line) {
        return {"> " + line, "Пользователь с данным именем уже существует!", ""};
    }
    static QStringList loginTaken(const QString &line) {
        return {"> " + line, "Пользователь с данным логином уже существует!", ""};
    }
    // Unlike the other two entries, this one carries a second line that advises another post or a
    // larger staffing table.
    static QStringList postFull(const QString &line) {
        return {"> " + line, "Отсутствует свободная должность в данном подразделении!",
                "Выберите другую должность или расширьте штатное расписание.", ""};
    }

private slots:
    // Order matters: the department before its posts, the status before its grant, the admin
    // before loginAs, and the main window last. As the note on the inspector line and
    // fullPostReportsTheRest show, the last argument of addPost is the number of places: three
    // inspectors and ten clerks.
    void init() {
        env = std::make_unique<Env>();
        hr = addDepartment(QStringLiteral("Отдел кадров"), rootDepartment(), 1);
        inspector = addPost(QStringLiteral("Инспектор"), hr, 3);
        clerk = addPost(QStringLiteral("Делопроизводитель"), hr, 10);
        status = addStatus(QStringLiteral("Сотрудник"));
        grant(status, QStringLiteral("UserManager"), 1, 1, 1);
        admin = addUser(QStringLiteral("Админов Админ"), QStringLiteral("adm"), QStringLiteral("x"),
                        rootDepartment(), status);
        person(QStringLiteral("Кадров Карл Карлович"), QStringLiteral("kadrov"), inspector); // 2 of 3 free
        loginAs(admin);
        w = mainWindow();
    }
    // The window is dropped before the environment it was built in.
    void cleanup() {
        w.reset();
        env.reset();
    }

    // The first six rows run one three-word name through every format; format f expects expected[f
    // - 1]. Formats 1 to 3 give Latin initials, surname, and surname with initials, and formats 4
    // to 6 give the same in Cyrillic.
    void loginFormats_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("login");
        const QString ips = QStringLiteral("Иванов Пётр Сергеевич");
        const QStringList expected{"IPS", "Ivanov", "Ivanov_PS", "ИПС", "Иванов", "Иванов_ПС"};
        for (int f = 1; f <= 6; ++f)
            QTest::addRow("ИПС %d", f) << ips << f << expected[f - 1];
        // A Latin initial is only the first letter of the letter's text (Щ is S, not Shch).
        const QString four = QStringLiteral("Щукин Жан Юрьевич Оглы");
        // Format 1 uses an initial from every word, so four words give four letters.
        QTest::newRow("four words 1") << four << 1 << "SZYO";
        // Format 3 keeps the surname whole but takes initials only from the next two words; the
        // fourth word is dropped.
        QTest::newRow("four words 3") << four << 3 << "Shchukin_ZY";
        QTest::newRow("four words 4") << four << 4 << "ЩЖЮО";
        QTest::newRow("four words 6") << four << 6 << "Щукин_ЖЮ";
        // A capital Ё at the start of the surname becomes "Yo".
        QTest::newRow("capital yo") << "Ёлкин Ян" << 3 << "Yolkin_Y";
        QTest::newRow("hard sign dropped") << "Съедин Илья" << 2 << "Sedin";
        // With no second word there are no initials, so no underscore is added.
        QTest::newRow("one word") << "Ёлкин" << 3 << "Yolkin";
        QTest::newRow("one word as typed") << "Ёлкин" << 6 << "Ёлкин";
        // Latin input passes through without being transliterated.
        QTest::newRow("latin kept") << "Smith John" << 3 << "Smith_J";
    }
    void loginFormats() {
        QFETCH(QString, name);
        QFETCH(int, format);
        QFETCH(QString, login);
        QCOMPARE(LoginFormat::makeLogin(name, format), login);
    }

    // Runs of tabs and spaces shrink to one space, each line is trimmed, CR is dropped, and empty
    // or blank-only lines vanish.
    void namesNormalised() {
        QCOMPARE(
            LoginFormat::normaliseNames(QStringLiteral("\t Иванов  \t Пётр\r\n\n  \t \nПетров Иван   \n")),
            (QStringList{"Иванов Пётр", "Петров Иван"}));
    }

    void opensFromManagersChoice() {
        TUserManageForm *m = TUserManageForm::open(w.get());
        m->showDepartment(QStringLiteral("Отдел кадров"));
        // The manager's post filter is what the import window must take over as its post.
        pick(m->PostFilter, QStringLiteral("Инспектор"));
        TUserImportForm *f = TUserImportForm::open(w.get(), m);
        QCOMPARE(f->windowName(), QStringLiteral("UserImportForm1"));
        QCOMPARE(f->windowTitle(), QStringLiteral("Управление пользователями: Импорт списка пользователей"));
        QCOMPARE(f->CaptionBar->text(), QStringLiteral("Импорт списка пользователей"));
        QCOMPARE(f->DepartmentBox->currentText(), QStringLiteral("Отдел кадров"));
        // The post box likewise holds just the two posts of hr.
        QCOMPARE(f->DepartmentBox->count(), 2); // the organisation and its department
        QCOMPARE(f->PostBox->currentText(), QStringLiteral("Инспектор"));
        QCOMPARE(f->PostBox->count(), 2);
        // No status comes from the manager, so the status box is empty and its clear button is
        // hidden; each clear button shows only while its box has a choice.
        QCOMPARE(f->StatusBox->currentIndex(), -1);
        QVERIFY(!f->ClearDepartmentBtn->isHidden());
        QVERIFY(!f->ClearPostBtn->isHidden());
        QVERIFY(f->ClearStatusBtn->isHidden());
        // The login format index is the format number minus one, so index 2 is format 3,
        // "Ivanov_PS".
        QCOMPARE(f->LoginFormatBox->currentIndex(), 2);
        QCOMPARE(f->LoginFormatBox->currentText(), QStringLiteral("Ivanov_PS"));
    }

    // Clearing the department clears the posts; the reply slots of the three
    // choosing windows fill them again, posts re-read.
    void clearAndReplies() {
        TUserImportForm *f = openImport(QStringLiteral("Инспектор"));
        f->ClearDepartmentBtn->click();
        QCOMPARE(f->DepartmentBox->currentIndex(), -1);
        QCOMPARE(f->PostBox->count(), 0);
        QVERIFY(f->ClearDepartmentBtn->isHidden());
        QVERIFY(f->ClearPostBtn->isHidden());
        // The post is added after the window loaded its posts, so seeing it chosen below proves
        // the posts are read again when the department reply comes in.
        addPost(QStringLiteral("Архивариус"), hr, 1);
        // Reply 1 carries a department, reply 2 a post and reply 3 a status; activated applies all
        // three.
        w->setReply(f->windowNumber(), 1, QStringLiteral("Отдел кадров"));
        w->setReply(f->windowNumber(), 2, QStringLiteral("Архивариус"));
        w->setReply(f->windowNumber(), 3, QStringLiteral("Сотрудник"));
        f->activated();
        QCOMPARE(f->DepartmentBox->currentText(), QStringLiteral("Отдел кадров"));
        QCOMPARE(f->PostBox->currentText(), QStringLiteral("Архивариус"));
        QCOMPARE(f->StatusBox->currentText(), QStringLiteral("Сотрудник"));
        QVERIFY(!f->ClearStatusBtn->isHidden());
        // Once applied, the post reply is consumed, so it cannot be applied a second time.
        QVERIFY(w->reply(f->windowNumber(), 2).isEmpty());
    }

    void missingChoiceRefused_data() {
        QTest::addColumn<QString>("clear");
        QTest::addColumn<QString>("message");
        QTest::newRow("department") << "ClearDepartmentBtn"
                                    << "Укажите подразделение.";
        QTest::newRow("post") << "ClearPostBtn"
                              << "Укажите должность пользователя.";
        QTest::newRow("status") << "ClearStatusBtn"
                                << "Укажите статус пользователя.";
    }
    // Each row clears one of the three choices; the Recorder catches the message box instead of
    // showing it.
    void missingChoiceRefused() {
        QFETCH(QString, clear);
        QFETCH(QString, message);
        TUserImportForm *f = openImport(QStringLiteral("Инспектор"), QStringLiteral("Сотрудник"));
        f->NameList->setPlainText(QStringLiteral("Новиков Николай"));
        child<QToolButton>(f, clear)->click();
        Msg::Recorder rec;
        f->ExecuteBtn->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].icon, QMessageBox::Warning);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(rec.shown[0].text, message);
        QVERIFY(imported().isEmpty());
        // A refusal writes nothing and leaves the pasted list as it was.
        QCOMPARE(f->NameList->toPlainText(), QStringLiteral("Новиков Николай"));
    }

    // Tabs and extra blanks go, a single word is passed over without a word,
    // the window closes and the manager shows the department.
    void importsNormalisedLines() {
        TUserImportForm *f = openImport(QStringLiteral("Инспектор"), QStringLiteral("Сотрудник"));
        f->NameList->setPlainText(
            QStringLiteral("  Новиков\tНиколай   Петрович \n\n\tОдинокий\n Белов  Борис  "));
        Msg::Recorder rec;
        f->ExecuteBtn->click();
        // The skipped one-word line produces no message, and the import as a whole produces none
        // either.
        QCOMPARE(rec.shown.size(), 0);
        const QList<Imported> rows = imported();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].name, QStringLiteral("Новиков Николай Петрович"));
        QCOMPARE(rows[0].login, QStringLiteral("Novikov_NP"));
        QCOMPARE(rows[1].name, QStringLiteral("Белов Борис"));
        QCOMPARE(rows[1].login, QStringLiteral("Belov_B"));
        for (const Imported &r : rows) {
            QCOMPARE(r.department, hr);
            QCOMPARE(r.post, inspector);
            QCOMPARE(r.status, status);
            // The stored password differs from the default text yet verifies against it, so it is
            // stored in a derived form.
            QVERIFY(r.parole != defaultUserPassword());
            QVERIFY(Password::verify(defaultUserPassword(), r.parole));
        }
        // The closed window is removed through deferred deletion, so those events must be
        // processed before the lookup can miss it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w->findChildWindow(QStringLiteral("UserImportForm1")));
        auto *m = qobject_cast<TUserManageForm *>(w->findChildWindow(QStringLiteral("UserManagerForm")));
        QVERIFY(m);
        QCOMPARE(m->chosenDepartment(), QStringLiteral("Отдел кадров"));
        QCOMPARE(m->UserList->findItems(QStringLiteral("Белов Борис"), Qt::MatchExactly).size(), 1);
    }

    // Post holders are counted anew for each line: two free places take two.
    void fullPostReportsTheRest() {
        // The inspector post has three places and init already fills one with Кадров, so two lines
        // fit and the third is reported.
        TUserImportForm *f = openImport(QStringLiteral("Инспектор"), QStringLiteral("Сотрудник"));
        f->NameList->setPlainText(
            QStringLiteral("Первов Павел Петрович\nВторов Виктор Васильевич\nТретьяков Трофим Тихонович"));
        Msg::Recorder rec;
        f->ExecuteBtn->click();
        QCOMPARE(importedNames(), (QStringList{"Первов Павел Петрович", "Второв Виктор Васильевич"}));
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].icon, QMessageBox::Warning);
        // A partial import is reported under the title "Сообщение", while refusals use "Ошибка".
        QCOMPARE(rec.shown[0].title, QStringLiteral("Сообщение"));
        QCOMPARE(rec.shown[0].text, report(postFull("Третьяков Трофим Тихонович")));
        QVERIFY(w->findChildWindow(QStringLiteral("UserImportForm1")));
        // The window stays open, and its list is emptied, including the line that was reported.
        QVERIFY(f->NameList->toPlainText().isEmpty());
    }

    // Names and logins taken by existing users or by lines earlier in the
    // list; one read for all users, no statement per line.
    void duplicatesReported() {
        // This login is exactly what format 3 makes of "Зайцев Зиновий Захарович", so that line
        // clashes on its login even though its name is new.
        person(QStringLiteral("Зайцев Захар Зиновьевич"), QStringLiteral("Zaytsev_ZZ"), 0);
        // Twenty more users make a per-user or per-line query show up in the statement bound
        // below.
        for (int i = 0; i < 20; ++i)
            person(QStringLiteral("Сотрудник %1 Отдела").arg(i), QStringLiteral("s%1").arg(i), 0);
        TUserImportForm *f = openImport(QStringLiteral("Делопроизводитель"), QStringLiteral("Сотрудник"));
        // The first line repeats a fixture name, and the fourth repeats the third line's login
        // Petrov_PP. The fifth repeats the third line's name, so only the third line is written.
        f->NameList->setPlainText(QStringLiteral("Кадров Карл Карлович\n"
                                                 "Зайцев Зиновий Захарович\n"
                                                 "Петров Павел Павлович\n"
                                                 "Петров Пётр Петрович\n"
                                                 "Петров Павел Павлович"));
        Msg::Recorder rec;
        Db::resetStatementCount();
        f->ExecuteBtn->click();
        // The bound holds whatever the number of users and lines.
        QVERIFY2(Db::statementCount() <= 6, qPrintable(QString::number(Db::statementCount())));
        QCOMPARE(importedNames(), QStringList{"Петров Павел Павлович"});
        QCOMPARE(rec.shown.size(), 1);
        // Entries appear in the order of the pasted lines, whatever the cause of each.
        QCOMPARE(rec.shown[0].text,
                 report(nameTaken("Кадров Карл Карлович") + loginTaken("Зайцев Зиновий Захарович") +
                        loginTaken("Петров Пётр Петрович") + nameTaken("Петров Павел Павлович")));
    }

    // A line fails to be written: the lines before it stay imported and leave
    // the list, so pressing "Выполнить" again imports the rest without
    // reporting the first ones as duplicates.
    void retryAfterFailingLine() {
        TUserImportForm *f = openImport(QStringLiteral("Делопроизводитель"), QStringLiteral("Сотрудник"));
        f->NameList->setPlainText(QStringLiteral("Первов Пётр Петрович\nВторов Василий Васильевич\n"
                                                 "Третьяков Тимофей Тимофеевич"));
        // The batch fails, then, line by line, the second line.
        int writes = 0;
        std::function<void()> failing;
        // Write 1 is the batch and throws. Then come the single lines: write 2, the first line,
        // succeeds, and write 3, the second line, throws out of ExecuteBtnClick. The hook
        // registers itself again on each call.
        failing = [&] {
            ++writes;
            OrgData::setBeforeWrite(failing);
            if (writes == 1 || writes == 3)
                throw DbError(QStringLiteral("Сбой записи"));
        };
        OrgData::setBeforeWrite(failing);
        Msg::Recorder rec;
        bool failed = false;
        try {
            // The slot is called directly so the DbError arrives in this try block.
            f->ExecuteBtnClick();
        } catch (const DbError &) {
            failed = true;
        }
        // The hook is removed before any check, so the second press below writes normally.
        OrgData::setBeforeWrite(nullptr);
        QVERIFY(failed);
        QCOMPARE(importedNames(), QStringList{"Первов Пётр Петрович"});
        QCOMPARE(f->NameList->toPlainText(),
                 QStringLiteral("Второв Василий Васильевич\nТретьяков Тимофей Тимофеевич"));

        // The first line has already left the list, so this press sees only the remaining two
        // lines and reports nothing.
        f->ExecuteBtn->click();
        QVERIFY(rec.shown.isEmpty());
        QCOMPARE(importedNames(), (QStringList{"Первов Пётр Петрович", "Второв Василий Васильевич",
                                               "Третьяков Тимофей Тимофеевич"}));
    }

    // A long line keeps its first 70 characters as the name and 20 of the
    // login; two lines that agree in those 70 are namesakes.
    void longLinesCut() {
        const QString head =
            QStringLiteral("Константинопольский Александр Вениаминович Младший Старший Средний");
        // With 66 characters in head, the first 70 of both lines are head followed by " Ива", so
        // the two cut names are equal and the second line is reported under its full text.
        QCOMPARE(head.size(), 66);
        const QString first = head + QStringLiteral(" Иван Первый");
        const QString second = head + QStringLiteral(" Иван Второй");
        TUserImportForm *f = openImport(QStringLiteral("Делопроизводитель"), QStringLiteral("Сотрудник"));
        f->NameList->setPlainText(first + QLatin1Char('\n') + second);
        Msg::Recorder rec;
        f->ExecuteBtn->click();
        const QList<Imported> rows = imported();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].name, first.left(70));
        // The surname alone is 18 letters, so format 3 would give 21 characters with "_AV";
        // cutting to 20 leaves "_A".
        QCOMPARE(rows[0].login, QStringLiteral("Konstantinopolskiy_A")); // of Konstantinopolskiy_AV
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].text, report(nameTaken(second)));
    }

    void pasteNormalisesAndListIsLimited() {
        TUserImportForm *f = openImport();
        // Pasting cleans the clipboard text the same way normaliseNames does.
        QGuiApplication::clipboard()->setText(QStringLiteral("Иванов\t\tИван \n\n  Петров  Пётр"));
        f->PasteBtn->click();
        QCOMPARE(f->NameList->toPlainText(), QStringLiteral("Иванов Иван\nПетров Пётр"));
        // The window cuts text set into the list to kMaxListLength, whatever its source.
        f->NameList->setPlainText(QString(60000, QLatin1Char('x')));
        QCOMPARE(f->NameList->toPlainText().size(), TUserImportForm::kMaxListLength);
    }

    // A list of a few hundred names fits and comes in whole, in a few
    // statements per batch of lines: not one per name, and not growing with
    // the users already there.
    void longListImportedWhole() {
        // A post with 400 places lets all 300 lines fit without a full-post report.
        addPost(QStringLiteral("Стажер"), hr, 400);
        QStringList names;
        for (int i = 0; i < 300; ++i)
            names << QStringLiteral("Стажеров%1 Семен Ильич").arg(i);
        TUserImportForm *f = openImport(QStringLiteral("Стажер"), QStringLiteral("Сотрудник"));
        f->NameList->setPlainText(names.join(QLatin1Char('\n')));
        Msg::Recorder rec;
        Db::resetStatementCount();
        f->ExecuteBtn->click();
        QCOMPARE(rec.shown.size(), 0);
        QCOMPARE(importedNames(), names);
        // Rounds up, so a final partial batch counts as one; for example, 300 lines in batches of
        // 128 give 427 / 128 = 3 batches.
        const int batches = (300 + TUserImportForm::kBatch - 1) / TUserImportForm::kBatch;
        // The IDs once, four per batch, and the management window's refill.
        QVERIFY2(Db::statementCount() <= 1 + 4 * batches + 3,
                 qPrintable(QString::number(Db::statementCount())));
    }
};

// The moc output is included after this line because the Q_OBJECT class is declared in this .cpp.
ORVELIN_TEST_MAIN(TstImport)
#include "tst_import.moc"
