/*
 * Checks what a login puts in the session: department scopes for documents, missions and work
 * groups, read/write/delete lookups by access keyword, and reloading rights. Each test makes its
 * own Env, builds the tree drawn below, grants keywords to one status, adds a user with that
 * status and logs in. Scope fields are compared with scopeCondition over the ids of the expected
 * departments.
 */
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/Session.h"

using namespace TestSupport;

// A small tree:
//   root(0) ─ A(1) ─ A1(2) ─ A1a(3)
//           │      └ A2(2)
//           ├ B(1) ─ B1(2)
//           └ H(1, hidden)
class TstSession : public QObject {
    Q_OBJECT
    QHash<QString, int> dep;
    // Id of the status made in buildTree; each test grants its rights to it.
    int status = 0;

    // Must run after Env is made, since the ids come from its fresh database; the number matches
    // the level in the drawing and false makes H hidden.
    void buildTree() {
        dep["root"] = rootDepartment();
        dep["A"] = addDepartment("A", dep["root"], 1);
        dep["B"] = addDepartment("B", dep["root"], 1);
        dep["H"] = addDepartment("H", dep["root"], 1, false);
        dep["A1"] = addDepartment("A1", dep["A"], 2);
        dep["A2"] = addDepartment("A2", dep["A"], 2);
        dep["B1"] = addDepartment("B1", dep["B"], 2);
        dep["A1a"] = addDepartment("A1a", dep["A1"], 3);
        status = addStatus("Проверка");
    }
    // Unknown names are never passed; since scopeCondition orders the ids itself, the order of
    // names does not matter.
    QString scopeOf(const QStringList &names) {
        QList<int> ids;
        for (const QString &n : names)
            ids << dep[n];
        return scopeCondition(ids);
    }

private slots:
    void scopeTextOrder() {
        // Ids come out in descending numeric order whatever the input, e.g. {7, 12, 100} gives
        // ID=100 first; an empty list gives a null string.
        QCOMPARE(scopeCondition({12, 7}), QStringLiteral("ID=12 or ID=7"));
        QCOMPARE(scopeCondition({7, 12, 100}), QStringLiteral("ID=100 or ID=12 or ID=7"));
        QCOMPARE(scopeCondition({}), QString());
    }

    void scopes_data() {
        QTest::addColumn<QString>("userDep");
        QTest::addColumn<QStringList>("suffixes");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("own department") << "A1" << QStringList{"OwnDepartment"} << QStringList{"A1"};
        // OwnLevel takes the other departments under the same parent: A1 gets A2 but not B1,
        // though B1 is on the same level.
        QTest::newRow("own level: siblings only") << "A1" << QStringList{"OwnLevel"} << QStringList{"A2"};
        QTest::newRow("own level skips hidden") << "A" << QStringList{"OwnLevel"} << QStringList{"B"};
        // LowLevel takes all visible descendants, A1a included two levels down.
        QTest::newRow("low level to depth three")
            << "A" << QStringList{"LowLevel"} << QStringList{"A1", "A2", "A1a"};
        QTest::newRow("high level up to the root")
            << "A1a" << QStringList{"HighLevel"} << QStringList{"A1", "A", "root"};
        QTest::newRow("root: own and high level add nothing")
            << "root" << QStringList{"OwnLevel", "HighLevel"} << QStringList{};
        // Everything but the root itself and the hidden H.
        QTest::newRow("root: low level is everything visible")
            << "root" << QStringList{"LowLevel"} << QStringList{"A", "B", "A1", "A2", "B1", "A1a"};
        // Own department A1, sibling A2, descendant A1a and ancestors A and root, each once.
        QTest::newRow("combined without repeats")
            << "A1" << QStringList{"OwnDepartment", "OwnLevel", "LowLevel", "HighLevel"}
            << QStringList{"A1", "A2", "A1a", "A", "root"};
        // All gives an empty condition, the same as granting nothing: no limit.
        QTest::newRow("All overrides the rest")
            << "A1" << QStringList{"All", "OwnDepartment", "LowLevel"} << QStringList{};
        QTest::newRow("nothing granted: no limit") << "A1" << QStringList{} << QStringList{};
    }
    void scopes() {
        QFETCH(QString, userDep);
        QFETCH(QStringList, suffixes);
        QFETCH(QStringList, expected);
        Env env;
        buildTree();
        // Each family gets its keywords; the other two families get nothing.
        for (const QString &s : suffixes)
            grant(status, "DocumentTo" + s);
        const int user = addUser("Иванов Иван Иванович", "ivanov", "x", dep[userDep], status);
        loginAs(user);
        QCOMPARE(session().DocumentScope, scopeOf(expected));
        QCOMPARE(session().MissionScope, QString());
        QCOMPARE(session().WorkGroupScope, QString());
        QCOMPARE(session().DepartmentId, QString::number(dep[userDep]));
        // ParentDepartmentId is empty only for a user of the root department.
        QCOMPARE(session().ParentDepartmentId.isEmpty(), userDep == "root");
    }

