// The summary tables of new and active elements: which missions and documents
// each mode lists and how, the read marks written when an element is opened,
// the latest process of a document with several, the reload that follows the
// editors' actions, the empty table, and the statements a table costs.
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/HtmlGrid.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "documents/DocumentsModule.h"
#include "documents/TTotalTableForm.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>

using namespace TestSupport;

// Each test gets a fresh database environment, three users and the fixture missions and documents
// written directly with SQL. It then logs in as the first user and gets a main window whose
// open-mission and open-document hooks are replaced by recorders. The expectations below follow
// from the fixture, so changing a fixture row means checking the expected lists in modes_data and
// cells_data.
class TstTotalTable : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Main window that the summary tables open in; cleanup resets it before env, so it is
    // destroyed while the environment it was built over still exists.
    std::unique_ptr<TGenMDIForm> w;
    // User ids from init: me is the logged-in user, other creates most elements, and third is the
    // worker of the group missions, so me appears there only as a work-group member.
    int me = 0;
    int other = 0;
    int third = 0;
    // Filled by mission() and document() and cleared at the start of init; a later insert under
    // the same title overwrites the earlier id, and cells compares the hidden id column against
    // this map.
    QMap<QString, int> ids; // elements by title or document name
    // Pairs of mission id and document id passed to the window's open-mission hook, so tests can
    // see what opening a row requested without any editor being shown.
    QList<QPair<int, int>> openedMissions;
    // Pairs of document id and the open-mission flag passed to the open-document hook.
    QList<QPair<int, bool>> openedDocuments;

    // Inserts a mission and returns the ID produced by the insert's returning clause; the document
    // defaults to a typed null, so the mission belongs to no document.
    int mission(const QString &title, int creator, int worker, int status, int unreadC, int unreadW,
                const QVariant &document = Db::nullInt()) {
        const int id = Db::insertReturningId(
            QStringLiteral("insert into MISSION (TITLE, CREATOR_ID, WORKER_ID, STATUS, UNREAD_C, UNREAD_W, "
                           "DOCUMENT_ID) values (?, ?, ?, ?, ?, ?, ?) returning ID"),
            {title, creator, worker, status, unreadC, unreadW, document});
        ids[title] = id;
        return id;
    }
    // Adds a work-group row; passing actual 0 makes a former member, as with the mission "Бывший
    // участник", which appears in neither expected list.
    static void member(int missionId, int userId, int unread, int actual = 1) {
        Db::exec(QStringLiteral("insert into MISSION_WORKGROUP (MISSION_ID, USER_ID, ACTUAL, UNREAD) "
                                "values (?, ?, ?, ?)"),
                 {missionId, userId, actual, unread});
    }
    // The returned argument goes to RETURN_TO_IMPROVE and keptUntil goes to ACTUAL_BEFORE; both
    // default to typed nulls.
    int document(const QString &name, int creator, int status, const QVariant &returned = Db::nullInt(),
                 const QVariant &keptUntil = Db::nullTimestamp()) {
        const int id = Db::insertReturningId(
            QStringLiteral(
                "insert into DOCUMENT (NAME, CREATOR_ID, STATUS, RETURN_TO_IMPROVE, ACTUAL_BEFORE) "
                "values (?, ?, ?, ?, ?) returning ID"),
            {name, creator, status, returned, keptUntil});
        ids[name] = id;
        return id;
    }
    // A running stage row of the given table with one participant row.
    static void waiting(const char *stage, const char *participants, const char *link, int doc, int user,
                        const QVariant &vote) {
        // Table names are spliced in with arg because SQL placeholders cannot bind identifiers;
        // the stage row gets STATUS 1, and its new ID links the participant row.
        const int stageId = Db::insertReturningId(
            QStringLiteral("insert into %1 (DOCUMENT_ID, STATUS) values (?, 1) returning ID")
                .arg(QLatin1String(stage)),
            {doc});
        // The second argument is the participant table's column that points at the stage, for
        // example AGREE_ID; the vote may be a typed null, as for signing and familiarisation.
        Db::exec(QStringLiteral("insert into %1 (%2, USER_ID, VOTE, ACTUAL) values (?, ?, ?, 1)")
                     .arg(QLatin1String(participants), QLatin1String(link)),
                 {stageId, user, vote});
    }
    // The ID is given explicitly so a test can store a process with a higher ID before one with a
    // lower ID, which separates insertion order from ID order.
    static void process(int id, int doc, const QString &title) {
        Db::exec(QStringLiteral("insert into PROCESS_LIST (ID, TITLE, DOCUMENT_ID) values (?, ?, ?)"),
                 {id, title, doc});
    }
    // Start and finish times are either the current time or a typed null, so an element is
    // running, finished, or not yet started depending on the two flags.
    static void element(int process, int place, const QString &title, bool started, bool finished) {
        Db::exec(QStringLiteral("insert into PROCESS_ELEMENT (PROCESS_ID, PLACE_ITEM, TITLE, START_DATETIME, "
                                "FINISH_DATETIME) values (?, ?, ?, ?, ?)"),
                 {process, place, title,
                  started ? QVariant(QDateTime::currentDateTime()) : Db::nullTimestamp(),
                  finished ? QVariant(QDateTime::currentDateTime()) : Db::nullTimestamp()});
    }
    // Writes one read mark for a document, user and state; the fixture uses it to say whether a
    // document was already read at a given stage.
    static void readMark(int doc, int user, int state, int unread) {
        Db::exec(
            QStringLiteral("insert into DOCUMENT_UNREAD (DOCUMENT_ID, USER_ID, STATE, UNREAD) values (?, ?, "
                           "?, ?)"),
            {doc, user, state, unread});
    }

    // Opens a summary the way a user does, by clicking its side button, then looks the window up
    // by object name; qobject_cast yields null if nothing was found, which modes checks.
    TTotalTableForm *openTable(bool newElements) {
        w->sideButton(newElements ? QStringLiteral("AllNewElementsBtn") : QStringLiteral("AllMyElementsBtn"))
            ->click();
        return qobject_cast<TTotalTableForm *>(w->findChildWindow(
            newElements ? QStringLiteral("NewTotalTableForm") : QStringLiteral("TotalTableForm")));
    }
    // A missing item reads as an empty string, so an empty expected value covers both an empty
    // cell and an absent item.
    static QString cell(const TTotalTableForm *f, int row, int column) {
        const QTableWidgetItem *it = f->Grid->item(row, column);
        return it ? it->text() : QString();
    }
    // Each row by its mission title or its document name.
    static QStringList keys(const TTotalTableForm *f) {
        QStringList out;
        for (int r = 0; r < f->elementCount(); ++r)
            out << (cell(f, r, TTotalTableForm::KindColumn) == QLatin1String("1")
                        ? cell(f, r, TTotalTableForm::ElementColumn)
                        : cell(f, r, TTotalTableForm::DocumentColumn));
        return out;
    }
    // Returns -1 when the key is not listed; with duplicate keys it gives the first row.
    static int rowOf(const TTotalTableForm *f, const QString &key) { return int(keys(f).indexOf(key)); }
    // When the key is missing, the failure is recorded and this helper returns before anything is
    // clicked.
    static void openRow(TTotalTableForm *f, const QString &key) {
        const int r = rowOf(f, key);
        QVERIFY2(r >= 0, qPrintable(key));
        // The open button acts on the selected row, so the row must be selected before the click.
        f->Grid->selectRow(r);
        f->OpenBtn->click();
    }
    // An invalid QVariant converts to 0, so this helper cannot tell a missing row from a zero;
    // missionMarks calls Db::scalar directly where that difference matters.
    static int scalar(const QString &sql, const QVariantList &params) {
        return Db::scalar(sql, params).toInt();
    }

