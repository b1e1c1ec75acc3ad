/*
 * Qt Test suite that drives the status-rights windows through a main window and checks both what
 * the widgets show and what lands in the ACCESS, STATUS and USERS tables. init builds a fresh
 * environment, a message recorder and an administrator who holds every StatusManager flag, logs
 * that administrator in and creates the main window. cleanup tears these down in reverse order.
 * Each test opens forms through the manager window or the forms' static open functions, clicks
 * their buttons, and reads the database back through the static helpers. The recorder's shown list
 * collects every message box, so an empty list means the test body raised none.
 */
#include "tests/support/ProbeForm.h"
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "org/StatusData.h"
#include "org/TStatusDeleteForm.h"
#include "org/TStatusEditForm.h"
#include "org/TStatusManagerForm.h"
#include "org/TStatusNameForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

using namespace TestSupport;

class TstStatuses : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Records each message box shown; answerNext presets the reply to the next one, which
    // deleteWithoutHoldersAsks uses to say No and then Yes.
    std::unique_ptr<Msg::Recorder> rec;
    // Parent of every child window the tests open; windows<T> reads its child list, so it must
    // exist before any helper runs.
    std::unique_ptr<TGenMDIForm> mw;
    // Id of the status created in init with read, change and delete on StatusManager;
    // rightsReadAgainOnlyWhenChanged edits its ACCESS row directly.
    int adminStatus = 0;

    // Collects the main window's children of type T in the order childWindows gives them, using
    // qobject_cast so other forms are skipped; an empty list means none is open.
    template <class T> QList<T *> windows() const {
        QList<T *> found;
        for (TChildForm *w : mw->childWindows())
            if (auto *t = qobject_cast<T *>(w))
                found << t;
        return found;
    }
    // Yields the window only when exactly one of type T is open, so a duplicate window makes
    // callers get nullptr and fail their QVERIFY just as a missing one does.
    template <class T> T *window() const {
        const QList<T *> found = windows<T>();
        return found.size() == 1 ? found.first() : nullptr;
    }

    // closingListClosesItsWindows expects a second call to return the same window, so repeated
    // calls do not stack manager windows.
    TStatusManagerForm *manager() { return TStatusManagerForm::open(mw.get()); }

    // Returns nullptr when the title is not in the list; otherwise it clicks Edit and returns the
    // editor, which is again nullptr if zero or several editors are open.
    TStatusEditForm *openEditor(const QString &title) {
        TStatusManagerForm *m = manager();
        if (!m->selectTitle(title))
            return nullptr;
        m->EditBtn->click();
        return window<TStatusEditForm>();
    }

    // Matches the category text exactly and makes it current, which is what makes the editor
    // switch the grid to that category; false means no such entry, so QVERIFY(choose(...)) also
    // checks that the category is offered.
    static bool choose(TStatusEditForm *e, const QString &category) {
        const QList<QListWidgetItem *> items = e->CategoryList->findItems(category, Qt::MatchExactly);
        if (items.isEmpty())
            return false;
        e->CategoryList->setCurrentItem(items.first());
        return true;
    }
    // Linear scan of the keyword column; heading rows have no keyword item and are skipped by the
    // null check, the first match wins, and -1 means the keyword is not in the shown category.
    static int rowOf(QTableWidget *grid, const QString &keyword) {
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->item(row, TStatusEditForm::KeywordColumn) &&
                grid->item(row, TStatusEditForm::KeywordColumn)->text() == keyword)
                return row;
        return -1;
    }
    // flag: 0 read, 1 change, 2 delete. -1 when the box is not shown.
    static int state(TStatusEditForm *e, const QString &keyword, int flag) {
        const int row = rowOf(e->RightsGrid, keyword);
        const QTableWidgetItem *box =
            row < 0 ? nullptr : e->RightsGrid->item(row, TStatusEditForm::FirstFlagColumn + flag);
        return box ? (box->checkState() == Qt::Checked ? 1 : 0) : -1;
    }
    // Returns false when the row or box is missing, so a passing QVERIFY(set(...)) proves the box
    // exists. setCheckState makes the table emit itemChanged, so the editor reacts as it would to
    // a click.
    static bool set(TStatusEditForm *e, const QString &keyword, int flag, bool on) {
        const int row = rowOf(e->RightsGrid, keyword);
        QTableWidgetItem *box =
            row < 0 ? nullptr : e->RightsGrid->item(row, TStatusEditForm::FirstFlagColumn + flag);
        if (!box)
            return false;
        box->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        return true;
    }
    // "read/change/delete" of each ACCESS row of the keyword, rows joined by ";".
    static QString stored(int statusId, const QString &keyword) {
        QStringList rows;
        for (const Row r : Db::select("select TO_READ, TO_WRITE, TO_DELETE from ACCESS "
                                      "where STATUS_ID=? and KEYWORD=? order by ID",
                                      {statusId, keyword}))
            rows << QStringLiteral("%1/%2/%3")
                        .arg(r.toInt("TO_READ"))
                        .arg(r.toInt("TO_WRITE"))
                        .arg(r.toInt("TO_DELETE"));
        return rows.join(';');
    }
    // Titles in list order, so comparisons also check sorting and which statuses are hidden.
    static QStringList listed(TStatusManagerForm *m) {
        QStringList titles;
        for (int i = 0; i < m->StatusList->count(); ++i)
            titles << m->StatusList->item(i)->text();
        return titles;
    }
    // Builds a catalogue category: one group, then subgroup i titled "<title> i+1" holding
    // rightsPerSubgroup[i] rights keyed Test<g>_<i>_<k>. For example, {1, 0, 1} with g = 7 gives
    // three subgroups with keywords Test7_0_0 and Test7_2_0, and the middle one stays empty.
    // Putting the group id in the keyword keeps keywords distinct across groups.
    static int addGroup(const QString &title, int type, const QList<int> &rightsPerSubgroup) {
        const int g = Db::insertReturningId(
            "insert into RIGHT_GROUP (TITLE, ACCESS_TYPE) values (?, ?) returning ID", {title, type});
        for (int i = 0; i < rightsPerSubgroup.size(); ++i) {
            const int s = Db::insertReturningId(
                "insert into RIGHT_SUBGROUP (TITLE, RIGHT_GROUP_ID) values (?, ?) returning ID",
                {QStringLiteral("%1 %2").arg(title).arg(i + 1), g});
            for (int k = 0; k < rightsPerSubgroup.at(i); ++k)
                Db::exec("insert into RIGHT_LIST (TITLE, KEYWORD, RIGHT_SUBGROUP_ID) values (?, ?, ?)",
                         {QStringLiteral("Право %1").arg(k + 1),
                          QStringLiteral("Test%1_%2_%3").arg(g).arg(i).arg(k), s});
        }
        return g;
    }
    // Formats a user's status id and visibility as "status/visible", e.g. "5/0" for a hidden user
    // still holding status 5.
    static QString userRow(int id) {
        const Rows r = Db::select("select STATUS_ID, VISIBLE from USERS where ID=?", {id});
        return QStringLiteral("%1/%2").arg(r.first().toInt("STATUS_ID")).arg(r.first().toInt("VISIBLE"));
    }
    // A deleted status keeps its row and only gets VISIBLE 0, so tests read this flag instead of
    // counting rows.
    static int visible(int statusId) {
        return Db::scalar("select VISIBLE from STATUS where ID=?", {statusId}).toInt();
    }