    // Each family fills only its own scope; the work-group keyword has the form
    // MissionWorkGroupFrom, not WorkGroupTo.
    void familiesAreIndependent() {
        Env env;
        buildTree();
        grant(status, "MissionToOwnDepartment");
        grant(status, "MissionWorkGroupFromLowLevel");
        grant(status, "DocumentToHighLevel");
        loginAs(addUser("Петров Пётр", "petrov", "x", dep["A"], status));
        QCOMPARE(session().MissionScope, scopeOf({"A"}));
        QCOMPARE(session().WorkGroupScope, scopeOf({"A1", "A2", "A1a"}));
        QCOMPARE(session().DocumentScope, scopeOf({"root"}));
    }

    void keywordLookup() {
        Env env;
        buildTree();
        // The three numbers are the read, write and delete flags, as the checks below show.
        grant(status, "StructureManager", 1, 1, 0);
        grant(status, "PostManager", 1, 0, 0);
        grant(status, "postmanager", 0, 1, 1); // later row of the same keyword wins
        // Null flags deny all three, yet the row still counts as a keyword.
        Db::exec("insert into ACCESS (STATUS_ID, KEYWORD) values (?, 'UserManager')", {status}); // NULL flags
        loginAs(addUser("Сидоров", "sidorov", "x", dep["A"], status));
        const Session &s = session();
        // Keyword lookups ignore case.
        QVERIFY(s.canRead("structuremanager"));
        QVERIFY(s.canWrite("STRUCTUREMANAGER"));
        QVERIFY(!s.canDelete("StructureManager"));
        QVERIFY(!s.canRead("PostManager"));
        QVERIFY(s.canWrite("PostManager"));
        QVERIFY(s.canDelete("PostManager"));
        QVERIFY(!s.canRead("UserManager"));
        QVERIFY(!s.canRead("NotListed"));
        QCOMPARE(s.keywordIndex("NotListed"), -1);
        // Four rows: both spellings of PostManager are kept, and lookups resolve to the later one.
        QCOMPARE(s.Keywords.size(), 4);
    }

    // More keywords than the classic 501 slots: none is lost, nothing breaks.
    void manyKeywords() {
        Env env;
        buildTree();
        {
            Transaction t;
            for (int i = 0; i < 520; ++i)
                grant(status, QStringLiteral("Plan%1").arg(i), i % 2 == 0 || i == 519);
            t.commit();
        }
        // Added after all 520 rows, so it comes beyond them.
        grant(status, "UserManager");
        loginAs(addUser("Много Прав", "many", "x", dep["A"], status));
        QVERIFY(session().canRead("Plan0"));
        QVERIFY(!session().canRead("Plan1"));
        QVERIFY(session().canRead("Plan519"));
        QVERIFY(session().canRead("UserManager"));
    }

    // A status change reaches the session when the rights are reloaded.
    void reloadSeesChanges() {
        Env env;
        buildTree();
        loginAs(addUser("Кузнецов", "kuz", "x", dep["A"], status));
        QVERIFY(!session().canRead("PlanManager"));
        grant(status, "PlanManager");
        // The session keeps the rights read at login until LoadRights runs.
        QVERIFY(!session().canRead("PlanManager"));
        session().LoadRights();
        QVERIFY(session().canRead("PlanManager"));
    }
};

ORVELIN_TEST_MAIN(TstSession)
#include "tst_session.moc"