private slots:
    // Qt Test runs this before every test function, so each test and each data row starts from the
    // same fixture and a newly created window.
    void init() {
        env = std::make_unique<Env>();
        const int root = rootDepartment();
        const int status = addStatus(QStringLiteral("Сотрудник"));
        me = addUser(QStringLiteral("Иванов Иван Иванович"), QStringLiteral("me"), QStringLiteral("x"), root,
                     status);
        other = addUser(QStringLiteral("Петров Пётр Петрович"), QStringLiteral("other"), QStringLiteral("x"),
                        root, status);
        third = addUser(QStringLiteral("Сидоров Сидор"), QStringLiteral("third"), QStringLiteral("x"), root,
                        status);
        ids.clear();

        // Missions, oldest first.
        mission(QStringLiteral("Новое мне"), other, me, 1, 0, 1);
        // Arguments after the title are creator, worker, STATUS, UNREAD_C and UNREAD_W; "Принятое
        // мной" is in the active list but not in the new list, while "Новое мне", with an unread
        // worker mark, is in both.
        mission(QStringLiteral("Принятое мной"), other, me, 2, 0, 0);
        mission(QStringLiteral("Отклонённое мной"), other, me, 3, 0, 1); // declined: not mine to do
        mission(QStringLiteral("Моё отклонённое"), me, other, 3, 1, 0);  // gave it: listed until archived
        mission(QStringLiteral("Моё архивное"), me, other, 7, 1, 0);
        // Here third is the worker and me is only a group member with an unread mark; the mission
        // is still listed in both modes.
        member(mission(QStringLiteral("Группа принятое"), other, third, 2, 0, 0), me, 1);
        member(mission(QStringLiteral("Группа новое"), other, third, 1, 0, 0), me, 1); // only while accepted
        // A member row with ACTUAL 0, which keeps this mission out of both lists.
        member(mission(QStringLiteral("Бывший участник"), other, third, 2, 0, 0), me, 1, 0);
        // me is both creator and worker; missionMarks checks that the mission is listed once and
        // that opening it clears both marks.
        mission(QStringLiteral("Сам себе"), me, me, 2, 0, 1);

        // Documents, oldest first.
        const int agree = document(QStringLiteral("На согласовании у меня"), other, 2);
        // me has an open agreement vote of 0 on this document, which puts it last in both lists
        // because it is the oldest listed document.
        waiting("AGREE", "DOCUMENT_AGREE_ROUTE", "AGREE_ID", agree, me, 0);
        // Two processes, the later one stored first: the table names the later.
        process(9001, agree, QStringLiteral("Новый процесс"));
        // Process 9000 is stored after 9001 but has the lower ID; cells expects "Новый процесс",
        // so the table names the process with the higher ID.
        process(9000, agree, QStringLiteral("Старый процесс"));
        // This running element belongs to the process that is not shown, so it must not appear in
        // the element cell.
        element(9000, 1, QStringLiteral("Этап старого процесса"), true, false);
        // Process 9001 gets its elements in place order 3, 1, 2: place 1 is finished and places 2
        // and 3 are running. cells expects "Согласование у директора", the running element with
        // the lowest place, not the first one stored.
        element(9001, 3, QStringLiteral("Позднее"), true, false);
        element(9001, 1, QStringLiteral("Рассмотрение"), true, true);
        element(9001, 2, QStringLiteral("Согласование у директора"), true, false);
        // A mission tied to a document and addressed to me with an unread mark; neither expected
        // list contains it by its title.
        mission(QStringLiteral("Поручение документа"), other, me, 1, 0, 1, agree);

        const int voted = document(QStringLiteral("Согласовал"), other, 2);
        // The same kind of agreement row, but with a vote of 1; "Согласовал" is absent from both
        // lists.
        waiting("AGREE", "DOCUMENT_AGREE_ROUTE", "AGREE_ID", voted, me, 1);
        // An own document under consideration by other; cells expects its process name but an
        // empty element cell, because its only element has not started.
        const int mine = document(QStringLiteral("Мой на рассмотрении"), me, 1);
        waiting("CONSIDER", "DOCUMENT_CONSIDER_ROUTE", "CONSIDER_ID", mine, other, 0);
        process(9002, mine, QStringLiteral("Процесс моего"));
        element(9002, 1, QStringLiteral("Ещё не начат"), false, false);
        // A later launch on it, abandoned before its elements were written.
        process(9003, mine, QStringLiteral("Брошенный запуск"));
        // Own document with RETURN_TO_IMPROVE 1 and no stage rows; cells expects two icons for it
        // and a two-line hint.
        document(QStringLiteral("Мой возвращённый"), me, 3, 1);
        // Another user's returned document with my open agreement vote; it is absent from both
        // expected lists.
        const int returned = document(QStringLiteral("Чужой возвращённый"), other, 2, 1);
        waiting("AGREE", "DOCUMENT_AGREE_ROUTE", "AGREE_ID", returned, me, 0);
        const int signing = document(QStringLiteral("На подписи у меня"), other, 3);
        // A signing participant row whose vote is a typed null; the document is listed in both
        // modes.
        waiting("SIGNATURE", "DOCUMENT_SIGNATURE_MEMBERS", "SIGNATURE_ID", signing, me, Db::nullInt());
        const int registration = document(QStringLiteral("Регистрирую"), other, 4);
        // Registration has no participant table, so its row is written directly instead of through
        // waiting.
        Db::exec(QStringLiteral("insert into REGISTRATION (DOCUMENT_ID, USER_ID, STATUS) values (?, ?, 1)"),
                 {registration, me});
        // The mark's state matches the document status of 4 and is read, so "Регистрирую" is in
        // the active list but not in the new list.
        readMark(registration, me, 4, 0); // already read at this stage
        const int examination = document(QStringLiteral("Ознакомляюсь"), other, 5);
        waiting("EXAMINATION", "DOCUMENT_EXAMINATION_MEMBERS", "EXAMINATION_ID", examination, me,
                Db::nullInt());
        // The mark's state 3 differs from the document status 5, so the document still counts as
        // new; openMarksRead shows that opening it writes a separate row with STATE 5.
        readMark(examination, me, 3, 0); // read at an earlier stage only
        const int execution = document(QStringLiteral("Исполняю в группе"), other, 6);
        // me reaches this document only as a member of its mission's work group; the row is listed
        // under the document name, not the mission title.
        member(mission(QStringLiteral("Поручение исполнения"), other, third, 1, 0, 0, execution), me, 1);
        const int executed = document(QStringLiteral("Поручение по нему в архиве"), other, 6);
        // The same arrangement with a different mission status; "Поручение по нему в архиве" is
        // absent from both lists.
        member(mission(QStringLiteral("Архивное исполнения"), other, third, 7, 0, 0, executed), me, 1);
        // This own document, and the two after it, appear in neither expected list; the last of
        // them has ACTUAL_BEFORE set to one day before now.
        document(QStringLiteral("Мой проект"), me, 0);
        document(QStringLiteral("Мой в архиве"), me, 7);
        document(QStringLiteral("Мой просроченный"), me, 1, Db::nullInt(),
                 QDateTime::currentDateTime().addDays(-1));
        // The considering user is third, not me, so this document is not listed.
        const int strangers = document(QStringLiteral("Чужой"), other, 1);
        waiting("CONSIDER", "DOCUMENT_CONSIDER_ROUTE", "CONSIDER_ID", strangers, third, 0);

        // The session user is set before the window is built.
        loginAs(me);
        w = mainWindow();
        Documents::install(w.get());
        openedMissions.clear();
        openedDocuments.clear();
        // The hooks replace the editors, so opening a row only records its arguments; the recorder
        // lists are emptied on the two lines above.
        w->onOpenMission = [this](int m, int d) { openedMissions.append({m, d}); };
        w->onOpenDocument = [this](int d, bool openMission) { openedDocuments.append({d, openMission}); };
    }
    // The window is destroyed before the environment, the reverse of the order they were created
    // in.
    void cleanup() {
        w.reset();
        env.reset();
    }

    // The active list holds twelve rows and the new list holds ten, the difference being "Принятое
    // мной" and "Регистрирую"; missions come before documents, newest first within each group.
    void modes_data() {
        QTest::addColumn<bool>("newElements");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("rows");
        using L = QStringList;
        QTest::newRow("new elements") << true << "Все мои новые элементы"
                                      << "Все мои новые элементы в системе:" << L{"Сам себе",
                                                                                  "Группа принятое",
                                                                                  "Моё отклонённое",
                                                                                  "Новое мне",
                                                                                  "Исполняю в группе",
                                                                                  "Ознакомляюсь",
                                                                                  "На подписи у меня",
                                                                                  "Мой возвращённый",
                                                                                  "Мой на рассмотрении",
                                                                                  "На согласовании у меня"};
        QTest::newRow("active elements")
            << false << "Все мои элементы"
            << "Все мои активные элементы в системе:"
            << L{"Сам себе",          "Группа принятое",   "Моё отклонённое",     "Принятое мной",
                 "Новое мне",         "Исполняю в группе", "Ознакомляюсь",        "Регистрирую",
                 "На подписи у меня", "Мой возвращённый",  "Мой на рассмотрении", "На согласовании у меня"};
    }
    // Missions first, then documents, newest first each; bold only for new elements.
    void modes() {
        QFETCH(bool, newElements);
        QFETCH(QString, caption);
        QFETCH(QString, heading);
        QFETCH(QStringList, rows);
        // A null result here fails the QVERIFY below rather than crashing on later calls.
        TTotalTableForm *f = openTable(newElements);
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), caption);
        QCOMPARE(f->TitleLabel->text(), heading);
        QCOMPARE(f->iconIndex(), 29);
        QCOMPARE(keys(f), rows);
        // Every row is bold in the new table and no row is bold in the active one.
        for (int r = 0; r < f->elementCount(); ++r)
            QCOMPARE(f->isRowBold(r), newElements);
        // The count uses two spaces before the bold number and equals the length of the expected
        // list, so 12 for the active table.
        QCOMPARE(f->StatusPanel0->text(),
                 QStringLiteral("Всего элементов в списке:  <b>%1</b>").arg(rows.size()));
        // The id and kind columns stay hidden even though keys and cells read them.
        QVERIFY(f->Grid->isColumnHidden(TTotalTableForm::IdColumn));
        QVERIFY(f->Grid->isColumnHidden(TTotalTableForm::KindColumn));
    }

    // Icons are compared as the src values of the images in the type cell; a returned document
    // shows two images in order, and its hint joins their texts with a newline.
    void cells_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("icons");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("process");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("to");
        QTest::newRow("mission") << "Новое мне"
                                 << "idx:0"
                                 << "Поручение"
                                 << "Новое мне"
                                 << ""
                                 << "Петров П.П."
                                 << "Иванов И.И.";
        QTest::newRow("mission given") << "Моё отклонённое"
                                       << "idx:0"
                                       << "Поручение"
                                       << "Моё отклонённое"
                                       << ""
                                       << "Иванов И.И."
                                       << "Петров П.П.";
        QTest::newRow("latest process, first running element") << "На согласовании у меня"
                                                               << "idx:2"
                                                               << "Согласование документа"
                                                               << "Согласование у директора"
                                                               << "Новый процесс"
                                                               << "Петров П.П."
                                                               << "Иванов И.И.";
        // Element and "to" are empty because nothing is running for me to act on, while the
        // process name still comes from the document's process.
        QTest::newRow("own document, nothing running") << "Мой на рассмотрении"
                                                       << "idx:1"
                                                       << "Рассмотрение документа"
                                                       << ""
                                                       << "Процесс моего"
                                                       << "Иванов И.И."
                                                       << "";
        QTest::newRow("own, returned while signing") << "Мой возвращённый"
                                                     << "idx:8 idx:3"
                                                     << "На доработку\nПодписание документа"
                                                     << ""
                                                     << ""
                                                     << "Иванов И.И."
                                                     << "";
        QTest::newRow("signing") << "На подписи у меня"
                                 << "idx:3"
                                 << "Подписание документа"
                                 << ""
                                 << ""
                                 << "Петров П.П."
                                 << "Иванов И.И.";
        QTest::newRow("registration") << "Регистрирую"
                                      << "idx:5"
                                      << "Регистрация документа"
                                      << ""
                                      << ""
                                      << "Петров П.П."
                                      << "Иванов И.И.";
        QTest::newRow("familiarisation") << "Ознакомляюсь"
                                         << "idx:4"
                                         << "Ознакомление с документом"
                                         << ""
                                         << ""
                                         << "Петров П.П."
                                         << "Иванов И.И.";
        QTest::newRow("execution") << "Исполняю в группе"
                                   << "idx:0"
                                   << "Исполнение документа"
                                   << ""
                                   << ""
                                   << "Петров П.П."
                                   << "Иванов И.И.";
    }
    // The active table is used because it lists every row checked here, including "Регистрирую",
    // which the new table leaves out.
    void cells() {
        QFETCH(QString, key);
        QFETCH(QString, icons);
        QFETCH(QString, hint);
        QFETCH(QString, element);
        QFETCH(QString, process);
        QFETCH(QString, author);
        QFETCH(QString, to);
        TTotalTableForm *f = openTable(false);
        const int r = rowOf(f, key);
        QVERIFY2(r >= 0, qPrintable(key));
        // Splitting the cell's HTML on src=" and dropping the first piece leaves one piece per
        // image, each cut at its closing quote; two images with sources idx:8 and idx:3 give
        // "idx:8 idx:3".
        const QString type = f->Grid->html(r, TTotalTableForm::TypeColumn);
        QStringList shown;
        for (const QString &part : type.split(QStringLiteral("src=\"")).mid(1))
            shown << part.left(part.indexOf(QLatin1Char('"')));
        QCOMPARE(shown.join(QLatin1Char(' ')), icons);
        QCOMPARE(f->Grid->item(r, TTotalTableForm::TypeColumn)->toolTip(), hint);
        QCOMPARE(cell(f, r, TTotalTableForm::ElementColumn), element);
        QCOMPARE(cell(f, r, TTotalTableForm::ProcessColumn), process);
        QCOMPARE(cell(f, r, TTotalTableForm::AuthorColumn), author);
        QCOMPARE(cell(f, r, TTotalTableForm::ToColumn), to);
        // The hidden id column holds the mission ID for a mission row and the document ID for a
        // document row, as stored in ids.
        QCOMPARE(cell(f, r, TTotalTableForm::IdColumn), QString::number(ids[key]));
    }

    // Start and end cells are formatted as two-digit day, month and year separated by dots, then
    // two spaces, then a 24-hour time with hours and minutes.
    void datesAndDeadline() {
        const int m = ids[QStringLiteral("Новое мне")];
        Db::exec(QStringLiteral("update MISSION set CREATE_DATETIME=?, FINISH_NEED_DATETIME=? where ID=?"),
                 {QDateTime(QDate(2026, 3, 5), QTime(14, 7)), QDateTime(QDate(2026, 4, 1), QTime(9, 30)), m});
        Db::exec(QStringLiteral("update DOCUMENT set CREATE_DATETIME=? where ID=?"),
                 {QDateTime(QDate(2025, 12, 31), QTime(23, 59)), ids[QStringLiteral("Ознакомляюсь")]});
        TTotalTableForm *f = openTable(false);
        int r = rowOf(f, QStringLiteral("Новое мне"));
        QCOMPARE(cell(f, r, TTotalTableForm::StartColumn), QStringLiteral("05.03.26  14:07"));
        QCOMPARE(cell(f, r, TTotalTableForm::EndColumn), QStringLiteral("01.04.26  09:30"));
        // A mission with no FINISH_NEED_DATETIME shows an empty end cell.
        QCOMPARE(cell(f, rowOf(f, QStringLiteral("Принятое мной")), TTotalTableForm::EndColumn), QString());
        r = rowOf(f, QStringLiteral("Ознакомляюсь"));
        QCOMPARE(cell(f, r, TTotalTableForm::StartColumn), QStringLiteral("31.12.25  23:59"));
        QCOMPARE(cell(f, r, TTotalTableForm::EndColumn), QString());
        // A document row also shows the document's name in the document column, which is what keys
        // reads.
        QCOMPARE(cell(f, r, TTotalTableForm::DocumentColumn), QStringLiteral("Ознакомляюсь"));
    }

    // Opening in the new-elements table marks the element read; the row stays,
    // no longer bold, until the next load drops it.
    void openMarksRead() {
        // In the new table, opening a row writes read marks immediately; the row stays listed and
        // only loses its bold.
        TTotalTableForm *f = openTable(true);
        const int m = ids[QStringLiteral("Новое мне")];
        openRow(f, QStringLiteral("Новое мне"));
        // A mission with no document reaches the hook with 0 as its document id.
        QCOMPARE(openedMissions, (QList<QPair<int, int>>{{m, 0}}));
        QCOMPARE(scalar(QStringLiteral("select UNREAD_W from MISSION where ID=?"), {m}), 0);
        QVERIFY(!f->isRowBold(rowOf(f, QStringLiteral("Новое мне"))));

        // A document gets its mark at its current stage, in a row of its own.
        const int doc = ids[QStringLiteral("Ознакомляюсь")];
        // The counter is reset just before opening, so the check below counts only the statements
        // of the open itself.
        Db::resetStatementCount();
        openRow(f, QStringLiteral("Ознакомляюсь"));
        QCOMPARE(Db::statementCount(), 1); // stage and mark found and written at once
        // A document opened from this table passes true as the open-mission flag.
        QCOMPARE(openedDocuments, (QList<QPair<int, bool>>{{doc, true}}));
        QCOMPARE(
            scalar(QStringLiteral("select count(*) from DOCUMENT_UNREAD where DOCUMENT_ID=? and USER_ID=? "
                                  "and STATE=5 and UNREAD=0"),
                   {doc, me}),
            1);
        QVERIFY(!f->isRowBold(rowOf(f, QStringLiteral("Ознакомляюсь"))));
        // Rows that were not opened keep their bold.
        QVERIFY(f->isRowBold(rowOf(f, QStringLiteral("На подписи у меня"))));

        // An unread mark that exists is set read, not doubled.
        const int signing = ids[QStringLiteral("На подписи у меня")];
        // Creates an existing unread mark at state 3, matching this document's status, before the
        // row is opened.
        readMark(signing, me, 3, 1);
        openRow(f, QStringLiteral("На подписи у меня"));
        QCOMPARE(
            scalar(QStringLiteral("select count(*) from DOCUMENT_UNREAD where DOCUMENT_ID=? and USER_ID=?"),
                   {signing, me}),
            1);
        QCOMPARE(
            scalar(QStringLiteral("select UNREAD from DOCUMENT_UNREAD where DOCUMENT_ID=? and USER_ID=?"),
                   {signing, me}),
            0);

        // Ten rows as in modes; after the refresh the three opened rows are gone, leaving seven.
        QCOMPARE(f->elementCount(), 10);
        f->RefreshBtn->click();
        const QStringList after = keys(f);
        QCOMPARE(after.size(), 7);
        for (const char *gone : {"Новое мне", "Ознакомляюсь", "На подписи у меня"})
            QVERIFY2(!after.contains(QString::fromUtf8(gone)), gone);

        // The second opening of the window shows them read.
        f->CloseBtn->click();
        // Deferred deletion is flushed so the closed window is actually destroyed; otherwise the
        // button would raise the old window without reloading it, as
        // refreshSummariesReloadsFrontOne shows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(keys(openTable(true)), after);
        // And the active table shows them, not bold.
        TTotalTableForm *all = openTable(false);
        QVERIFY(rowOf(all, QStringLiteral("Ознакомляюсь")) >= 0);
        QVERIFY(!all->isRowBold(rowOf(all, QStringLiteral("Ознакомляюсь"))));
    }

    // Each row starts with both mission marks set to 1; the expected values show which marks
    // opening as me clears.
    void missionMarks_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("unreadC");
        QTest::addColumn<int>("unreadW");
        QTest::addColumn<int>("memberUnread"); // -1: the user is not in the work group
        // Creator and worker at once: listed once, both marks cleared.
        QTest::newRow("creator and worker") << "Сам себе" << 0 << 0 << -1;
        // The worker's mark is the worker's own.
        QTest::newRow("creator") << "Моё отклонённое" << 0 << 1 << -1;
        // Only a member: only the member's own mark; the creator's and the worker's stay.
        QTest::newRow("member only") << "Группа принятое" << 1 << 1 << 0;
    }
    void missionMarks() {
        QFETCH(QString, title);
        QFETCH(int, unreadC);
        QFETCH(int, unreadW);
        QFETCH(int, memberUnread);
        const int m = ids[title];
        Db::exec(QStringLiteral("update MISSION set UNREAD_C=1, UNREAD_W=1 where ID=?"), {m});
        TTotalTableForm *f = openTable(true);
        // Being creator, worker and member at once must not list a mission twice.
        QCOMPARE(keys(f).count(title), 1);
        openRow(f, title);
        QCOMPARE(scalar(QStringLiteral("select UNREAD_C from MISSION where ID=?"), {m}), unreadC);
        QCOMPARE(scalar(QStringLiteral("select UNREAD_W from MISSION where ID=?"), {m}), unreadW);
        const QVariant member = Db::scalar(
            QStringLiteral("select UNREAD from MISSION_WORKGROUP where MISSION_ID=? and USER_ID=?"), {m, me});
        // An invalid QVariant means no work-group row exists for me, which the data encodes as -1.
        QCOMPARE(member.isValid() ? member.toInt() : -1, memberUnread);
        // After a reload the opened mission is no longer new, whichever mark was cleared.
        f->RefreshBtn->click();
        QVERIFY(!keys(f).contains(title));
    }

    // The active table writes no marks.
    void activeTableOpensOnly() {
        TTotalTableForm *f = openTable(false);
        // The number of marks taken before opening anything; the count must be unchanged
        // afterwards.
        const qint64 marks = scalar(QStringLiteral("select count(*) from DOCUMENT_UNREAD"), {});
        openRow(f, QStringLiteral("Ознакомляюсь"));
        openRow(f, QStringLiteral("Новое мне"));
        // Each open still reaches its hook once; only the writing of marks is skipped.
        QCOMPARE(openedDocuments.size(), 1);
        QCOMPARE(openedMissions.size(), 1);
        QCOMPARE(scalar(QStringLiteral("select count(*) from DOCUMENT_UNREAD"), {}), marks);
        QCOMPARE(scalar(QStringLiteral("select UNREAD_W from MISSION where ID=?"),
                        {ids[QStringLiteral("Новое мне")]}),
                 1);
    }

    // With nothing to list, the table shows a text that depends on the mode, and the status panel
    // shows the same text.
    void emptyTable_data() {
        QTest::addColumn<bool>("newElements");
        QTest::addColumn<QString>("text");
        QTest::newRow("new") << true << "Нет новых элементов";
        QTest::newRow("active") << false << "Нет элементов";
    }
    void emptyTable() {
        QFETCH(bool, newElements);
        QFETCH(QString, text);
        // A new user under a new status that no fixture row refers to.
        const int nobody = addUser(QStringLiteral("Пустой"), QStringLiteral("empty"), QStringLiteral("x"),
                                   rootDepartment(), addStatus(QStringLiteral("Гость")));
        loginAs(nobody);
        TTotalTableForm *f = openTable(newElements);
        QVERIFY(f->isPlaceholderShown());
        QCOMPARE(f->elementCount(), 0);
        // The grid keeps three rows for the placeholder, with the text in the type column of the
        // third row, while elementCount reports 0.
        QCOMPARE(f->Grid->rowCount(), 3);
        QCOMPARE(cell(f, 2, TTotalTableForm::TypeColumn), text);
        QCOMPARE(f->StatusPanel0->text(), text);
        QVERIFY(!f->Grid->showGrid());
        QCOMPARE(f->Grid->selectionMode(), QAbstractItemView::NoSelection);
        // Even with a placeholder cell made current, the open button reaches neither hook.
        f->Grid->setCurrentCell(2, TTotalTableForm::TypeColumn);
        f->OpenBtn->click();
        QVERIFY(openedMissions.isEmpty() && openedDocuments.isEmpty());
    }

    // The editors' request reloads only the summary the user was in last.
    void refreshSummariesReloadsFrontOne() {
        // Both summaries are opened; the active one is opened second, so it is the one the user
        // was in last.
        TTotalTableForm *fresh = openTable(true);
        TTotalTableForm *all = openTable(false);
        const int freshRows = fresh->elementCount();
        const int allRows = all->elementCount();
        // An unread new mission for me belongs in both summaries, but only the front one is
        // reloaded.
        mission(QStringLiteral("Ещё одно"), other, me, 1, 0, 1);

        w->RefreshSummaries();
        QCOMPARE(all->elementCount(), allRows + 1);
        QCOMPARE(fresh->elementCount(), freshRows);

        // A second press brings the window to the front without reloading it.
        w->sideButton(QStringLiteral("AllNewElementsBtn"))->click();
        QCOMPARE(fresh->elementCount(), freshRows);
        mission(QStringLiteral("И ещё"), other, me, 1, 0, 1);
        w->RefreshSummaries();
        // The new table now picks up both added missions at once, while the active table, no
        // longer in front, keeps its earlier count.
        QCOMPARE(fresh->elementCount(), freshRows + 2);
        QCOMPARE(all->elementCount(), allRows + 1);
        QCOMPARE(keys(fresh).first(), QStringLiteral("И ещё"));

        // With no summary open the request does nothing.
        fresh->closeWindow();
        all->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w->RefreshSummaries();
    }

    // A reload that fails leaves the rows as they were and never reaches the
    // action that asked for it.
    void failingRefreshIsQuiet() {
        TTotalTableForm *f = openTable(false);
        const QStringList before = keys(f);
        const QString status = f->StatusPanel0->text();
        // Closing the shared database connection makes the next reload fail.
        TDM::instance()->close();
        w->RefreshSummaries();
        // Rows and status text are unchanged, and the reload request returns without throwing.
        QCOMPARE(keys(f), before);
        QCOMPARE(f->StatusPanel0->text(), status);
    }

    // A reload keeps the chosen element chosen.
    void reloadKeepsSelection() {
        TTotalTableForm *f = openTable(false);
        f->Grid->selectRow(rowOf(f, QStringLiteral("Регистрирую")));
        // The new mission is listed at the top and moves every other row down by one, so keeping
        // the row index alone would select the wrong element.
        mission(QStringLiteral("Сверху"), other, me, 1, 0, 1);
        f->RefreshBtn->click();
        QCOMPARE(keys(f).value(f->Grid->currentRow()), QStringLiteral("Регистрирую"));
    }

    // A table costs the same statements for few rows as for many.
    void boundedStatements() {
        // The statements of one refresh are counted before and after 30 rows are added.
        TTotalTableForm *f = openTable(false);
        Db::resetStatementCount();
        f->RefreshBtn->click();
        const qint64 few = Db::statementCount();
        const int rows = f->elementCount();
        // Fifteen missions for me plus fifteen own documents with statuses 1 to 6 in turn, each
        // with one running element; all 30 must appear in the table.
        for (int i = 0; i < 15; ++i) {
            mission(QStringLiteral("Поручение %1").arg(i), other, me, 1, 0, 1);
            const int doc = document(QStringLiteral("Документ %1").arg(i), me, 1 + i % 6);
            process(9100 + i, doc, QStringLiteral("Процесс %1").arg(i));
            element(9100 + i, 1, QStringLiteral("Этап %1").arg(i), true, false);
        }
        Db::resetStatementCount();
        f->RefreshBtn->click();
        QCOMPARE(f->elementCount(), rows + 30);
        // The same number of statements as with fewer rows, and at most two, so per-row lookups do
        // not add queries.
        QCOMPARE(Db::statementCount(), few);
        QVERIFY(few <= 2);
    }
};

ORVELIN_TEST_MAIN(TstTotalTable)
#include "tst_totaltable.moc"
