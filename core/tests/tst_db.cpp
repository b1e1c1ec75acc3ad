/*
 * Qt Test suite for the database layer; every test builds its own Env to work in. The tests check
 * that bound parameters round-trip awkward text, how nulls and unknown columns read, that the
 * server fills ids and defaults, statement counting, transaction rollback, and the error box from
 * a failing handler. The last two tests check that the schema and the rights catalogue hold what
 * the program relies on. TestSupport's helpers seed rows, and Msg::Recorder collects message boxes
 * in its shown list instead of putting them on screen.
 */
#include "tests/support/TestSupport.h"

#include "core/Db.h"

#include <QPushButton>

using namespace TestSupport;

// QTest runs each private slot as a test; a slot whose name ends in _data supplies the rows for
// the slot of the same name.
class TstDb : public QObject {
    Q_OBJECT
private slots:
    // Each row would come back changed if text were pasted into the SQL or converted to a
    // single-byte character set: an apostrophe, text shaped like an injection, quotes with LIKE
    // wildcards and a backslash, and characters outside cp1251.
    void boundValuesRoundTrip_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("apostrophe") << QStringLiteral("О'Брайен Патрик");
        QTest::newRow("injection") << QStringLiteral("'; drop table USERS; --");
        QTest::newRow("quotes and percent") << QStringLiteral("\"%_\\ ' ''");
        QTest::newRow("outside cp1251") << QStringLiteral("Zoë 東京 €");
    }
    void boundValuesRoundTrip() {
        QFETCH(QString, name);
        Env env;
        // The server assigns the new department's id, so any positive value is a successful
        // insert.
        const int dep = addDepartment(name, rootDepartment(), 1);
        QVERIFY(dep > 0);
        // Both directions must hold: reading the name by id and finding the id by name.
        QCOMPARE(Db::scalar(QStringLiteral("select NAME from DEPARTMENT where ID=?"), {dep}).toString(),
                 name);
        QCOMPARE(Db::scalar(QStringLiteral("select ID from DEPARTMENT where NAME=?"), {name}).toInt(), dep);
        // USERS must still answer, so the injection row was stored as plain text and never run.
        QVERIFY(Db::scalar(QStringLiteral("select count(*) from USERS")).isValid());
    }

    // The root department is the only one with a null PARENT_ID.
    void nullsReadAsZeroAndEmpty() {
        Env env;
        const Rows r = Db::select(
            QStringLiteral("select ID, PARENT_ID, ABBREVIATE from DEPARTMENT where PARENT_ID is null"));
        QCOMPARE(r.size(), 1);
        QVERIFY(r.first().isNull(QStringLiteral("PARENT_ID")));
        // Null reads as 0 through toInt and as a null QString through str. The lower-case
        // "parent_id" shows that column lookup ignores case, and an unknown column also reads as 0
        // rather than failing.
        QCOMPARE(r.first().toInt(QStringLiteral("PARENT_ID")), 0);
        QCOMPARE(r.first().str(QStringLiteral("parent_id")), QString());
        QCOMPARE(r.first().toInt(QStringLiteral("NO_SUCH_COLUMN")), 0);
    }

    void idsGrowAndDefaultsApply() {
        Env env;
        // Two inserts in a row must get increasing ids from the server.
        const int a = addStatus(QStringLiteral("Первый"));
        const int b = addStatus(QStringLiteral("Второй"));
        QVERIFY(b > a);
        // VISIBLE was not given on insert, so the 1 comes from the column default.
        QCOMPARE(Db::scalar(QStringLiteral("select VISIBLE from STATUS where ID=?"), {b}).toInt(), 1);
        // STATUS and CREATE_DATETIME are left out, so the database must fill them: 0 and a valid
        // timestamp.
        Db::exec(QStringLiteral("insert into DOCUMENT (DOCUMENT_CARD_ID, NAME, CREATOR_ID) values (0, ?, 1)"),
                 {QStringLiteral("Письмо")});
        const Rows d = Db::select(QStringLiteral("select STATUS, CREATE_DATETIME from DOCUMENT"));
        QCOMPARE(d.first().toInt(QStringLiteral("STATUS")), 0);
        QVERIFY(d.first().dateTime(QStringLiteral("CREATE_DATETIME")).isValid());
    }

    void statementsAreCounted() {
        Env env;
        // The counter is reset first so that the three statements below, one of each kind, give
        // exactly 3.
        Db::resetStatementCount();
        Db::select(QStringLiteral("select ID from STATUS"));
        Db::exec(QStringLiteral("update STATUS set VISIBLE=1 where ID=0"));
        Db::scalar(QStringLiteral("select count(*) from STATUS"));
        QCOMPARE(Db::statementCount(), qint64(3));
    }

    // When the throw leaves the scope, the uncommitted Transaction must undo the status added
    // inside it. The count then matches the count taken before, and a committed transaction keeps
    // both of its rows, giving before + 2.
    void transactionRollsBackOnError() {
        Env env;
        const int before = Db::scalar(QStringLiteral("select count(*) from STATUS")).toInt();
        try {
            Transaction t;
            addStatus(QStringLiteral("Пропадёт"));
            Db::exec(QStringLiteral("update NO_SUCH_TABLE set X=1"));
            t.commit();
            // Reached only if the bad update did not throw.
            QFAIL("the bad statement must throw");
        } catch (const DbError &e) {
            // The error carries the server's message text.
            QVERIFY(!e.text().isEmpty());
        }
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from STATUS")).toInt(), before);
        {
            Transaction t;
            addStatus(QStringLiteral("Останется"));
            addStatus(QStringLiteral("И эта"));
            t.commit();
        }
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from STATUS")).toInt(), before + 2);
    }

    // A statement failing inside a handler shows the error box; the program goes on.
    void escapedErrorIsShown() {
        Env env;
        Msg::Recorder rec;
        QPushButton button;
        // The handler throws a DbError from inside the click's event dispatch.
        connect(&button, &QPushButton::clicked, [] { Db::exec(QStringLiteral("select broken from")); });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        // Exactly one box, marked Critical and with text, shows the error was caught and reported
        // once rather than ending the process.
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown.first().icon, QMessageBox::Critical);
        QVERIFY(!rec.shown.first().text.isEmpty());
        // The database still answers afterwards, and the test Env holds only its root department.
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from DEPARTMENT")).toInt(), 1);
    }

    // The database's own catalogue holds every table and column the program uses.
    void schemaHasWhatTheCodeUses() {
        Env env;
        const QHash<QString, QStringList> expected = {
            {"DEPARTMENT", {"ID", "NAME", "ABBREVIATE", "N_LEVEL", "PARENT_ID", "VISIBLE"}},
            {"POST", {"ID", "NAME", "POSTCOUNT", "DEPARTMENT_ID", "VISIBLE"}},
            {"USERS",
             {"ID", "NAME", "LOGIN", "PAROLE", "DEPARTMENT_ID", "POST_ID", "STATUS_ID", "CREATOR_ID",
              "VISIBLE"}},
            {"STATUS", {"ID", "TITLE", "VISIBLE"}},
            {"ACCESS", {"ID", "STATUS_ID", "KEYWORD", "TO_READ", "TO_WRITE", "TO_DELETE"}},
            {"RIGHT_GROUP", {"ID", "TITLE", "ACCESS_TYPE"}},
            {"RIGHT_SUBGROUP", {"ID", "TITLE", "RIGHT_GROUP_ID"}},
            {"RIGHT_LIST", {"ID", "TITLE", "KEYWORD", "RIGHT_SUBGROUP_ID"}},
            {"DATA_SOURCE", {"ID", "NAME", "VISIBLE"}},
            {"DATA_STRINGS", {"ID", "DATA_SOURCE_ID", "STRING_VALUE", "VISIBLE"}},
            {"DOCUMENT_CARD",
             {"ID", "NAME", "VISIBLE", "SHOW_NUMBER", "USE_PREFIX", "PREGEN_PREFIX", "PREFIX_EDIT",
              "FILES_EDIT", "PREFIX_FORMAT", "KEEPTIME", "REMARK_TYPE"}},
            {"DOCUMENT_CARD_OBJECT",
             {"ID", "DOCUMENT_CARD_ID", "PLACE_ITEM", "OBJECT_TYPE", "OBJECT_CAPTION", "OBJECT_STAR",
              "OBJECT_WIDTH", "OBJECT_DATA_LINK", "TEXT_DEFAULT_VALUE", "COMBO_DEFAULT_ID", "ADD_DATA",
              "SORT_DATA", "ACTUAL"}},
            {"DOCUMENT_CARD_COUNTER", {"ID", "DOCUMENT_CARD_ID", "USE_COUNT"}},
            {"DOCUMENT_PREFIX", {"ID", "DOCUMENT_CARD_ID", "DEPARTMENT_ID", "PREFIX_FORMAT", "USE_COUNT"}},
            {"DOCUMENT",
             {"ID",
              "DOCUMENT_CARD_ID",
              "NAME",
              "SHOW_NUMBER",
              "USECARD_NUMBER",
              "USE_PREFIX",
              "PREFIX_FORMAT",
              "PREFIX_EDIT",
              "FILES_EDIT",
              "REMARK_TYPE",
              "PREFIX_NUMBER",
              "REGISTRATOR_ID",
              "CREATOR_ID",
              "ACTUAL_BEFORE",
              "DOCUMENT_VERSION",
              "STATUS",
              "RETURN_TO_IMPROVE",
              "CREATE_DATETIME",
              "REGISTER_DATETIME",
              "ARCHIVE_DATETIME",
              "DESTROYED"}},
            {"DOCUMENT_OBJECT",
             {"ID", "DOCUMENT_ID", "PLACE_ITEM", "OBJECT_TYPE", "OBJECT_CAPTION", "OBJECT_STAR",
              "OBJECT_WIDTH", "SORT_DATA", "ADD_DATA", "TEXT_VALUE", "COMBO_INDEX"}},
            {"DOCUMENT_ATTACHMENT",
             {"ID", "DOCUMENT_OBJECT_ID", "ATTACHMENT", "FILENAME", "FILE_VERSION", "ACTUAL"}},
            {"DOCUMENT_ACTIONS",
             {"ID", "DOCUMENT_ID", "USER_ID", "MESSAGE_TEXT", "ATTACH_FLAG", "STATE_STEP",
              "MESSAGE_DATETIME"}},
            {"DOCUMENT_ACTIONS_ATTACHMENT", {"ID", "ACTION_ID", "ATTACHMENT", "FILENAME"}},
            {"DOCUMENT_REMARKS",
             {"ID", "DOCUMENT_ID", "USER_ID", "MESSAGE_TEXT", "STATE_STEP", "MESSAGE_DATETIME"}},
            {"DOCUMENT_UNREAD", {"ID", "DOCUMENT_ID", "USER_ID", "STATE", "UNREAD"}},
            {"PLAN_LIST", {"ID", "TITLE", "VISIBLE"}},
            {"PLAN_ELEMENT", {"ID", "PLAN_ID", "PLACE_ITEM", "ELEMENT_TYPE", "TITLE", "READY", "ACTUAL"}},
            {"DOCUMENT_PLAN_ROUTE", {"ID", "ELEMENT_ID", "STEP_ITEM", "SECTION_ITEM", "POST_ID", "ACTUAL"}},
            {"DOCUMENT_PLAN_MEMBERS", {"ID", "ELEMENT_ID", "POST_ID", "ACTUAL"}},
            {"DOCUMENT_PLAN_REGISTRATION", {"ID", "ELEMENT_ID", "POST_ID"}},
            {"MISSION_BLANK",
             {"ID", "ELEMENT_ID", "TITLE", "DESCRIPTON", "WORKER_POST_ID", "FINISH_NEED_DATETIME",
              "CREATOR_ID", "TITLE_EDIT", "DESCRIPTON_STAR", "DESCRIPTON_EDIT", "ATTACHMENT_STAR",
              "ATTACHMENT_EDIT", "WORKER_EDIT", "FINISH_STAR", "FINISH_EDIT", "WORKGROUP_STAR",
              "WORKGROUP_EDIT"}},
            {"MISSION_BLANK_ATTACHMENT", {"ID", "ELEMENT_ID", "ATTACHMENT", "FILENAME", "ACTUAL"}},
            {"MISSION_BLANK_WORKGROUP", {"ID", "ELEMENT_ID", "POST_ID", "ACTUAL"}},
            {"PROCESS_LIST",
             {"ID", "TITLE", "CREATOR_ID", "DOCUMENT_ID", "PROCESS_VERSION", "PLAN_ID", "CREATE_DATETIME",
              "FINISH_DATETIME"}},
            {"PROCESS_ELEMENT",
             {"ID", "PROCESS_ID", "PLACE_ITEM", "ELEMENT_TYPE", "TITLE", "ELEMENT_ID", "START_DATETIME",
              "FINISH_DATETIME"}},
            {"CONSIDER", {"ID", "DOCUMENT_ID", "PROCESS_ID", "STATUS"}},
            {"AGREE", {"ID", "DOCUMENT_ID", "PROCESS_ID", "STATUS"}},
            {"SIGNATURE", {"ID", "DOCUMENT_ID", "PROCESS_ID", "STATUS"}},
            {"EXAMINATION", {"ID", "DOCUMENT_ID", "PROCESS_ID", "STATUS"}},
            {"REGISTRATION", {"ID", "DOCUMENT_ID", "PROCESS_ID", "USER_ID", "STATUS"}},
            {"DOCUMENT_CONSIDER_ROUTE",
             {"ID", "CONSIDER_ID", "STEP_ITEM", "SECTION_ITEM", "USER_ID", "VOTE", "VOTE_DATETIME",
              "ACTUAL"}},
            {"DOCUMENT_AGREE_ROUTE",
             {"ID", "AGREE_ID", "STEP_ITEM", "SECTION_ITEM", "USER_ID", "VOTE", "VOTE_DATETIME", "ACTUAL"}},
            {"DOCUMENT_SIGNATURE_MEMBERS",
             {"ID", "SIGNATURE_ID", "USER_ID", "VOTE", "VOTE_DATETIME", "ACTUAL"}},
            {"DOCUMENT_EXAMINATION_MEMBERS",
             {"ID", "EXAMINATION_ID", "USER_ID", "VOTE", "VOTE_DATETIME", "ACTUAL"}},
            {"MISSION",
             {"ID", "TITLE", "DESCRIPTION", "WORKER_ID", "CREATOR_ID", "FINISH_NEED_DATETIME", "STATUS",
              "PROCESS_ID", "DOCUMENT_ID", "UNREAD_C", "UNREAD_W", "CREATE_DATETIME", "ACCEPT_DATETIME",
              "DISCARD_DATETIME", "FINISH_DATETIME", "SHELVE_DATETIME"}},
            {"MISSION_WORKGROUP", {"ID", "MISSION_ID", "USER_ID", "ACTUAL", "UNREAD"}},
            {"MISSION_ATTACHMENT", {"ID", "MISSION_ID", "ATTACHMENT", "FILENAME", "ACTUAL"}},
            {"MISSION_ACTIONS",
             {"ID", "MISSION_ID", "USER_ID", "MESSAGE_TEXT", "ATTACH_FLAG", "MESSAGE_DATETIME"}},
            {"MISSION_ACTION_ATTACHMENT", {"ID", "ACTION_ID", "ATTACHMENT", "FILENAME"}},
        };
        // Firebird keeps column names in RDB$RELATION_FIELDS, padded with spaces, hence the trim.
        // RDB$SYSTEM_FLAG = 0 keeps only user tables.
        const Rows r =
            Db::select(QStringLiteral("select trim(RDB$RELATION_NAME) as T, trim(RDB$FIELD_NAME) as C "
                                      "from RDB$RELATION_FIELDS where RDB$SYSTEM_FLAG=0"));
        QHash<QString, QSet<QString>> actual;
        // Columns are grouped by table into sets for the membership checks below.
        for (const Row row : r)
            actual[row.str(QStringLiteral("T"))].insert(row.str(QStringLiteral("C")));
        // Each listed table and column must exist; extra tables or columns do not fail the test.
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            QVERIFY2(actual.contains(it.key()), qPrintable(QStringLiteral("missing table ") + it.key()));
            for (const QString &c : it.value())
                QVERIFY2(actual[it.key()].contains(c),
                         qPrintable(QStringLiteral("missing column ") + it.key() + "." + c));
            // Every table gets its ID from the server.
            const int triggers =
                Db::scalar(QStringLiteral("select count(*) from RDB$TRIGGERS where RDB$RELATION_NAME=? "
                                          "and RDB$TRIGGER_TYPE=1"),
                           {it.key()})
                    .toInt();
            QVERIFY2(triggers >= 1, qPrintable(QStringLiteral("no before-insert trigger on ") + it.key()));
        }
        // The password column holds a hash, not the typed password.
        QVERIFY(Db::scalar(
                    QStringLiteral("select RDB$CHARACTER_LENGTH from RDB$FIELDS f join RDB$RELATION_FIELDS r "
                                   "on r.RDB$FIELD_SOURCE=f.RDB$FIELD_NAME where r.RDB$RELATION_NAME='USERS' "
                                   "and r.RDB$FIELD_NAME='PAROLE'"))
                    .toInt() >= 100);
    }

    // The rights catalogue holds every keyword the program checks.
    void catalogueHasEveryKeyword() {
        Env env;
        const QStringList keywords = {"StructureManager",
                                      "PostManager",
                                      "StatusManager",
                                      "UserManager",
                                      "DataSourceManager",
                                      "DocCardManager",
                                      "PlanManager",
                                      "MissionToAll",
                                      "MissionToOwnDepartment",
                                      "MissionToOwnLevel",
                                      "MissionToLowLevel",
                                      "MissionToHighLevel",
                                      "MissionWorkGroupFromAll",
                                      "MissionWorkGroupFromOwnDepartment",
                                      "MissionWorkGroupFromOwnLevel",
                                      "MissionWorkGroupFromLowLevel",
                                      "MissionWorkGroupFromHighLevel",
                                      "DocumentToAll",
                                      "DocumentToOwnDepartment",
                                      "DocumentToOwnLevel",
                                      "DocumentToLowLevel",
                                      "DocumentToHighLevel",
                                      "MissionDiscardByWorker",
                                      "MissionFinishByWorker",
                                      "MissionShelveByWorker",
                                      "ProcessMemberEdit"};
        // Each keyword must appear exactly once, so a duplicate fails as surely as a missing one.
        for (const QString &k : keywords)
            QVERIFY2(
                Db::scalar(QStringLiteral("select count(*) from RIGHT_LIST where KEYWORD=?"), {k}).toInt() ==
                    1,
                qPrintable(k));
        // Every rights group must have an ACCESS_TYPE of 1 or 3.
        QCOMPARE(
            Db::scalar(QStringLiteral("select count(*) from RIGHT_GROUP where ACCESS_TYPE not in (1, 3)"))
                .toInt(),
            0);
        // The "Резолюции" data source must come with at least one string.
        QVERIFY(
            Db::scalar(QStringLiteral(
                           "select count(*) from DATA_STRINGS s join DATA_SOURCE d on d.ID=s.DATA_SOURCE_ID "
                           "where d.NAME=?"),
                       {QStringLiteral("Резолюции")})
                .toInt() > 0);
        // The catalogue brings no users with it: USERS starts empty.
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from USERS")).toInt(), 0);
    }
};

ORVELIN_TEST_MAIN(TstDb)
#include "tst_db.moc"
