/*
 * Tests the department tree and its windows on a fresh Env for each test: loading, sorting and
 * counting the tree; the structure editor's create, rename, move and delete dialogs; finding;
 * rights-driven buttons; and the pickers that reply to other windows. init makes a status with
 * full StructureManager rights, logs in a user holding it, opens the main window and installs the
 * org module. cleanup drops the window before the Env. Many tests change rows directly while a
 * dialog is open, to check that the dialog acts on the stored rows. Msg::Recorder captures message
 * boxes.
 */
#include "tests/support/ProbeForm.h"
#include "tests/support/ProxiedClient.h"
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "org/DepartmentTree.h"
#include "org/OrgModule.h"
#include "org/TDepartmentEditForm.h"
#include "org/TDepartmentFindDialog.h"
#include "org/TDepartmentForm.h"
#include "org/TSelectDepartmentForm.h"
#include "org/TSelectPostForm.h"
#include "org/TSelectWorkerForm.h"
#include "org/TStructureEditForm.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <stdexcept>

using namespace TestSupport;

class TstDepartments : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Main window owning every child form. It is reset before env, so the forms go before their
    // data.
    std::unique_ptr<TGenMDIForm> w;
    // ID of the fresh data's root department, read in init before loginAdmin needs it.
    int root = 0;

    // Grants a new status all three StructureManager flags and logs in a user holding it under the
    // root.
    void loginAdmin() {
        const int status = addStatus(QStringLiteral("Админ"));
        grant(status, QStringLiteral("StructureManager"), 1, 1, 1);
        loginAs(
            addUser(QStringLiteral("Админ А. А."), QStringLiteral("adm"), QStringLiteral("x"), root, status));
    }
    // Opens the structure window or returns the open one; asserted non-null in debug builds.
    TStructureEditForm *structure() {
        TStructureEditForm *f = TStructureEditForm::open(w.get());
        Q_ASSERT(f);
        return f;
    }
    // Reads N_LEVEL of the visible department with this name. Tests keep visible names unique, so
    // one row matches.
    static int level(const QString &name) {
        return Db::scalar(QStringLiteral("select N_LEVEL from DEPARTMENT where NAME=? and VISIBLE=1"), {name})
            .toInt();
    }
    static QString abbreviation(const QString &name) {
        return Db::scalar(QStringLiteral("select ABBREVIATE from DEPARTMENT where NAME=? and VISIBLE=1"),
                          {name})
            .toString();
    }
    static void setAbbreviation(int id, const QString &a) {
        Db::exec(QStringLiteral("update DEPARTMENT set ABBREVIATE=? where ID=?"), {a, id});
    }
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Tree shape as "name(child,child)" lines in display order with depth.
    static QStringList shape(const DepartmentTree *t) {
        QStringList out;
        // Depth is drawn as that many dashes, e.g. a grandchild of the root named Касса gives
        // "--Касса".
        for (QTreeWidgetItem *i : t->displayOrder())
            out << QString(DepartmentTree::depth(i), QLatin1Char('-')) + i->text(0);
        return out;
    }
    // Returns the first open department editor, or null. Tests use null to see that the dialog
    // closed.
    TDepartmentEditForm *editForm() {
        for (TChildForm *c : w->childWindows())
            if (auto *f = qobject_cast<TDepartmentEditForm *>(c))
                return f;
        return nullptr;
    }