private slots:
    // Qt Test runs this before each test function. The environment must exist before statuses and
    // users are inserted, and the login precedes mainWindow. Clearing shown drops any message
    // boxes raised during setup, so only those from the test body count.
    void init() {
        env = std::make_unique<Env>();
        rec = std::make_unique<Msg::Recorder>();
        adminStatus = addStatus("Администратор");
        grant(adminStatus, "StatusManager", 1, 1, 1);
        loginAs(addUser("Админов Админ Админович", "adm", "x", rootDepartment(), adminStatus));
        mw = mainWindow();
        rec->shown.clear();
    }
    // Qt Test runs this after each test function.
    void cleanup() {
        // Frames of closed windows go before the main window does.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mw.reset();
        // A second flush deletes objects posted for deletion while the main window itself was
        // destroyed; only after that are the recorder and the environment released.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        rec.reset();
        env.reset();
    }

    // Boxes of every category looked at survive until saving, whatever was shown last.
    void rightsKeptAcrossCategories() {
        // The grant gives delete only, so the editor must start with just that flag checked.
        const int st = addStatus("Оператор");
        grant(st, "StructureManager", 0, 0, 1);
        TStatusEditForm *e = openEditor("Оператор");
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Формирование статуса полномочий: Оператор"));
        QCOMPARE(e->StatusBar->text(), QStringLiteral("<b>Оператор</b>"));

        QVERIFY(choose(e, "Администрирование"));
        // shownType reports which kind of category the grid shows; this one has three flag
        // columns.
        QCOMPARE(e->shownType(), 3);
        QCOMPARE(state(e, "StructureManager", 2), 1);
        QCOMPARE(state(e, "StructureManager", 1), 0);
        // Checking change also checks read, which the reselection below confirms.
        QVERIFY(set(e, "StructureManager", 1, true));

        QVERIFY(choose(e, "Документооборот"));
        QCOMPARE(e->shownType(), 1);
        QCOMPARE(e->RightsGrid->horizontalHeaderItem(TStatusEditForm::FirstFlagColumn)->text(),
                 QStringLiteral("Разрешение"));
        // A box in a second category, so two categories now hold unsaved edits.
        QVERIFY(set(e, "DocumentToAll", 0, true));

        QVERIFY(choose(e, "Администрирование"));
        // Switching back shows the earlier edits, including the read flag checked by checking
        // change.
        QCOMPARE(state(e, "StructureManager", 1), 1);
        QCOMPARE(state(e, "StructureManager", 0), 1);
        QVERIFY(choose(e, "Документооборот"));
        QCOMPARE(state(e, "DocumentToAll", 0), 1);

        // Saving closes the editor.
        e->SaveBtn->click();
        QVERIFY(windows<TStatusEditForm>().isEmpty());
        // Updated in place, not duplicated.
        QCOMPARE(stored(st, "StructureManager"), QStringLiteral("1/1/1"));
        QCOMPARE(stored(st, "DocumentToAll"), QStringLiteral("1/0/0"));
        // Shown, never stored before: inserted as unchecked.
        QCOMPARE(stored(st, "PostManager"), QStringLiteral("0/0/0"));
        QCOMPARE(stored(st, "DocumentToOwnDepartment"), QStringLiteral("0/0/0"));
        // Never shown: not written.
        QCOMPARE(stored(st, "MissionToAll"), QString());
        QVERIFY(rec->shown.isEmpty());
    }

    // Checking change checks read and nothing else, while checking delete or read alone checks
    // nothing else.
    void changeChecksViewAndNothingElse() {
        addStatus("Оператор");
        TStatusEditForm *e = openEditor("Оператор");
        QVERIFY(e);
        QVERIFY(choose(e, "Администрирование"));
        QCOMPARE(e->RightsGrid->horizontalHeaderItem(TStatusEditForm::FirstFlagColumn + 1)->text(),
                 QStringLiteral("Изменение"));

        QVERIFY(set(e, "StatusManager", 1, true));
        QCOMPARE(state(e, "StatusManager", 0), 1);
        QCOMPARE(state(e, "StatusManager", 2), 0);
        // Unchecking never unchecks others.
        QVERIFY(set(e, "StatusManager", 1, false));
        QCOMPARE(state(e, "StatusManager", 0), 1);

        // Delete alone leaves read unchecked.
        QVERIFY(set(e, "PostManager", 2, true));
        QCOMPARE(state(e, "PostManager", 0), 0);
        // Read alone leaves change unchecked.
        QVERIFY(set(e, "UserManager", 0, true));
        QCOMPARE(state(e, "UserManager", 1), 0);
    }

    // The administrator lacks DocumentToAll until saving, and after the save still has
    // StatusManager delete, so the reload keeps rights the editor did not touch.
    void savingReloadsSessionRights() {
        TStatusEditForm *e = openEditor("Администратор");
        QVERIFY(e);
        QVERIFY(choose(e, "Документооборот"));
        QVERIFY(set(e, "DocumentToAll", 0, true));
        QVERIFY(!session().canRead("DocumentToAll"));
        e->SaveBtn->click();
        QVERIFY(session().canRead("DocumentToAll"));
        QVERIFY(session().canDelete("StatusManager"));
    }

    void cancelWritesNothing() {
        const int st = addStatus("Оператор");
        TStatusEditForm *e = openEditor("Оператор");
        QVERIFY(e);
        QVERIFY(choose(e, "Документооборот"));
        QVERIFY(set(e, "DocumentToAll", 0, true));
        e->CancelBtn->click();
        QVERIFY(windows<TStatusEditForm>().isEmpty());
        // Zero rows, not even the unchecked rows of the shown category that a save would have
        // inserted.
        QCOMPARE(Db::scalar("select count(*) from ACCESS where STATUS_ID=?", {st}).toInt(), 0);
    }

    // Two generated categories: the insert creates one catalogue entry, and its right's keyword is
    // the prefix followed by the entry's id.
    void generatedCategoryShowsStoredRights_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("schemes") << "Схемы процессов"
                                 << "Запуск процессов по схемам"
                                 << "insert into PLAN_LIST (TITLE, VISIBLE) values (?, ?) returning ID"
                                 << "Plan";
        QTest::newRow("cards") << "Карточки документов"
                               << "Создание документов по карточкам"
                               << "insert into DOCUMENT_CARD (NAME, VISIBLE) values (?, ?) returning ID"
                               << "DocCard";
    }
    // Shown before any other category: the boxes come from the loaded rights.
    void generatedCategoryShowsStoredRights() {
        QFETCH(QString, category);
        QFETCH(QString, heading);
        QFETCH(QString, insert);
        QFETCH(QString, prefix);
        // Entries with VISIBLE 1, 0 and 1; only the first one gets a stored right below.
        const int granted = Db::insertReturningId(insert, {"Договоры", 1});
        const int hidden = Db::insertReturningId(insert, {"Старые", 0});
        const int fresh = Db::insertReturningId(insert, {"Письма", 1});
        const int st = addStatus("Оператор");
        // Grants read only on the first entry.
        grant(st, prefix + QString::number(granted), 1);

        TStatusEditForm *e = openEditor("Оператор");
        QVERIFY(e);
        QVERIFY(choose(e, category));
        QTableWidget *g = e->RightsGrid;
        // Three rows: the heading and the two visible entries; the hidden one is left out.
        QCOMPARE(g->rowCount(), 3);
        QCOMPARE(g->item(0, TStatusEditForm::TitleColumn)->text(), heading);
        // The heading row has a grey background unlike the entry rows.
        QCOMPARE(g->item(0, TStatusEditForm::TitleColumn)->background().color().name(),
                 QStringLiteral("#f4f4f4"));
        QCOMPARE(g->item(1, TStatusEditForm::TitleColumn)->text(), QStringLiteral("Договоры"));
        QCOMPARE(g->item(2, TStatusEditForm::TitleColumn)->text(), QStringLiteral("Письма"));
        QCOMPARE(rowOf(g, prefix + QString::number(hidden)), -1);
        QCOMPARE(state(e, prefix + QString::number(granted), 0), 1);
        QCOMPARE(state(e, prefix + QString::number(fresh), 0), 0);
        // Generated categories show a single flag column after the title and keyword columns.
        QCOMPARE(g->columnCount(), TStatusEditForm::FirstFlagColumn + 1);
        QVERIFY(g->isColumnHidden(TStatusEditForm::KeywordColumn));

        e->SaveBtn->click();
        // On save the granted entry keeps read, and the never-granted visible entry is inserted
        // unchecked.
        QCOMPARE(stored(st, prefix + QString::number(granted)), QStringLiteral("1/0/0"));
        QCOMPARE(stored(st, prefix + QString::number(fresh)), QStringLiteral("0/0/0"));
    }

    // Two administrators edit one status at once: each save writes only the
    // flags its editor changed, so both keep theirs.
    void twoEditorsKeepEachOthersRights() {
        const int st = addStatus("Оператор");
        // Both editors load read only on StructureManager.
        grant(st, "StructureManager", 1, 0, 0);
        // Opening through the static open function twice gives two separate editors for one
        // status.
        TStatusEditForm *first = TStatusEditForm::open(mw.get(), st, "Оператор");
        TStatusEditForm *second = TStatusEditForm::open(mw.get(), st, "Оператор");
        QVERIFY(first && second && first != second);
        QVERIFY(choose(first, "Администрирование"));
        // The first editor changes only delete.
        QVERIFY(set(first, "StructureManager", 2, true));
        QVERIFY(choose(second, "Администрирование"));
        // The second editor clears read and checks PostManager; it still shows delete unchecked.
        QVERIFY(set(second, "StructureManager", 0, false));
        QVERIFY(set(second, "PostManager", 0, true));
        first->SaveBtn->click();
        second->SaveBtn->click();
        // If the second save wrote every shown flag, it would have reset delete to 0; 0/0/1 means
        // each save wrote only its own changes.
        QCOMPARE(stored(st, "StructureManager"), QStringLiteral("0/0/1"));
        QCOMPARE(stored(st, "PostManager"), QStringLiteral("1/0/0"));
        QVERIFY(rec->shown.isEmpty());
    }

    // "Редактировать" opens the editor in three statements: the status, its
    // rights and the whole catalogue.
    void editorOpensInThreeStatements() {
        addStatus("Оператор");
        TStatusManagerForm *m = manager();
        QVERIFY(m->selectTitle("Оператор"));
        // The counter is reset after the selection, so only statements run by the Edit click are
        // counted; QVERIFY2 prints the real count on failure.
        Db::resetStatementCount();
        m->EditBtn->click();
        QVERIFY(window<TStatusEditForm>());
        QVERIFY2(Db::statementCount() <= 3, qPrintable(QString::number(Db::statementCount())));
    }

    // The session reads its rights again only when something they derive
    // from changed: otherwise one statement tells it so.
    void rightsReadAgainOnlyWhenChanged() {
        // The first load primes the session, so the next load has nothing new to read.
        session().LoadRights();
        Db::resetStatementCount();
        session().LoadRights();
        // With nothing changed, one statement is all the reload may run.
        QCOMPARE(Db::statementCount(), 1);
        QVERIFY(session().canDelete("StatusManager"));
        // Changes the administrator's own right directly in the database, with no window involved.
        Db::exec("update ACCESS set TO_DELETE=0 where STATUS_ID=? and KEYWORD='StatusManager'",
                 {adminStatus});
        session().LoadRights();
        QVERIFY(!session().canDelete("StatusManager"));
        // The list window applies them when it reloads them.
        TStatusManagerForm *m = manager();
        QVERIFY(!m->DeleteBtn->isEnabled());
    }

    // Opening a catalogue category costs nothing, however many headings it
    // has: the editor read the whole catalogue when it opened.
    void categoryLoadIsBounded() {
        // One subgroup with two rights, and below it thirty subgroups with two rights each.
        addGroup("Малая", 1, {2});
        QList<int> many;
        for (int i = 0; i < 30; ++i)
            many << 2;
        addGroup("Большая", 1, many);
        addStatus("Оператор");
        TStatusEditForm *e = openEditor("Оператор");
        QVERIFY(e);
        // Counts the statements run while switching to a category; -1 marks a missing category so
        // it cannot pass as a cost of 0.
        auto cost = [e](const QString &category) {
            const qint64 before = Db::statementCount();
            if (!choose(e, category))
                return qint64(-1);
            return Db::statementCount() - before;
        };
        const qint64 small = cost("Малая");
        const qint64 large = cost("Большая");
        QCOMPARE(small, 0);
        QCOMPARE(large, 0);

        QTableWidget *g = e->RightsGrid;
        // The grid holds the last category chosen: 30 headings plus 60 rights gives 90 rows.
        // Heading k sits at row 3(k-1), so heading 30 is at row 87 and its first right at row 88.
        QCOMPARE(g->rowCount(), 90);
        QCOMPARE(g->item(0, TStatusEditForm::TitleColumn)->text(), QStringLiteral("Большая 1"));
        QCOMPARE(g->item(3, TStatusEditForm::TitleColumn)->text(), QStringLiteral("Большая 2"));
        QCOMPARE(g->item(87, TStatusEditForm::TitleColumn)->text(), QStringLiteral("Большая 30"));
        QCOMPARE(g->item(88, TStatusEditForm::TitleColumn)->text(), QStringLiteral("Право 1"));
        // Heading rows carry no keyword item, which is why rowOf checks for null.
        QVERIFY(!g->item(87, TStatusEditForm::KeywordColumn));
        // The keyword comes from addGroup's Test<g>_<i>_<k> pattern.
        QVERIFY(g->item(88, TStatusEditForm::KeywordColumn)->text().startsWith("Test"));
        QVERIFY(rec->shown.isEmpty());
    }

    void categoryNotShown_data() {
        QTest::addColumn<bool>("emptySubgroup");
        QTest::newRow("a heading without rights") << true;
        QTest::newRow("category gone meanwhile") << false;
    }
    void categoryNotShown() {
        QFETCH(bool, emptySubgroup);
        // The middle subgroup has no rights.
        const int g = addGroup("Неполная", 1, {1, 0, 1});
        addStatus("Оператор");
        TStatusEditForm *e = openEditor("Оператор");
        QVERIFY(e);
        QVERIFY(choose(e, "Документооборот"));
        // Checks a box in another category first, so the test can show that a failed switch keeps
        // earlier edits.
        QVERIFY(set(e, "DocumentToAll", 0, true));
        // In the second case the group is deleted after the editor loaded the catalogue, so the
        // category is still listed but no longer exists.
        if (!emptySubgroup)
            Db::exec("delete from RIGHT_GROUP where ID=?", {g});
        QVERIFY(choose(e, "Неполная"));
        // Either way exactly one warning is raised and the grid is left empty.
        QCOMPARE(rec->shown.size(), 1);
        QCOMPARE(rec->shown.first().icon, QMessageBox::Warning);
        QCOMPARE(rec->shown.first().title, QStringLiteral("Ошибка"));
        QCOMPARE(rec->shown.first().text, QStringLiteral("Категория не найдена!"));
        QCOMPARE(e->RightsGrid->rowCount(), 0);
        // What was checked before is still kept.
        QVERIFY(choose(e, "Документооборот"));
        QCOMPARE(state(e, "DocumentToAll", 0), 1);
    }

    void createOpensEditorAndAnswersRequester() {
        // A probe window stands in as the requester that receives the chosen status title.
        ProbeForm *probe = ProbeForm::open(mw.get());
        QVERIFY(probe);
        // Opens the manager on behalf of the probe's window number with no preselected title.
        TStatusManagerForm *m = TStatusManagerForm::openForRequester(mw.get(), probe->windowNumber(), {});
        QVERIFY(m);
        QCOMPARE(m->requester(), probe->windowNumber());
        m->NewBtn->click();
        TStatusNameForm *dlg = window<TStatusNameForm>();
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Создание статуса"));
        QCOMPARE(dlg->OKBtn->text(), QStringLiteral("Создать"));
        QCOMPARE(dlg->Value->maxLength(), 100);

        // With an empty name the dialog stays open and only the administrator's status exists.
        dlg->OKBtn->click(); // empty name: nothing happens
        QCOMPARE(windows<TStatusNameForm>().size(), 1);
        QCOMPARE(Db::scalar("select count(*) from STATUS").toInt(), 1);

        // Quotes and an apostrophe check that the title is stored and looked up exactly as typed.
        const QString name = QStringLiteral("Отдел \"Север\" и О'Нил");
        typeText(dlg->Value, name);
        dlg->OKBtn->click();
        QVERIFY(windows<TStatusNameForm>().isEmpty());
        // Creating selects the new status, updates the count to 2 and opens its editor.
        QVERIFY(StatusData::idByTitle(name) > 0);
        QCOMPARE(m->selectedTitle(), name);
        QCOMPARE(m->StatusBar->text(), QStringLiteral("Всего статусов:  <b>2</b>"));
        TStatusEditForm *e = window<TStatusEditForm>();
        QVERIFY(e);
        QCOMPARE(e->statusTitle(), name);
        QCOMPARE(e->statusId(), StatusData::idByTitle(name));

        // The probe's received value is read only after it is shown again, so the title must have
        // been delivered by then.
        mw->showChild(probe);
        QCOMPARE(probe->received.value(TStatusManagerForm::kRequesterSlot), name);
        QVERIFY(rec->shown.isEmpty());
    }

    void renameToExistingRefused() {
        const int op = addStatus("Оператор");
        addStatus("Гость");
        TStatusManagerForm *m = manager();
        QVERIFY(m->selectTitle("Оператор"));
        m->RenameBtn->click();
        TStatusNameForm *dlg = window<TStatusNameForm>();
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Переименование статуса: Оператор"));
        QCOMPARE(dlg->Value->text(), QStringLiteral("Оператор"));
        // The cursor sits at the end of the eight-character title, ready for typing.
        QCOMPARE(dlg->Value->cursorPosition(), 8);
        QCOMPARE(dlg->OKBtn->text(), QStringLiteral("Сохранить"));

        // Clears the preset title before typing, since typeText appends.
        dlg->Value->clear();
        typeText(dlg->Value, QStringLiteral("Гость"));
        dlg->OKBtn->click();
        // A clashing name raises one warning, keeps the dialog open and leaves the stored title
        // unchanged.
        QCOMPARE(rec->shown.size(), 1);
        QCOMPARE(rec->shown.first().icon, QMessageBox::Warning);
        QCOMPARE(rec->shown.first().title, QStringLiteral("Ошибка"));
        QCOMPARE(rec->shown.first().text, QStringLiteral("Статус с данным наименованием уже существует!"));
        QCOMPARE(windows<TStatusNameForm>().size(), 1);
        QCOMPARE(Db::scalar("select TITLE from STATUS where ID=?", {op}).toString(),
                 QStringLiteral("Оператор"));
    }

    // A hidden namesake keeps its title; the requester hears the new one.
    void renameMovesTheVisibleStatusOnly() {
        const int old = addStatus("Оператор");
        // A hidden status with the same title as the visible one created next.
        Db::exec("update STATUS set VISIBLE=0 where ID=?", {old});
        const int current = addStatus("Оператор");
        ProbeForm *probe = ProbeForm::open(mw.get());
        TStatusManagerForm *m =
            TStatusManagerForm::openForRequester(mw.get(), probe->windowNumber(), QStringLiteral("Оператор"));
        QCOMPARE(m->selectedTitle(), QStringLiteral("Оператор"));
        m->RenameBtn->click();
        TStatusNameForm *dlg = window<TStatusNameForm>();
        QVERIFY(dlg);
        dlg->Value->clear();
        typeText(dlg->Value, QStringLiteral("Диспетчер"));
        dlg->OKBtn->click();
        QVERIFY(windows<TStatusNameForm>().isEmpty());
        QCOMPARE(Db::scalar("select TITLE from STATUS where ID=?", {current}).toString(),
                 QStringLiteral("Диспетчер"));
        QCOMPARE(Db::scalar("select TITLE from STATUS where ID=?", {old}).toString(),
                 QStringLiteral("Оператор"));
        // The list shows only visible statuses, so the hidden namesake stays out of it.
        QCOMPARE(listed(m), QStringList({"Администратор", "Диспетчер"}));
        mw->showChild(probe);
        QCOMPARE(probe->received.value(TStatusManagerForm::kRequesterSlot), QStringLiteral("Диспетчер"));
    }

    // The two ways of handling a status that users still hold.
    void deleteHeldStatus_data() {
        QTest::addColumn<bool>("assign");
        QTest::newRow("assign another status") << true;
        QTest::newRow("delete the users") << false;
    }
    void deleteHeldStatus() {
        QFETCH(bool, assign);
        const int op = addStatus("Оператор");
        const int guest = addStatus("Гость");
        QList<int> users;
        // Three visible holders, then one hidden holder, whose last argument false makes it
        // invisible.
        for (int i = 1; i <= 3; ++i)
            users << addUser(QStringLiteral("Пользователь %1").arg(i), QStringLiteral("u%1").arg(i), "x",
                             rootDepartment(), op);
        const int hiddenUser = addUser("Уволенный", "gone", "x", rootDepartment(), op, false);

        TStatusManagerForm *m = manager();
        QVERIFY(m->selectTitle("Оператор"));
        m->DeleteBtn->click();
        TStatusDeleteForm *dlg = window<TStatusDeleteForm>();
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Удаление статуса: Оператор"));
        // The count covers visible holders only, so the hidden one is not included.
        QCOMPARE(dlg->UserCount->text(), QStringLiteral("3"));
        QStringList offered;
        for (int i = 0; i < dlg->StatusBox->count(); ++i)
            offered << dlg->StatusBox->itemText(i);
        // The status being deleted is not offered as a replacement.
        QCOMPARE(offered, QStringList({"Администратор", "Гость"}));
        // Neither action is preselected.
        QVERIFY(!dlg->AssignOption->isChecked());
        QVERIFY(!dlg->DeleteOption->isChecked());

        // Given the status elsewhere while the dialog is open: handled too.
        users << addUser("Новичок", "late", "x", rootDepartment(), op);

        // No action chosen, or no status to assign: nothing happens.
        dlg->ExecuteBtn->click();
        dlg->AssignOption->setChecked(true);
        dlg->ExecuteBtn->click();
        QCOMPARE(windows<TStatusDeleteForm>().size(), 1);
        QCOMPARE(visible(op), 1);

        if (assign) {
            // Picking a replacement status checks AssignOption even after DeleteOption was chosen.
            dlg->DeleteOption->setChecked(true);
            dlg->StatusBox->setCurrentIndex(dlg->StatusBox->findText("Гость"));
            QVERIFY(dlg->AssignOption->isChecked());
        } else {
            dlg->DeleteOption->setChecked(true);
        }
        dlg->ExecuteBtn->click();

        // On success the dialog closes; the late holder is in users, so it is checked too.
        QVERIFY(windows<TStatusDeleteForm>().isEmpty());
        for (int u : users)
            QCOMPARE(userRow(u), assign ? QStringLiteral("%1/1").arg(guest) : QStringLiteral("%1/0").arg(op));
        // The hidden holder is untouched in both cases.
        QCOMPARE(userRow(hiddenUser), QStringLiteral("%1/0").arg(op));
        // The deleted status is hidden, not removed, and the replacement stays visible.
        QCOMPARE(visible(op), 0);
        QCOMPARE(visible(guest), 1);
        QCOMPARE(listed(m), QStringList({"Администратор", "Гость"}));
        QVERIFY(rec->shown.isEmpty());
    }

    void deleteToVanishedStatusRefused() {
        const int op = addStatus("Оператор");
        const int guest = addStatus("Гость");
        const int user = addUser("Пользователь", "u1", "x", rootDepartment(), op);
        TStatusManagerForm *m = manager();
        QVERIFY(m->selectTitle("Оператор"));
        m->DeleteBtn->click();
        TStatusDeleteForm *dlg = window<TStatusDeleteForm>();
        QVERIFY(dlg);
        // Hides the replacement after the dialog filled its list, so the dialog still offers a
        // status that is gone.
        Db::exec("update STATUS set VISIBLE=0 where ID=?", {guest});
        dlg->StatusBox->setCurrentIndex(dlg->StatusBox->findText("Гость"));
        dlg->ExecuteBtn->click();
        // The dialog refuses with a warning, stays open, and neither the user nor the status
        // changes.
        QCOMPARE(rec->shown.size(), 1);
        QCOMPARE(rec->shown.first().icon, QMessageBox::Warning);
        QCOMPARE(rec->shown.first().title, QStringLiteral("Ошибка"));
        QCOMPARE(rec->shown.first().text,
                 QStringLiteral("Указанный статус не найден в списке существующих."));
        QCOMPARE(windows<TStatusDeleteForm>().size(), 1);
        QCOMPARE(userRow(user), QStringLiteral("%1/1").arg(op));
        QCOMPARE(visible(op), 1);
    }

    void deleteWithoutHoldersAsks() {
        const int gone = addStatus("Удалённый");
        Db::exec("update STATUS set VISIBLE=0 where ID=?", {gone});
        const int guest = addStatus("Гость");
        TStatusManagerForm *m = manager();
        // The hidden status is neither listed nor counted.
        QCOMPARE(listed(m), QStringList({"Администратор", "Гость"}));
        QCOMPARE(m->StatusBar->text(), QStringLiteral("Всего статусов:  <b>2</b>"));
        QVERIFY(m->selectTitle("Гость"));

        // Without holders, Delete asks for confirmation; No must leave the status visible.
        rec->answerNext(QMessageBox::No);
        m->DeleteBtn->click();
        QCOMPARE(rec->shown.size(), 1);
        QCOMPARE(rec->shown.first().icon, QMessageBox::Question);
        QCOMPARE(rec->shown.first().title, QStringLiteral("Подтверждение удаления"));
        QCOMPARE(rec->shown.first().text,
                 QStringLiteral("Внимание! Вы действительно хотите удалить статус полномочий?"));
        QCOMPARE(visible(guest), 1);

        // Yes hides the status, updates the list and count, and opens no delete dialog.
        rec->answerNext(QMessageBox::Yes);
        m->DeleteBtn->click();
        QCOMPARE(visible(guest), 0);
        QCOMPARE(listed(m), QStringList({"Администратор"}));
        QCOMPARE(m->StatusBar->text(), QStringLiteral("Всего статусов:  <b>1</b>"));
        QVERIFY(windows<TStatusDeleteForm>().isEmpty());
    }

    // Each row grants read plus at most one of change and delete.
    void buttonsFollowRights_data() {
        QTest::addColumn<int>("write");
        QTest::addColumn<int>("del");
        QTest::newRow("read only") << 0 << 0;
        QTest::newRow("change") << 1 << 0;
        QTest::newRow("delete") << 0 << 1;
    }
    void buttonsFollowRights() {
        QFETCH(int, write);
        QFETCH(int, del);
        const int st = addStatus("Кадровик");
        grant(st, "StatusManager", 1, write, del);
        // Logs in as a user of this status, so the manager's buttons follow its rights rather than
        // the administrator's.
        loginAs(addUser("Кадров Кадр", "hr", "x", rootDepartment(), st));
        TStatusManagerForm *m = manager();
        QCOMPARE(m->windowName(), QStringLiteral("StatusManagerForm"));
        QCOMPARE(m->iconIndex(), 2);
        // Creating is enabled whatever change and delete say.
        QVERIFY(m->NewBtn->isEnabled());
        QCOMPARE(m->EditBtn->isEnabled(), write == 1);
        QCOMPARE(m->RenameBtn->isEnabled(), write == 1);
        QCOMPARE(m->DeleteBtn->isEnabled(), del == 1);
        // Double-click edits only where editing is allowed.
        QVERIFY(m->selectTitle("Кадровик"));
        // Emits the signal directly, as a real double-click would, to test the same rights check
        // on that path.
        emit m->StatusList->itemDoubleClicked(m->StatusList->currentItem());
        QCOMPARE(windows<TStatusEditForm>().size(), write == 1 ? 1 : 0);
    }

    void closingListClosesItsWindows() {
        addStatus("Оператор");
        addUser("Пользователь", "u1", "x", rootDepartment(), StatusData::idByTitle("Оператор"));
        TStatusManagerForm *m = manager();
        // A second manager() call returns the open window instead of a new one.
        QCOMPARE(manager(), m);
        QVERIFY(m->selectTitle("Оператор"));
        // Opens the editor, rename and delete dialogs at once; Delete opens a dialog because the
        // status has a holder.
        m->EditBtn->click();
        m->RenameBtn->click();
        m->DeleteBtn->click();
        QCOMPARE(windows<TStatusEditForm>().size(), 1);
        QCOMPARE(windows<TStatusNameForm>().size(), 1);
        QCOMPARE(windows<TStatusDeleteForm>().size(), 1);
        // Closing the manager must close every window it opened.
        m->CloseBtn->click();
        QVERIFY(windows<TStatusManagerForm>().isEmpty());
        QVERIFY(windows<TStatusEditForm>().isEmpty());
        QVERIFY(windows<TStatusNameForm>().isEmpty());
        QVERIFY(windows<TStatusDeleteForm>().isEmpty());
    }
};

ORVELIN_TEST_MAIN(TstStatuses)
#include "tst_statuses.moc"