private slots:
    void init() {
        // A default Env per test gives a new database, so IDs and names never carry over between
        // tests.
        env = std::make_unique<Env>();
        root = rootDepartment();
        loginAdmin();
        w = mainWindow();
        Org::install(w.get());
    }
    void cleanup() {
        w.reset();
        env.reset();
    }

    // Children sorted by name under their parents; hidden rows left out; the
    // count leaves the root out; one statement whatever the size.
    void treeLoadsSortedWithCount() {
        const int b = addDepartment(QStringLiteral("Бухгалтерия"), root, 1);
        addDepartment(QStringLiteral("Архив"), root, 1);
        addDepartment(QStringLiteral("Касса"), b, 2);
        addDepartment(QStringLiteral("Расчетный отдел"), b, 2);
        // Created hidden; it must not appear in the tree.
        addDepartment(QStringLiteral("Закрытый"), b, 2, false);
        TStructureEditForm *f = structure();
        QCOMPARE(shape(f->tree()),
                 (QStringList{"Организация", "-Архив", "-Бухгалтерия", "--Касса", "--Расчетный отдел"}));
        // Five visible rows minus the root give 4.
        QCOMPARE(f->StatusBar->text(), QStringLiteral("Всего подразделений:  <b>4</b>"));
        QVERIFY(f->tree()->selectedItems().isEmpty());
        // Forty more under Бухгалтерия make 44, and the reload must still cost one statement.
        for (int i = 0; i < 40; ++i)
            addDepartment(QStringLiteral("Отдел %1").arg(i), b, 2);
        Db::resetStatementCount();
        f->reloadTree();
        QCOMPARE(Db::statementCount(), 1);
        QCOMPARE(f->tree()->departmentCount(), 44);
    }

    // The window reads the rights counter with its tree, in one statement,
    // and rights taken away meanwhile still reach its buttons.
    void openingReadsRightsWithTheTree() {
        // Rights are loaded beforehand, so the only statement counted while opening is the tree
        // read that also carries the rights counter.
        session().LoadRights();
        Db::resetStatementCount();
        TStructureEditForm *f = structure();
        QCOMPARE(Db::statementCount(), 1);
        QVERIFY(f->DelBtn->isEnabled());
        f->closeWindow();
        settle();

        // Delete is taken away in the database and rightsChanged is signalled. The next window
        // must pick this up without a new login: delete goes off, rename stays on.
        Db::exec(
            QStringLiteral("update ACCESS set TO_DELETE=0 where KEYWORD='StructureManager' and STATUS_ID=?"),
            {session().StatusId.toInt()});
        Session::rightsChanged();
        f = structure();
        QVERIFY(!f->DelBtn->isEnabled());
        QVERIFY(f->RenameBtn->isEnabled());
    }

    // Children in the order a Russian reader expects: letter case does not
    // count and "Ё" is not put before "А".
    void treeInRussianOrder() {
        // Names are given out of order and with mixed case. The expected order ignores case and
        // puts Ё after Е.
        for (const char *name : {"Жуки", "архив", "Ёлки", "Бюро", "Ежи"})
            addDepartment(QString::fromUtf8(name), root, 1);
        DepartmentTree t;
        t.load();
        QCOMPARE(shape(&t), (QStringList{"Организация", "-архив", "-Бюро", "-Ежи", "-Ёлки", "-Жуки"}));
    }

    // Every picker that shows the tree refuses a scope that is not a list of
    // IDs before anything runs, and leaves no window behind.
    void malformedScopeRefused_data() {
        // Three malformed scopes for each of the three pickers: an always-true condition, a second
        // statement, and lower-case id.
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("scope");
        for (const char *picker : {"department", "post", "worker"}) {
            QTest::addRow("%s, injection", picker) << picker << "ID=1 or 1=1";
            QTest::addRow("%s, statement", picker) << picker << "ID=1); delete from USERS where (1=1";
            QTest::addRow("%s, lower case", picker) << picker << "id=1";
        }
    }
    void malformedScopeRefused() {
        QFETCH(QString, picker);
        QFETCH(QString, scope);
        // The probe gives the picker a caller number, and after the refusal it must be the only
        // child window left.
        ProbeForm *probe = ProbeForm::open(w.get());
        const int n = probe->windowNumber();
        Db::resetStatementCount();
        bool refused = false;
        // Each picker must throw invalid_argument before running any statement, so the statement
        // count stays 0.
        try {
            if (picker == QLatin1String("department"))
                TDepartmentForm::open(w.get(), n, 51, scope);
            else if (picker == QLatin1String("post"))
                TSelectPostForm::open(w.get(), n, 53, scope);
            else
                TSelectWorkerForm::open(w.get(), n, 6, scope, QStringLiteral("Выбор"),
                                        QStringLiteral("MissionSelectWorkerForm"));
        } catch (const std::invalid_argument &) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(Db::statementCount(), 0);
        settle();
        QCOMPARE(w->childWindows(), QList<TChildForm *>({probe}));
    }

    // A scope keeps only its departments; one whose parent is outside the
    // tree goes under the node last chosen as current.
    void treeWithScope() {
        const int a = addDepartment(QStringLiteral("А"), root, 1);
        const int a1 = addDepartment(QStringLiteral("А1"), a, 2);
        const int b = addDepartment(QStringLiteral("Б"), root, 1);
        const int b1 = addDepartment(QStringLiteral("Б1"), b, 2);
        // With true as the second argument the tree gets an extra first item. The expected shape
        // has that item and А both at depth 0.
        DepartmentTree t(nullptr, true);
        // Only А, А1 and Б1 are in scope; neither the root nor Б is.
        t.load(scopeCondition({a, a1, b1}));
        QCOMPARE(shape(&t), (QStringList{"(все подразделения)", "А", "-А1", "-Б1"}));
        QCOMPARE(t.departmentCount(), 2);
    }

    // Parent names are looked up among all rows, so a department under a
    // hidden parent that shares a visible one's name hangs under the visible one.
    void treeResolvesRepeatedNames() {
        const int x = addDepartment(QStringLiteral("Склад"), root, 1);
        const int old = addDepartment(QStringLiteral("Цех"), x, 2, false);
        addDepartment(QStringLiteral("Цех"), root, 1);
        // Участок's stored parent is the hidden Цех, yet it must show under the visible Цех.
        addDepartment(QStringLiteral("Участок"), old, 3);
        DepartmentTree t;
        t.load();
        QCOMPARE(shape(&t), (QStringList{"Организация", "-Склад", "-Цех", "--Участок"}));
    }

    // A large tree over the network costs no more round trips than a bare
    // select of the same rows: carrying each parent's name along (a second
    // wide column) made it nearly twice as many.
    void largeTreeRoundTrips() {
        ProxiedClient client;
        // Skips when the proxied client cannot be set up, reporting what is missing.
        if (!client.missing.isEmpty())
            QSKIP(qPrintable(client.missing));
        Db::Use u(client.connection);
        // Makes a top node and then 2000 departments under it, inserted in one execute block.
        const int top = Db::insertReturningId(
            QStringLiteral("insert into DEPARTMENT (NAME, N_LEVEL, VISIBLE) values (?, 0, 1) returning ID"),
            {QStringLiteral("Головная")});
        Db::exec(QStringLiteral("execute block (P integer = ?) as declare i integer = 0; begin "
                                "while (i < 2000) do begin insert into DEPARTMENT (NAME, N_LEVEL, PARENT_ID, "
                                "VISIBLE) values ('Отдел ' || :i, 1, :P, 1); i = i + 1; end end"),
                 {top});
        // Baseline: the same visible rows with only ID, NAME and PARENT_ID.
        const QString bare = QStringLiteral("select ID, NAME, PARENT_ID from DEPARTMENT where VISIBLE=1 "
                                            "order by N_LEVEL, ID");
        // Counts the proxy's round trips for the second run of f only.
        auto trips = [&client](const std::function<void()> &f) {
            f(); // prepared first: only the reading counts
            const qint64 before = client.proxy->roundTrips();
            f();
            return client.proxy->roundTrips() - before;
        };
        DepartmentTree t;
        const qint64 tree = trips([&t] { t.load(); });
        int rows = 0;
        const qint64 plain = trips([&] { rows = Db::select(bare).size(); });
        // The tree load must need no more round trips than the bare select, e.g. 12 against 12
        // passes and 13 against 12 fails.
        QVERIFY2(tree <= plain, qPrintable(QStringLiteral("%1 > %2").arg(tree).arg(plain)));
        // Every row shown (the count leaves out the first top node).
        QCOMPARE(t.departmentCount(), rows - 1);
        // More than 2000 rows: the 2000 inserted, plus the top node and the root.
        QVERIFY(rows > 2000);
    }

    void createInheritsAbbreviationFromGrandparent() {
        // Служба's abbreviation is cleared, so a department made under it takes ДИР from Дирекция
        // two levels up and gets level 3.
        const int g = addDepartment(QStringLiteral("Дирекция"), root, 1);
        setAbbreviation(g, QStringLiteral("ДИР"));
        const int p = addDepartment(QStringLiteral("Служба"), g, 2);
        setAbbreviation(p, QString());
        TStructureEditForm *f = structure();
        QVERIFY(f->tree()->selectByName(QStringLiteral("Служба")));
        // With Служба selected, AddBtnClick opens the editor titled for a new department.
        f->AddBtnClick();
        TDepartmentEditForm *e = editForm();
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Новое подразделение"));
        QCOMPARE(e->OKBtn->text(), QStringLiteral("Создать"));
        e->Value->setText(QStringLiteral("Группа"));
        e->OKBtnClick();
        settle();
        QCOMPARE(abbreviation(QStringLiteral("Группа")), QStringLiteral("ДИР"));
        QCOMPARE(level(QStringLiteral("Группа")), 3);
        // The new department shows in the reloaded tree.
        QVERIFY(f->tree()->selectByName(QStringLiteral("Группа")));
    }

    // A chain without any abbreviation, even one that loops, stores empty text.
    void inheritedAbbreviationWalkEnds() {
        // The root and Ветка have no abbreviation. Петля 1 and Петля 2 are made each other's
        // parent, so a walk up from Петля 2 never reaches the root.
        setAbbreviation(root, QString());
        const int a = addDepartment(QStringLiteral("Ветка"), root, 1);
        setAbbreviation(a, QString());
        const int l1 = addDepartment(QStringLiteral("Петля 1"), 0, 1);
        const int l2 = addDepartment(QStringLiteral("Петля 2"), l1, 2);
        Db::exec(QStringLiteral("update DEPARTMENT set PARENT_ID=?, ABBREVIATE='' where ID=?"), {l2, l1});
        setAbbreviation(l2, QString());
        TStructureEditForm *f = structure();
        // Creating under each one must still finish and store an empty abbreviation.
        for (const QString &parent : {QStringLiteral("Ветка"), QStringLiteral("Петля 2")}) {
            TDepartmentEditForm::openCreate(w.get(), parent);
            TDepartmentEditForm *e = editForm();
            e->Value->setText(QStringLiteral("Под ") + parent);
            e->OKBtnClick();
            settle();
            QCOMPARE(abbreviation(QStringLiteral("Под ") + parent), QString());
        }
        Q_UNUSED(f);
    }

    void duplicateNamesAndReuse() {
        // A name used only by a hidden department is accepted, while a visible name is refused and
        // the editor stays open.
        addDepartment(QStringLiteral("Снабжение"), root, 1, false);
        addDepartment(QStringLiteral("Сбыт"), root, 1);
        TStructureEditForm *f = structure();
        Msg::Recorder rec;
        f->AddBtnClick();
        TDepartmentEditForm *e = editForm();
        e->Value->setText(QStringLiteral("Сбыт"));
        e->OKBtnClick();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].text, QStringLiteral("Подразделение с данным названием уже существует!"));
        QCOMPARE(rec.shown[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(editForm(), e); // stays open
        e->Value->setText(QStringLiteral("Снабжение"));
        e->OKBtnClick();
        settle();
        QCOMPARE(rec.shown.size(), 1);
        // Two rows named Снабжение now exist: the hidden one and the new one.
        QCOMPARE(
            Db::scalar(QStringLiteral("select count(*) from DEPARTMENT where NAME=?"), {"Снабжение"}).toInt(),
            2);
        QVERIFY(!editForm());
    }

    // Editing: the root must keep an abbreviation; a name with a quote is
    // saved; an empty abbreviation takes the parent's.
    void editRules() {
        const int d = addDepartment(QStringLiteral("Отдел"), root, 1);
        TStructureEditForm *f = structure();
        Msg::Recorder rec;
        f->RenameBtnClick(); // nothing selected: the root
        TDepartmentEditForm *e = editForm();
        QCOMPARE(e->windowTitle(), QStringLiteral("Редактирование подразделения: Организация"));
        QCOMPARE(e->OKBtn->text(), QStringLiteral("Сохранить"));
        // Clearing the root's abbreviation is refused with one box.
        e->Abbreviate->clear();
        e->OKBtnClick();
        QCOMPARE(rec.shown.value(0).text,
                 QStringLiteral("Источник подразделений должен иметь аббревиатуру!"));
        e->closeWindow();
        settle();
        QVERIFY(f->tree()->selectByName(QStringLiteral("Отдел")));
        f->RenameBtnClick();
        e = editForm();
        // A name with both kinds of quote must be saved as typed. With the abbreviation cleared,
        // it takes the root's, the department's parent.
        e->Value->setText(QStringLiteral("Отдел \"Д'Артаньян\""));
        e->Abbreviate->clear();
        e->OKBtnClick();
        settle();
        QCOMPARE(Db::scalar(QStringLiteral("select NAME from DEPARTMENT where ID=?"), {d}).toString(),
                 QStringLiteral("Отдел \"Д'Артаньян\""));
        QCOMPARE(Db::scalar(QStringLiteral("select ABBREVIATE from DEPARTMENT where ID=?"), {d}).toString(),
                 abbreviation(QStringLiteral("Организация")));
        QVERIFY(f->tree()->selectByName(QStringLiteral("Отдел \"Д'Артаньян\"")));
    }

    // A three-level branch moved two levels up: every level lowered by two.
    void moveBranchUp() {
        const int a = addDepartment(QStringLiteral("А"), root, 1);
        const int b = addDepartment(QStringLiteral("Б"), a, 2);
        const int c = addDepartment(QStringLiteral("В"), b, 3);
        const int d = addDepartment(QStringLiteral("Г"), c, 4);
        const int e = addDepartment(QStringLiteral("Д"), d, 5);
        addDepartment(QStringLiteral("Е"), e, 6);
        addDepartment(QStringLiteral("Ж"), b, 3); // sibling after the branch
        TStructureEditForm *f = structure();
        // Г is moved under А: Г goes from 4 to 2, Д from 5 to 3 and Е from 6 to 4, while Ж, В's
        // sibling under Б, keeps 3.
        QVERIFY(f->tree()->selectByName(QStringLiteral("Г")));
        f->MoveBtnClick();
        auto *m = qobject_cast<TSelectDepartmentForm *>(w->activeChild());
        QVERIFY(m);
        QCOMPARE(m->windowTitle(), QStringLiteral("Перемещение подразделения: Г"));
        QVERIFY(m->tree()->selectByName(QStringLiteral("А")));
        m->MoveBtnClick();
        settle();
        QCOMPARE(level(QStringLiteral("Г")), 2);
        QCOMPARE(level(QStringLiteral("Д")), 3);
        QCOMPARE(level(QStringLiteral("Е")), 4);
        QCOMPARE(level(QStringLiteral("Ж")), 3);
        QCOMPARE(Db::scalar(QStringLiteral("select PARENT_ID from DEPARTMENT where ID=?"), {d}).toInt(), a);
        // In the reloaded tree Г follows Б among А's children.
        QCOMPARE(shape(f->tree()),
                 (QStringList{"Организация", "-А", "--Б", "---В", "---Ж", "--Г", "---Д", "----Е"}));
    }

    // The tree changes behind open dialogs: the move, the create dialog and
    // the deletion act on the tree as stored when they write. Another
    // workplace's change is a plain write on this connection here.
    void movedBranchTakesChildrenAddedMeanwhile() {
        const int a = addDepartment(QStringLiteral("А"), root, 1);
        const int b = addDepartment(QStringLiteral("Б"), a, 2);
        const int c = addDepartment(QStringLiteral("В"), root, 1);
        addDepartment(QStringLiteral("Г"), c, 2);
        TStructureEditForm *f = structure();
        QVERIFY(f->tree()->selectByName(QStringLiteral("Б")));
        f->MoveBtnClick();
        auto *m = qobject_cast<TSelectDepartmentForm *>(w->activeChild());
        QVERIFY(m);
        // Created while the dialog is open: the dialog's tree has no "Б" children.
        const int child = addDepartment(QStringLiteral("Новый"), b, 3);
        addDepartment(QStringLiteral("Внук"), child, 4);
        QVERIFY(m->tree()->selectByName(QStringLiteral("Г")));
        // Б moves under Г, which is at level 2, so Б becomes 3. Новый and Внук, made after the
        // dialog read its tree, become 4 and 5.
        m->MoveBtnClick();
        settle();
        QCOMPARE(level(QStringLiteral("Б")), 3);
        QCOMPARE(level(QStringLiteral("Новый")), 4);
        QCOMPARE(level(QStringLiteral("Внук")), 5);
        QCOMPARE(shape(f->tree()),
                 (QStringList{"Организация", "-А", "-В", "--Г", "---Б", "----Новый", "-----Внук"}));
    }

    // The department hidden after the dialog opened: the one being moved, the move target, or the
    // parent of a new department.
    void staleDialogsRefuseWhatIsGone_data() {
        QTest::addColumn<QString>("gone");
        QTest::newRow("moved department") << QStringLiteral("Б");
        QTest::newRow("move target") << QStringLiteral("В");
        QTest::newRow("parent of a new one") << QStringLiteral("А");
    }
    void staleDialogsRefuseWhatIsGone() {
        QFETCH(QString, gone);
        const int a = addDepartment(QStringLiteral("А"), root, 1);
        addDepartment(QStringLiteral("Б"), root, 1);
        addDepartment(QStringLiteral("В"), root, 1);
        TStructureEditForm *f = structure();
        Msg::Recorder rec;
        // Only the А case goes through the create dialog; the other two open the move dialog on Б.
        const bool create = gone == QStringLiteral("А");
        QVERIFY(f->tree()->selectByName(create ? QStringLiteral("А") : QStringLiteral("Б")));
        if (create)
            f->AddBtn->click();
        else
            f->MoveBtnClick();
        // Hidden directly in the database after the dialog opened.
        Db::exec(QStringLiteral("update DEPARTMENT set VISIBLE=0 where NAME=?"), {gone});
        if (create) {
            TDepartmentEditForm *e = editForm();
            QVERIFY(e);
            e->Value->setText(QStringLiteral("Под А"));
            e->OKBtnClick();
            // Nothing was created under the hidden А.
            QCOMPARE(
                Db::scalar(QStringLiteral("select count(*) from DEPARTMENT where PARENT_ID=?"), {a}).toInt(),
                0);
        } else {
            auto *m = qobject_cast<TSelectDepartmentForm *>(w->activeChild());
            QVERIFY(m && m->tree()->selectByName(QStringLiteral("В")));
            m->MoveBtnClick();
            // Б stays under the root.
            QCOMPARE(Db::scalar(QStringLiteral("select PARENT_ID from DEPARTMENT where NAME=?"),
                                {QStringLiteral("Б")})
                         .toInt(),
                     root);
        }
        // Either way, one box says the department was not found.
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].text, QStringLiteral("Подразделение не найдено!"));
        settle();
        QVERIFY(!f->tree()->selectByName(gone)); // the window shows the tree as it is now
    }

    // A child added elsewhere after the tree was loaded blocks the deletion.
    void deleteChecksStoredChildren() {
        const int a = addDepartment(QStringLiteral("А"), root, 1);
        TStructureEditForm *f = structure();
        QVERIFY(f->tree()->selectByName(QStringLiteral("А")));
        // Б is added after the window loaded its tree, so only a check of the stored rows can see
        // it.
        addDepartment(QStringLiteral("Б"), a, 2);
        Msg::Recorder rec;
        f->DelBtn->click();
        QCOMPARE(rec.shown.size(), 2); // the question, then the refusal
        QCOMPARE(rec.shown[1].text,
                 QStringLiteral("Не следует удалять подразделение, содержащее дочерние отделы!"));
        QCOMPARE(level(QStringLiteral("А")), 1);
        // After the refusal the tree shows Б under А.
        QCOMPARE(shape(f->tree()), (QStringList{"Организация", "-А", "--Б"}));
    }

    void moveIntoOwnBranchOrOntoItself() {
        // Moving А under its grandchild В is refused with a logic-error box. Moving А onto itself
        // shows nothing more and leaves the dialog open.
        const int a = addDepartment(QStringLiteral("А"), root, 1);
        const int b = addDepartment(QStringLiteral("Б"), a, 2);
        addDepartment(QStringLiteral("В"), b, 3);
        TStructureEditForm *f = structure();
        QVERIFY(f->tree()->selectByName(QStringLiteral("А")));
        Msg::Recorder rec;
        f->MoveBtnClick();
        auto *m = qobject_cast<TSelectDepartmentForm *>(w->activeChild());
        QVERIFY(m->tree()->selectByName(QStringLiteral("В")));
        m->MoveBtnClick();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Логическая ошибка"));
        QVERIFY(rec.shown[0].text.endsWith(QStringLiteral("разветвлениями!\nДействие отменено.")));
        QVERIFY(m->tree()->selectByName(QStringLiteral("А")));
        m->MoveBtnClick();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(w->activeChild(), m); // still open, nothing changed
        QCOMPARE(level(QStringLiteral("В")), 3);
        QCOMPARE(Db::scalar(QStringLiteral("select PARENT_ID from DEPARTMENT where ID=?"), {a}).toInt(),
                 root);
    }

    void deleteLeafAndRefuseNode() {
        // The tree already shows А's child, so the first box is the refusal with no question
        // before it. For the leaf Б, a No answer keeps it and a Yes answer hides it.
        const int a = addDepartment(QStringLiteral("А"), root, 1);
        addDepartment(QStringLiteral("Б"), a, 2);
        TStructureEditForm *f = structure();
        Msg::Recorder rec;
        QVERIFY(f->tree()->selectByName(QStringLiteral("А")));
        f->DelBtnClick();
        QCOMPARE(rec.shown.value(0).text,
                 QStringLiteral("Не следует удалять подразделение, содержащее дочерние отделы!"));
        QCOMPARE(rec.shown.value(0).title, QStringLiteral("Логическая ошибка"));
        QVERIFY(f->tree()->selectByName(QStringLiteral("Б")));
        rec.answerNext(QMessageBox::No);
        f->DelBtnClick();
        QCOMPARE(level(QStringLiteral("Б")), 2); // still there
        rec.answerNext(QMessageBox::Yes);
        QVERIFY(f->tree()->selectByName(QStringLiteral("Б")));
        f->DelBtnClick();
        QCOMPARE(rec.shown.last().title, QStringLiteral("Подтверждение удаления"));
        QCOMPARE(rec.shown.last().text,
                 QStringLiteral("Внимание! Вы действительно хотите удалить подразделение?"));
        QCOMPARE(Db::scalar(QStringLiteral("select VISIBLE from DEPARTMENT where NAME=?"), {"Б"}).toInt(), 0);
        QVERIFY(!f->tree()->selectByName(QStringLiteral("Б")));
        // Only А remains besides the root.
        QCOMPARE(f->StatusBar->text(), QStringLiteral("Всего подразделений:  <b>1</b>"));
    }

    void findOrder_data() {
        // The search begins at the item after start and wraps, so start itself is examined last.
        // For "кадров" from 0 going down, items 1, 2 and 3 fail and 0 is found. -1 means nothing
        // matched.
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("down");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<int>("expected");
        // names: 0 "Отдел кадров", 1 "Бухгалтерия", 2 "отдел снабжения", 3 "Служба качества"
        QTest::newRow("down from first: second first") << 0 << true << "отдел" << false << false << 2;
        QTest::newRow("down: first last") << 0 << true << "кадров" << false << false << 0;
        QTest::newRow("up from last") << 3 << false << "отдел" << false << false << 2;
        QTest::newRow("up wraps") << 1 << false << "качества" << false << false << 3;
        // With case on, "Отдел" skips the lower-case item 2 and wraps round to 0.
        QTest::newRow("case on") << 0 << true << "Отдел" << true << false << 0;
        QTest::newRow("whole word inside") << 0 << true << "качества" << false << true << 3;
        // A whole word must sit between word edges, so "ачества" inside "качества" finds nothing.
        QTest::newRow("whole word partial") << 0 << true << "ачества" << false << true << -1;
        QTest::newRow("none") << 0 << true << "склад" << false << false << -1;
    }
    void findOrder() {
        QFETCH(int, start);
        QFETCH(bool, down);
        QFETCH(QString, text);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(int, expected);
        const QStringList names{"Отдел кадров", "Бухгалтерия", "отдел снабжения", "Служба качества"};
        // findIndex is static and needs no window.
        QCOMPARE(TStructureEditForm::findIndex(names, start, down, text, matchCase, wholeWord), expected);
    }

    // Through the dialog: with nothing selected the first node is examined last.
    void findThroughDialog() {
        addDepartment(QStringLiteral("Отдел А"), root, 1);
        TStructureEditForm *f = structure();
        f->FindBtnClick();
        TDepartmentFindDialog *d = f->findDialog();
        QVERIFY(d && d->isVisible());
        // With nothing selected, the root is examined last, yet it is the only match here.
        d->FindText->setText(QStringLiteral("организ"));
        d->FindNextBtn->click();
        QCOMPARE(f->tree()->selectedName(), QStringLiteral("Организация"));
        Msg::Recorder rec;
        // A text with no match shows one box and hides the dialog.
        d->FindText->setText(QStringLiteral("нет такого"));
        d->FindNextBtn->click();
        QCOMPARE(rec.shown.value(0).text, QStringLiteral("Поиск завершен."));
        QVERIFY(!d->isVisible());
    }

    void rightsDisableButtons() {
        const int status = addStatus(QStringLiteral("Читатель"));
        // Only the first flag is set. After afterLogin and the side button, add and find stay on
        // while rename, move and delete go off.
        grant(status, QStringLiteral("StructureManager"), 1, 0, 0);
        loginAs(addUser(QStringLiteral("Читатель Ч. Ч."), QStringLiteral("rd"), QStringLiteral("x"), root,
                        status));
        w->afterLogin();
        w->sideButton(QStringLiteral("StructureManagerBtn"))->click();
        auto *f = qobject_cast<TStructureEditForm *>(w->findChildWindow(QStringLiteral("StructureEditForm")));
        QVERIFY(f);
        QVERIFY(f->AddBtn->isEnabled());
        QVERIFY(!f->RenameBtn->isEnabled());
        QVERIFY(!f->MoveBtn->isEnabled());
        QVERIFY(!f->DelBtn->isEnabled());
        QVERIFY(f->FindBtn->isEnabled());
        f->tree()->selectByName(QStringLiteral("Организация"));
        // Calling the rename handler directly still opens no editor, so the handler checks rights
        // too.
        f->RenameBtnClick();
        QVERIFY(!editForm());
    }

    void pickerReplies_data() {
        // The reply's keys follow kind: 1 gives the name at key 1, and 51 gives the name at 51 and
        // the ID at 52.
        QTest::addColumn<int>("kind");
        QTest::newRow("name") << 1;
        QTest::newRow("name and id") << 51;
    }
    void pickerReplies() {
        QFETCH(int, kind);
        const int a = addDepartment(QStringLiteral("Отдел продаж"), root, 1);
        // The hidden namesake is left out, so the scoped tree counts 1.
        addDepartment(QStringLiteral("Отдел продаж"), root, 1, false);
        ProbeForm *probe = ProbeForm::open(w.get());
        TDepartmentForm *p =
            TDepartmentForm::open(w.get(), probe->windowNumber(), kind, scopeCondition({root, a}));
        QCOMPARE(p->tree()->departmentCount(), 1);
        p->SelectBtnClick(); // nothing selected: no reply, stays
        QVERIFY(w->findChildWindow(p->windowName()));
        QVERIFY(p->tree()->selectByName(QStringLiteral("Отдел продаж")));
        p->SelectBtnClick();
        settle();
        w->showChild(probe);
        if (kind == 1) {
            QCOMPARE(probe->received, (QMap<int, QString>{{1, "Отдел продаж"}}));
        } else {
            QCOMPARE(probe->received, (QMap<int, QString>{{51, "Отдел продаж"}, {52, QString::number(a)}}));
        }
    }

    // A picker whose caller has closed answers nobody, not the window that
    // took the caller's number since.
    void pickerOfClosedCallerStaysSilent() {
        // The caller closes and a new probe takes over its window number. The picker's reply must
        // not reach the new probe.
        ProbeForm *caller = ProbeForm::open(w.get(), QStringLiteral("ProbeA"));
        const int number = caller->windowNumber();
        TDepartmentForm *p = TDepartmentForm::open(w.get(), number, 1);
        caller->closeWindow();
        settle();
        ProbeForm *other = ProbeForm::open(w.get(), QStringLiteral("ProbeB"));
        // The new probe really got the closed caller's number, so the check below is meaningful.
        QCOMPARE(other->windowNumber(), number);
        QVERIFY(p->tree()->selectByName(QStringLiteral("Организация")));
        p->SelectBtnClick();
        settle();
        w->showChild(other);
        QVERIFY(other->received.isEmpty());
    }
};

ORVELIN_TEST_MAIN(TstDepartments)
#include "tst_departments.moc"
