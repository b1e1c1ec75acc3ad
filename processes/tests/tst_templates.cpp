/*
 * Tests the route, participant and registrar editors against a test database with Qt Test, in both
 * template mode (posts of a process plan element) and live mode (users of a running process). init
 * builds a fresh environment for every test: a status with PlanManager rights, one department with
 * three posts, a logged-in user, the main MDI window and a ProbeForm. The probe's window number is
 * the caller in every EditorCall, so whatever an editor sends back on OK can be read from
 * probe->received after probe->activated(). Pickers are not driven to the end. Tests close them,
 * post the answers with mw->setReply under the editor's window number, then call activated() so
 * the editor takes them in. Results are checked on the database rows, the READY flag and the
 * recorded message boxes.
 */
#include "tests/support/ProbeForm.h"
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/TGenMDIForm.h"
#include "org/DepartmentTree.h"
#include "org/TSelectPostForm.h"
#include "org/TSelectPostWorkGroupForm.h"
#include "org/TSelectWorkGroupForm.h"
#include "org/TSelectWorkerForm.h"
#include "processes/PlanData.h"
#include "processes/RouteGrid.h"
#include "processes/TDocumentWayEditorForm.h"
#include "processes/TMemberForm.h"
#include "processes/TRegistratorNameForm.h"
#include "processes/TemplateData.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

using namespace TestSupport;
using TemplateData::EditorCall;
using TemplateData::Mode;

namespace {
// "steps x sections" and the filled cells as "step/section=names".
QString shape(const RouteGrid &g) {
    // Steps are walked in the outer loop and sections in the inner one, so cells print step first.
    // A cell at section 3, step 1 prints as "1/3".
    QStringList cells;
    for (int st = 1; st <= g.steps(); ++st)
        for (int se = 1; se <= g.sections(); ++se)
            if (!g.isEmpty(se, st))
                cells << QStringLiteral("%1/%2=%3").arg(st).arg(se).arg(g.cell(se, st).names.join('|'));
    // The size counts the free step and section too, so one cell at 1/1 gives "2x2 1/1=A". An
    // empty grid prints "1x1 " with a trailing space.
    return QStringLiteral("%1x%2 %3").arg(g.steps()).arg(g.sections()).arg(cells.join(' '));
}
} // namespace

// One instance serves all test functions. init and cleanup rebuild every member around each test,
// so no state carries over between tests.
class TstTemplates : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Records each message box as it is shown. answerNext queues the reply to the next
    // confirmation, and messages() formats the recorded boxes.
    std::unique_ptr<Msg::Recorder> rec;
    // Owns the child forms. It is reset in cleanup before env, so the windows go away while the
    // database environment still exists.
    std::unique_ptr<TGenMDIForm> mw;
    // Opened inside mw in init; its window number is put into every EditorCall as the caller.
    ProbeForm *probe = nullptr;
    // These ids come from the TestSupport helpers in init and are fresh for each test.
    int dept = 0;
    int status = 0;
    int lawyer = 0, chief = 0, clerk = 0; // posts

    // Returns the only child window of type T. It returns null when there is none and also when
    // there are two or more, so QVERIFY(window<T>()) also proves there is exactly one.
    template <class T> T *window() const {
        T *found = nullptr;
        for (TChildForm *w : mw->childWindows())
            if (auto *t = qobject_cast<T *>(w)) {
                if (found)
                    return nullptr;
                found = t;
            }
        return found;
    }
    // Delivers only pending DeferredDelete events. Forms closed through deleteLater are really
    // destroyed before the next check looks for them or reads the database.
    void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // One "title: text" string per recorded box, in the order shown. An error box reads "Ошибка:
    // ..." in the tests below.
    QStringList messages() const {
        QStringList texts;
        for (const Msg::Shown &s : rec->shown)
            texts << s.title + QStringLiteral(": ") + s.text;
        return texts;
    }

    // Creates a plan and a single element at PLACE_ITEM 1 with the given ELEMENT_TYPE. READY
    // defaults to 0, so a later 1 can only come from a save. Returns the element id.
    static int addElement(int type, int ready = 0) {
        const int plan = Db::insertReturningId("insert into PLAN_LIST (TITLE) values (?) returning ID",
                                               {QStringLiteral("Схема %1").arg(type)});
        return Db::insertReturningId(
            "insert into PLAN_ELEMENT (PLAN_ID, PLACE_ITEM, ELEMENT_TYPE, TITLE, READY) "
            "values (?, 1, ?, 'Элемент', ?) returning ID",
            {plan, type, ready});
    }
    // Writes one row per post, so a cell holding two posts takes two calls with the same step and
    // section. actual 0 writes a superseded row.
    static void addRoute(int element, int step, int section, int post, int actual = 1) {
        Db::exec("insert into DOCUMENT_PLAN_ROUTE (ELEMENT_ID, STEP_ITEM, SECTION_ITEM, POST_ID, ACTUAL) "
                 "values (?, ?, ?, ?, ?)",
                 {element, step, section, post, actual});
    }
    // "step/section:post" of the actual template route, in stored order.
    static QStringList templateRoute(int element) {
        QStringList rows;
        // Ordering by ID makes the comparisons check the order in which rows were written, not
        // only their content. Superseded rows are filtered out.
        for (const Row r : Db::select("select STEP_ITEM, SECTION_ITEM, POST_ID from DOCUMENT_PLAN_ROUTE "
                                      "where ELEMENT_ID=? and ACTUAL=1 order by ID",
                                      {element}))
            rows << QStringLiteral("%1/%2:%3")
                        .arg(r.toInt("STEP_ITEM"))
                        .arg(r.toInt("SECTION_ITEM"))
                        .arg(r.toInt("POST_ID"));
        return rows;
    }
    // The READY flag of the element. The save tests expect 1 after a successful OK and 0 when the
    // save was refused or cancelled.
    static int ready(int element) {
        return Db::scalar("select READY from PLAN_ELEMENT where ID=?", {element}).toInt();
    }

    // A template-mode call. id is the element id, the reply goes to the probe under
    // kPlanRefreshKind, and type is passed through as given.
    EditorCall templateCall(int element, int type) const {
        EditorCall c;
        c.mode = Mode::Template;
        c.id = element;
        c.type = type;
        c.caller = probe->windowNumber();
        c.replyKind = TemplateData::kPlanRefreshKind;
        c.caption = QStringLiteral("Схема процесса: Элемент");
        c.statusText = QStringLiteral("<b>Элемент</b>");
        return c;
    }
    // A live-mode call for a process row id. The reply kind and row vary per test and come back to
    // the probe unchanged in the cases checked below.
    EditorCall liveCall(int id, int type, int replyKind, int row = 0) const {
        EditorCall c;
        c.mode = Mode::Live;
        c.id = id;
        c.type = type;
        c.caller = probe->windowNumber();
        c.replyKind = replyKind;
        c.row = row;
        return c;
    }
    // Grid rows are steps and columns are sections, 1-based here and 0-based in QTableWidget.
    // Section 1, step 2 reads item(1, 0). A cell with no item reads as an empty string.
    static QString cellText(TDocumentWayEditorForm *f, int section, int step) {
        QTableWidgetItem *i = f->Grid->item(step - 1, section - 1);
        return i ? i->text() : QString();
    }

private slots:
    // The order matters: rights are granted to the status before the user that has it logs in. The
    // posts exist before any test picks them.
    void init() {
        env = std::make_unique<Env>();
        rec = std::make_unique<Msg::Recorder>();
        status = addStatus("Администратор");
        grant(status, "PlanManager", 1, 1, 1);
        dept = addDepartment("Отдел", rootDepartment(), 1);
        lawyer = addPost("Юрист", dept);
        chief = addPost("Начальник", dept);
        clerk = addPost("Делопроизводитель", dept);
        loginAs(addUser("Админов Админ", "adm", "x", rootDepartment(), status));
        mw = mainWindow();
        probe = ProbeForm::open(mw.get());
        // Boxes raised while the main window and probe opened are dropped, so messages() sees only
        // what the test itself caused.
        rec->shown.clear();
    }
    // The first flush destroys windows closed during the test while mw still exists. The second
    // flush finishes deletions queued by mw's teardown. env goes last, after every window is gone.
    void cleanup() {
        flush();
        mw.reset();
        flush();
        rec.reset();
        env.reset();
    }

    // The grid keeps one free step and one free section after the filled
    // cells, and shrinks a free tail back to one of each.
    void routeGridShape_data() {
        QTest::addColumn<QString>("ops"); // f<section><step> fill, c clear, r/l/u/d move the cell
        QTest::addColumn<QString>("expected");
        // With nothing filled, only the single free step and section remain.
        QTest::newRow("new") << ""
                             << "1x1 ";
        QTest::newRow("first cell") << "f11"
                                    << "2x2 1/1=A";
        QTest::newRow("second step") << "f11 f12"
                                     << "3x2 1/1=A 2/1=B";
        QTest::newRow("second step cleared") << "f11 f12 c12"
                                             << "2x2 1/1=A";
        // Clearing step 2 of three leaves a gap that does not close up. Steps 1 and 3 stay, and
        // the grid keeps 3 + 1 = 4 steps.
        QTest::newRow("middle cleared is a gap") << "f11 f12 f13 c12"
                                                 << "4x2 1/1=A 3/1=C";
        // Sections 1 to 3 filled at step 1 give 2x4. Clearing 3 and then 2 shrinks it back to one
        // filled section plus one free: 2x2.
        QTest::newRow("tail cleared") << "f11 f21 f31 c31 c21"
                                      << "2x2 1/1=A";
        // The cell at section 1, step 1 moves one section right to 1/2, so a third section is
        // added after it.
        QTest::newRow("move right grows") << "f11 r11"
                                          << "2x3 1/2=A";
        QTest::newRow("move back left compacts") << "f11 r11 l21"
                                                 << "2x2 1/1=A";
        QTest::newRow("move down grows") << "f11 d11"
                                         << "3x2 2/1=A";
        // r21 names the free section 2, which holds nothing, so the grid is unchanged.
        QTest::newRow("empty cell does not move") << "f11 r21"
                                                  << "2x2 1/1=A";
        // From 1/1, both up and left would leave the grid, so neither move changes anything.
        QTest::newRow("not past the edge") << "f11 u11 l11"
                                           << "2x2 1/1=A";
        // Moving A right onto the filled B exchanges them, and the free column grows the grid to 3
        // sections.
        QTest::newRow("swap") << "f11 f21 r11"
                              << "2x3 1/1=B 1/2=A";
    }
    // Each op is a letter, then a section digit, then a step digit, so only single-digit positions
    // are reachable. Fill names run A, B, C… in the order of the f ops alone.
    void routeGridShape() {
        QFETCH(QString, ops);
        QFETCH(QString, expected);
        RouteGrid g;
        char name = 'A';
        for (const QString &op : ops.split(' ', Qt::SkipEmptyParts)) {
            int section = op.mid(1, 1).toInt();
            int step = op.mid(2, 1).toInt();
            switch (op.at(0).toLatin1()) {
            case 'f':
                // One name and the id 1 per filled cell; the ids do not matter for the shape.
                g.fill(section, step, {QString(QChar(name++))}, {1});
                break;
            case 'c':
                g.clear(section, step);
                break;
            case 'r':
                // move takes the section delta first and the step delta second: r is +1 section, d
                // is +1 step.
                g.move(section, step, 1, 0);
                break;
            case 'l':
                g.move(section, step, -1, 0);
                break;
            case 'u':
                g.move(section, step, 0, -1);
                break;
            case 'd':
                g.move(section, step, 0, 1);
                break;
            }
        }
        QCOMPARE(shape(g), expected);
    }

    // Filling 120 sections at step 1 tries to grow the grid past its limit. The section count has
    // to stop at kMaxItems.
    void routeGridLimits() {
        RouteGrid g;
        for (int i = 1; i <= 120; ++i)
            g.fill(i, 1, {"A"});
        // 100 columns with the label column, and nothing appended past them.
        QCOMPARE(g.sections(), RouteGrid::kMaxItems);
        // markup wraps each name in a centred paragraph and puts a red centred "или" paragraph
        // between neighbours.
        QCOMPARE(RouteGrid::markup({"Юрист", "Начальник"}),
                 QStringLiteral("<p align=\"center\">Юрист</p>"
                                "<p align=\"center\"><font color=\"#FF0000\">   или   </font></p>"
                                "<p align=\"center\">Начальник</p>"));
    }

    // A stored route with gaps is laid out at its stored steps and sections,
    // and saved again unchanged in place.
    void routeWithGapsLoadsInPlace() {
        // The gaps are step 2 at section 1 and sections 2 to 3 at step 2 and above. The route must
        // load at its stored positions, not compacted.
        const int element = addElement(PlanData::Consider);
        addRoute(element, 1, 1, lawyer);
        addRoute(element, 3, 1, chief);
        addRoute(element, 1, 3, clerk);
        addRoute(element, 1, 3, lawyer);
        // The superseded row must not load, which is why 2/2 is empty in the shape below.
        addRoute(element, 2, 2, chief, 0); // superseded
        auto *f = TDocumentWayEditorForm::open(mw.get(), "DocumentWayEditorForm", templateCall(element, 2));
        QVERIFY(f);
        // The largest filled step and section are both 3, and one free step and one free section
        // give 4 x 4.
        QCOMPARE(f->Grid->rowCount(), 4);
        QCOMPARE(f->Grid->columnCount(), 4);
        // Header labels are 1-based, so header index 3 reads "Шаг 4" and "Звено 4".
        QCOMPARE(f->Grid->verticalHeaderItem(3)->text(), QStringLiteral("Шаг 4"));
        QCOMPARE(f->Grid->horizontalHeaderItem(3)->text(), QStringLiteral("Звено 4"));
        // The two posts at step 1, section 3 keep the order of their stored rows: the clerk first,
        // then the lawyer.
        QCOMPARE(shape(f->route()),
                 QStringLiteral("4x4 1/1=Юрист 1/3=Делопроизводитель|Юрист 3/1=Начальник"));
        QCOMPARE(cellText(f, 1, 2), QString());
        QCOMPARE(cellText(f, 3, 1), RouteGrid::markup({"Делопроизводитель", "Юрист"}));

        // Filling the gap keeps every other cell where it was.
        f->fillCell(2, 2, {"Юрист"}, {lawyer});
        f->OKBtn->click();
        flush();
        // templateRoute orders by ID, so this shows the save rewrote the rows step by step,
        // section by section within a step: 1/1, 1/3 twice, 2/2, 3/1. That differs from the insert
        // order above.
        QCOMPARE(templateRoute(element),
                 (QStringList{"1/1:" + QString::number(lawyer), "1/3:" + QString::number(clerk),
                              "1/3:" + QString::number(lawyer), "2/2:" + QString::number(lawyer),
                              "3/1:" + QString::number(chief)}));
    }

    // An agreement element with one visible post and one post hidden after its route row was
    // written.
    void templateRouteSave() {
        const int element = addElement(PlanData::Agree);
        addRoute(element, 1, 1, clerk);
        const int hidden = addPost("Упразднённая", dept);
        addRoute(element, 1, 2, hidden);
        Db::exec("update POST set VISIBLE=0 where ID=?", {hidden});
        auto *f = TDocumentWayEditorForm::open(mw.get(), "DocumentWayEditorForm", templateCall(element, 3));
        // The caption and title shown here are the texts this editor uses for the type passed in
        // templateCall.
        QCOMPARE(f->CaptionBar->text(), QStringLiteral("Порядок согласования документа"));
        QCOMPARE(f->TitleLabel->text(),
                 QStringLiteral("Штатные должности участников прохождения документа:"));
        // The hidden post is not shown.
        QCOMPARE(shape(f->route()), QStringLiteral("2x2 1/1=Делопроизводитель"));
        // Section 1, step 2, with two posts chosen at once.
        f->fillCell(1, 2, {"Юрист", "Начальник"}, {lawyer, chief});
        f->OKBtn->click();
        flush();
        // Two posts in a cell are two rows of one step and section; the hidden one is gone.
        QCOMPARE(templateRoute(element),
                 (QStringList{"1/1:" + QString::number(clerk), "2/1:" + QString::number(lawyer),
                              "2/1:" + QString::number(chief)}));
        // Both rows loaded at the start, the clerk at 1/1 and the hidden post at 1/2, are kept as
        // ACTUAL=0 rather than deleted. The clerk comes back as a new actual row.
        QCOMPARE(
            Db::scalar("select count(*) from DOCUMENT_PLAN_ROUTE where ELEMENT_ID=? and ACTUAL=0", {element})
                .toInt(),
            2);
        QCOMPARE(ready(element), 1);
        // activated() makes the probe take the reply the editor sent on OK. It lands under key 17.
        probe->activated();
        QCOMPARE(probe->received.value(17), QStringLiteral("ToPlanRefresh"));
    }

    // OK without edits writes no new route row, yet still marks the element ready and still
    // replies.
    void templateRouteUnchangedStillReady() {
        const int element = addElement(PlanData::Consider);
        addRoute(element, 1, 1, clerk);
        auto *f = TDocumentWayEditorForm::open(mw.get(), "DocumentWayEditorForm", templateCall(element, 2));
        f->OKBtn->click();
        flush();
        QCOMPARE(Db::scalar("select count(*) from DOCUMENT_PLAN_ROUTE").toInt(), 1);
        QCOMPARE(ready(element), 1);
        probe->activated();
        // The whole map is compared, so exactly one reply arrived.
        QCOMPARE(probe->received, (QMap<int, QString>{{17, "ToPlanRefresh"}}));
    }

    void emptyFirstCellRefused() {
        const int element = addElement(PlanData::Consider);
        auto *f = TDocumentWayEditorForm::open(mw.get(), "DocumentWayEditorForm", templateCall(element, 2));
        // Only section 2 of step 1 is filled, so the first section stays empty. That is the case
        // the editor refuses.
        f->fillCell(2, 1, {"Юрист"}, {lawyer});
        f->OKBtn->click();
        flush();
        QCOMPARE(messages(), QStringList{"Ошибка: Должно быть заполнено хотя бы одно звено."});
        // After the refusal the editor stays open and the database is untouched: no route rows,
        // and READY stays 0.
        QVERIFY(window<TDocumentWayEditorForm>());
        QCOMPARE(Db::scalar("select count(*) from DOCUMENT_PLAN_ROUTE").toInt(), 0);
        QCOMPARE(ready(element), 0);
    }

    void clearAsksAndShrinks() {
        const int element = addElement(PlanData::Consider);
        auto *f = TDocumentWayEditorForm::open(mw.get(), "DocumentWayEditorForm", templateCall(element, 2));
        f->fillCell(1, 1, {"Юрист"}, {lawyer});
        f->fillCell(1, 2, {"Начальник"}, {chief});
        // Two filled steps plus the free one give 3 rows.
        QCOMPARE(f->Grid->rowCount(), 3);
        f->setCurrentCell(1, 2);
        // The first delete is declined through the recorder, so the grid keeps its 3 rows.
        rec->answerNext(QMessageBox::No);
        f->DelObjectBtn->click();
        QCOMPARE(f->Grid->rowCount(), 3);
        // With no answer queued, the second confirmation goes through. Step 2 is cleared and the
        // free tail shrinks to 2 rows.
        f->DelObjectBtn->click();
        QCOMPARE(rec->shown.last().text, QStringLiteral("Вы действительно хотите удалить звено?"));
        QCOMPARE(f->Grid->rowCount(), 2);
        // Moves follow the cell.
        f->setCurrentCell(1, 1);
        // After the move, the current cell is the moved cell at section 2, and the free column
        // makes 3 columns.
        f->MoveRightBtn->click();
        int section = 0, step = 0;
        QVERIFY(f->currentCell(section, step));
        QCOMPARE(section, 2);
        QCOMPARE(f->Grid->columnCount(), 3);
    }

    // The post picker of a route cell: preloaded, answers into the editor's slots.
    void postPickerFillsRouteCell() {
        const int element = addElement(PlanData::Consider);
        addRoute(element, 1, 1, lawyer);
        auto *f = TDocumentWayEditorForm::open(mw.get(), "DocumentWayEditorForm", templateCall(element, 2));
        f->setCurrentCell(1, 1);
        // GroupBtn on the current cell opens the post picker preloaded with that cell's posts,
        // listed in WorkGroup.
        f->GroupBtn->click();
        auto *p = window<TSelectPostWorkGroupForm>();
        QVERIFY(p);
        QVERIFY(p->objectName().startsWith("WayEditorSelectPostWorkGroupForm"));
        QCOMPARE(p->windowTitle(), QStringLiteral("Порядок рассмотрения документа: Редактирование звена"));
        QCOMPARE(p->CaptionBar->text(), QStringLiteral("Должности участников звена"));
        QCOMPARE(p->WorkGroup, QStringList{"Юрист"});
        QVERIFY(p->TreeView->selectByName("Отдел"));
        // The signal is emitted by hand to act like a click on the department node, which fills
        // PostListBox with that department's three posts.
        emit p->TreeView->itemClicked(p->TreeView->selectedNode(), 0);
        QCOMPARE(p->PostListBox->count(), 3);
        // Item 0 is the lawyer, already in the cell, so it starts checked.
        QCOMPARE(p->PostListBox->item(0)->checkState(), Qt::Checked);
        p->PostListBox->item(0)->setCheckState(Qt::Unchecked); // Юрист out
        p->PostListBox->item(2)->setCheckState(Qt::Checked);   // Делопроизводитель
        p->PostListBox->item(1)->setCheckState(Qt::Checked);   // Начальник
        QCOMPARE(p->StatusBar->text(), QStringLiteral("Количество выбранных должностей:  <b>2</b>"));
        // The picker answers the editor directly, with no setReply or activated() step as in the
        // live tests.
        p->OKBtn->click();
        // The editor is back in front and shows the choice without being looked for.
        QCOMPARE(activeAfterClose(mw.get()), f);
        QVERIFY(f->changed());
        // The ids come out clerk first, the order in which the boxes were checked above, not the
        // list order.
        QCOMPARE(f->route().cell(1, 1).ids, (QList<int>{clerk, chief}));
        QCOMPARE(cellText(f, 1, 1), RouteGrid::markup({"Делопроизводитель", "Начальник"}));
        // The cell already existed, so no step is added and the grid stays at one filled row plus
        // the free one.
        QCOMPARE(f->Grid->rowCount(), 2);
    }

    void closingRouteEditorClosesPicker() {
        const int element = addElement(PlanData::Consider);
        auto *f = TDocumentWayEditorForm::open(mw.get(), "DocumentWayEditorForm", templateCall(element, 2));
        f->setCurrentCell(1, 1);
        f->GroupBtn->click();
        QVERIFY(window<TSelectPostWorkGroupForm>());
        // Cancelling the editor also closes its open picker and does not save, so READY stays 0.
        f->CancelBtn->click();
        flush();
        QVERIFY(!window<TSelectPostWorkGroupForm>());
        QCOMPARE(ready(element), 0);
    }

    // A changed live route starts again: every earlier row superseded, step 1
    // waiting, later steps not reached, names resolved to their visible bearers.
    void liveRouteRestartsVotes_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("replyKind");
        QTest::addColumn<QString>("reply");
        // The expected reply "4" matches the row 4 passed to liveCall in the test below.
        QTest::newRow("agreement from the wizard") << int(PlanData::Agree) << 37 << "4";
        QTest::newRow("consideration from the document") << int(PlanData::Consider) << 46 << "NeedRefresh";
    }
    void liveRouteRestartsVotes() {
        QFETCH(int, type);
        QFETCH(int, replyKind);
        QFETCH(QString, reply);
        const bool agree = type == PlanData::Agree;
        const QString table = agree ? "DOCUMENT_AGREE_ROUTE" : "DOCUMENT_CONSIDER_ROUTE";
        const QString key = agree ? "AGREE_ID" : "CONSIDER_ID";
        // The process header row in AGREE or CONSIDER whose id the route rows refer to.
        const int live = Db::insertReturningId(
            QStringLiteral("insert into %1 (DOCUMENT_ID, PROCESS_ID, STATUS) values (1, 1, 1) returning ID")
                .arg(agree ? "AGREE" : "CONSIDER"));
        const int ivanov = addUser("Иванов Иван", "iv", "x", dept, status, true, lawyer);
        const int petrov = addUser("Петров Пётр", "pe", "x", dept, status, true, chief);
        const int twin1 = addUser("Сидоров Сидор", "s1", "x", dept, status, true, clerk);
        // Two visible users share one name, so a name from the picker maps to both of them.
        const int twin2 = addUser("Сидоров Сидор", "s2", "x", dept, status, true, clerk);
        // Hidden, so it must not get a route row even though its name matches.
        addUser("Сидоров Сидор", "s3", "x", dept, status, false, clerk); // hidden namesake
        const QString insert = QStringLiteral("insert into %1 (%2, STEP_ITEM, SECTION_ITEM, USER_ID, VOTE) "
                                              "values (?, ?, ?, ?, ?)")
                                   .arg(table, key);
        // Ivanov has voted 1 at step 1, and Petrov has 0 at step 2.
        Db::exec(insert, {live, 1, 1, ivanov, 1});
        Db::exec(insert, {live, 2, 1, petrov, 0});
        auto *f = TDocumentWayEditorForm::open(mw.get(), "ProcessDocumentWayEditorForm",
                                               liveCall(live, type, replyKind, 4));
        QCOMPARE(f->TitleLabel->text(), QStringLiteral("Участники прохождения документа:"));
        QCOMPARE(shape(f->route()), QStringLiteral("3x2 1/1=Иванов Иван 2/1=Петров Пётр"));
        // The cell is edited in the employee picker, which answers names only.
        f->setCurrentCell(1, 2);
        f->GroupBtn->click();
        auto *picker = window<TSelectWorkGroupForm>();
        QVERIFY(picker);
        QVERIFY(picker->objectName().startsWith("ProcessSelectWorkGroupForm"));
        // The picker is closed unanswered. Its answer is posted below as three replies under kinds
        // 33, 34 and 35, which activated() takes in together.
        picker->closeWindow();
        flush();
        // The second name matches no user. It is still shown in the grid, as the next shape check
        // proves.
        mw->setReply(f->windowNumber(), 33, "Сидоров Сидор\nНикто Никтович");
        mw->setReply(f->windowNumber(), 34, "1");
        mw->setReply(f->windowNumber(), 35, "2");
        f->activated();
        QCOMPARE(shape(f->route()), QStringLiteral("3x2 1/1=Иванов Иван 2/1=Сидоров Сидор|Никто Никтович"));
        f->OKBtn->click();
        flush();
        QStringList rows;
        for (const Row r : Db::select(QStringLiteral("select STEP_ITEM, SECTION_ITEM, USER_ID, VOTE from %1 "
                                                     "where %2=? and ACTUAL=1 order by ID")
                                          .arg(table, key),
                                      {live}))
            rows << QStringLiteral("%1/%2:%3:%4")
                        .arg(r.toInt("STEP_ITEM"))
                        .arg(r.toInt("SECTION_ITEM"))
                        .arg(r.toInt("USER_ID"))
                        .arg(r.isNull("VOTE") ? QStringLiteral("null") : QString::number(r.toInt("VOTE")));
        // The vote reset shows the route starting again. Ivanov stays at 1/1 with vote 0. Both
        // visible Sidorovs get step 2 with a null vote. The hidden namesake and the unknown name
        // get no row.
        QCOMPARE(rows, (QStringList{QStringLiteral("1/1:%1:0").arg(ivanov),
                                    QStringLiteral("2/1:%1:null").arg(twin1),
                                    QStringLiteral("2/1:%1:null").arg(twin2)}));
        // Both original rows are superseded, including Ivanov's, which is written again as a new
        // row.
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from %1 where ACTUAL=0").arg(table)).toInt(), 2);
        probe->activated();
        // Exactly one reply, under the kind given in the call.
        QCOMPARE(probe->received, (QMap<int, QString>{{replyKind, reply}}));
    }

    // Unlike the template case, an unchanged live route writes nothing and sends no reply at all.
    void liveRouteUnchangedWritesNothing() {
        const int live = Db::insertReturningId(
            "insert into AGREE (DOCUMENT_ID, PROCESS_ID, STATUS) values (1, 1, 1) returning ID");
        const int ivanov = addUser("Иванов Иван", "iv", "x", dept, status, true, lawyer);
        Db::exec("insert into DOCUMENT_AGREE_ROUTE (AGREE_ID, STEP_ITEM, SECTION_ITEM, USER_ID, VOTE) "
                 "values (?, 1, 1, ?, 1)",
                 {live, ivanov});
        auto *f = TDocumentWayEditorForm::open(mw.get(), "ProcessDocumentWayEditorForm",
                                               liveCall(live, PlanData::Agree, 37, 2));
        f->OKBtn->click();
        flush();
        QCOMPARE(Db::scalar("select count(*) from DOCUMENT_AGREE_ROUTE").toInt(), 1);
        // The existing vote of 1 is left as it was.
        QCOMPARE(Db::scalar("select VOTE from DOCUMENT_AGREE_ROUTE").toInt(), 1);
        probe->activated();
        QVERIFY(probe->received.isEmpty());
    }

    // Template participants: the table is reconciled with the list, so a
    // post removed and chosen again keeps its row.
    void templateMembers() {
        const int element = addElement(PlanData::Examination);
        auto *f = TMemberForm::open(mw.get(), "MemberForm", templateCall(element, 6));
        QCOMPARE(f->CaptionBar->text(), QStringLiteral("Участники ознакомления с документом"));
        // OK on an empty list only shows the error. The form stays open, so no flush is needed
        // before using it again.
        f->OKBtn->click();
        QCOMPARE(messages(), QStringList{"Ошибка: Список участников пуст."});
        QCOMPARE(ready(element), 0);

        f->GroupBtn->click();
        auto *p = window<TSelectPostWorkGroupForm>();
        QVERIFY(p);
        QVERIFY(p->objectName().startsWith("MemberSelectPostWorkGroupForm"));
        QCOMPARE(p->windowTitle(),
                 QStringLiteral("Участники ознакомления с документом: Редактирование списка"));
        QVERIFY(p->TreeView->selectByName("Отдел"));
        emit p->TreeView->itemClicked(p->TreeView->selectedNode(), 0);
        // Items 0 and 1 are the lawyer and the chief, in the order of names() below.
        p->PostListBox->item(0)->setCheckState(Qt::Checked);
        p->PostListBox->item(1)->setCheckState(Qt::Checked);
        p->OKBtn->click();
        flush();
        // Here the member form takes the picker's answer on activated().
        f->activated();
        QCOMPARE(f->names(), (QStringList{"Юрист", "Начальник"}));
        f->OKBtn->click();
        flush();
        QCOMPARE(ready(element), 1);
        // Remembered so the same row can be followed through removal and re-adding.
        const int lawyerRow =
            Db::scalar("select ID from DOCUMENT_PLAN_MEMBERS where ELEMENT_ID=? and POST_ID=?",
                       {element, lawyer})
                .toInt();

        // Removed, then the list is saved; then chosen again.
        f = TMemberForm::open(mw.get(), "MemberForm", templateCall(element, 6));
        QCOMPARE(f->names(), (QStringList{"Юрист", "Начальник"}));
        f->MemberList->setCurrentRow(0);
        f->DeleteBtn->click();
        QCOMPARE(f->names(), QStringList{"Начальник"});
        f->OKBtn->click();
        flush();
        // The removed post's row stays in the table with ACTUAL 0.
        QCOMPARE(Db::scalar("select ACTUAL from DOCUMENT_PLAN_MEMBERS where ID=?", {lawyerRow}).toInt(), 0);
        f = TMemberForm::open(mw.get(), "MemberForm", templateCall(element, 6));
        // The chief and the lawyer are set again, in the reverse order.
        f->setMembers({"Начальник", "Юрист"}, {chief, lawyer});
        f->OKBtn->click();
        flush();
        // Still two rows in total: the lawyer's old row is made actual again instead of a new one
        // being inserted.
        QCOMPARE(Db::scalar("select count(*) from DOCUMENT_PLAN_MEMBERS").toInt(), 2);
        QCOMPARE(Db::scalar("select ACTUAL from DOCUMENT_PLAN_MEMBERS where ID=?", {lawyerRow}).toInt(), 1);
        probe->activated();
        QCOMPARE(probe->received.value(17), QStringLiteral("ToPlanRefresh"));
    }

    // Live participants: names resolved to users; a kept participant keeps its vote.
    void liveMembersKeepVotes_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("signing") << int(PlanData::Signature);
        QTest::newRow("familiarisation") << int(PlanData::Examination);
    }
    void liveMembersKeepVotes() {
        QFETCH(int, type);
        const bool sign = type == PlanData::Signature;
        const QString table = sign ? "DOCUMENT_SIGNATURE_MEMBERS" : "DOCUMENT_EXAMINATION_MEMBERS";
        const QString key = sign ? "SIGNATURE_ID" : "EXAMINATION_ID";
        const int live = Db::insertReturningId(
            QStringLiteral("insert into %1 (DOCUMENT_ID, PROCESS_ID, STATUS) values (1, 1, 1) returning ID")
                .arg(sign ? "SIGNATURE" : "EXAMINATION"));
        const int ivanov = addUser("Иванов Иван", "iv", "x", dept, status, true, lawyer);
        const int petrov = addUser("Петров Пётр", "pe", "x", dept, status, true, chief);
        const int sidorov = addUser("Сидоров Сидор", "si", "x", dept, status, true, clerk);
        const QString insert =
            QStringLiteral("insert into %1 (%2, USER_ID, VOTE) values (?, ?, ?)").arg(table, key);
        // Ivanov has vote 1 and Petrov vote 2, so it shows which votes survive a change.
        Db::exec(insert, {live, ivanov, 1});
        Db::exec(insert, {live, petrov, 2});
        auto *f = TMemberForm::open(mw.get(), "ProcessStateMemberForm",
                                    liveCall(live, type, TemplateData::kDocumentRefreshKind));
        QCOMPARE(f->names(), (QStringList{"Иванов Иван", "Петров Пётр"}));
        f->GroupBtn->click();
        auto *picker = window<TSelectWorkGroupForm>();
        QVERIFY(picker);
        QVERIFY(picker->objectName().startsWith("MemberSelectWorkGroupForm"));
        picker->closeWindow();
        flush();
        // A single reply, kind 36, carries the newline-separated names.
        mw->setReply(f->windowNumber(), 36, "Иванов Иван\nСидоров Сидор");
        f->activated();
        QCOMPARE(f->names(), (QStringList{"Иванов Иван", "Сидоров Сидор"}));
        f->OKBtn->click();
        flush();
        QStringList rows;
        for (const Row r :
             Db::select(QStringLiteral("select USER_ID, VOTE, ACTUAL from %1 where %2=? order by ID")
                            .arg(table, key),
                        {live}))
            rows << QStringLiteral("%1:%2:%3")
                        .arg(r.toInt("USER_ID"))
                        .arg(r.isNull("VOTE") ? QStringLiteral("null") : QString::number(r.toInt("VOTE")))
                        .arg(r.toInt("ACTUAL"));
        // Ivanov keeps his row, vote and ACTUAL 1. Petrov's row keeps vote 2 but is superseded.
        // Sidorov is added with a null vote. No restart happens, unlike in the live route.
        QCOMPARE(rows,
                 (QStringList{QStringLiteral("%1:1:1").arg(ivanov), QStringLiteral("%1:2:0").arg(petrov),
                              QStringLiteral("%1:null:1").arg(sidorov)}));
        probe->activated();
        QCOMPARE(probe->received, (QMap<int, QString>{{46, "NeedRefresh"}}));
    }

    void templateRegistrar() {
        const int element = addElement(PlanData::Registration);
        auto *f = TRegistratorNameForm::open(mw.get(), "RegistratorNameForm", templateCall(element, 5));
        QCOMPARE(f->CaptionBar->text(), QStringLiteral("Регистратор документа"));
        // A save without a registrar is refused with an error box.
        f->OKBtn->click();
        QCOMPARE(messages(), QStringList{"Ошибка: Не определен регистратор."});
        f->SelectWorkerBtn->click();
        auto *picker = window<TSelectPostForm>();
        QVERIFY(picker);
        QVERIFY(picker->objectName().startsWith("RegistratorSelectPostForm"));
        QCOMPARE(picker->windowTitle(), QStringLiteral("Регистратор документа: Выбор должности"));
        picker->closeWindow();
        flush();
        // The post name goes under 39 and the post id under 40. activated() reads both.
        mw->setReply(f->windowNumber(), 39, "Делопроизводитель");
        mw->setReply(f->windowNumber(), 40, QString::number(clerk));
        f->activated();
        QCOMPARE(f->Registrator->text(), QStringLiteral("Делопроизводитель"));
        f->OKBtn->click();
        flush();
        QCOMPARE(ready(element), 1);
        // Opened again: preselected, and a second save updates the same row.
        f = TRegistratorNameForm::open(mw.get(), "RegistratorNameForm", templateCall(element, 5));
        QCOMPARE(f->Registrator->text(), QStringLiteral("Делопроизводитель"));
        // The second save changes the post to the chief.
        f->setRegistrator(chief, "Начальник");
        f->OKBtn->click();
        flush();
        const Rows rows =
            Db::select("select POST_ID from DOCUMENT_PLAN_REGISTRATION where ELEMENT_ID=?", {element});
        // Still one registration row for the element, now holding the chief.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toInt("POST_ID"), chief);
        probe->activated();
        QCOMPARE(probe->received.value(17), QStringLiteral("ToPlanRefresh"));
    }

    void liveRegistrar() {
        const int ivanov = addUser("Иванов Иван", "iv", "x", dept, status, true, lawyer);
        const int petrov = addUser("Петров Пётр", "pe", "x", dept, status, true, chief);
        // The live registration already names Ivanov, and the form shows him on open.
        const int live = Db::insertReturningId(
            "insert into REGISTRATION (DOCUMENT_ID, PROCESS_ID, USER_ID) values (1, 1, ?) returning ID",
            {ivanov});
        auto *f = TRegistratorNameForm::open(
            mw.get(), "ProcessRegistratorNameForm",
            liveCall(live, PlanData::Registration, TemplateData::kWizardRowKind, 3));
        QCOMPARE(f->Registrator->text(), QStringLiteral("Иванов Иван"));
        f->SelectWorkerBtn->click();
        auto *picker = window<TSelectWorkerForm>();
        QVERIFY(picker);
        QVERIFY(picker->objectName().startsWith("RegistratorSelectWorkerForm"));
        picker->closeWindow();
        flush();
        // The user name goes under 41 and the user id under 42.
        mw->setReply(f->windowNumber(), 41, "Петров Пётр");
        mw->setReply(f->windowNumber(), 42, QString::number(petrov));
        f->activated();
        f->OKBtn->click();
        flush();
        // The live save updates REGISTRATION in place and leaves the template table
        // DOCUMENT_PLAN_REGISTRATION empty.
        QCOMPARE(Db::scalar("select USER_ID from REGISTRATION where ID=?", {live}).toInt(), petrov);
        QCOMPARE(Db::scalar("select count(*) from DOCUMENT_PLAN_REGISTRATION").toInt(), 0);
        probe->activated();
        // kWizardRowKind comes back under key 37 with the row 3 passed to liveCall as its text.
        QCOMPARE(probe->received, (QMap<int, QString>{{37, "3"}}));
    }
};

ORVELIN_TEST_MAIN(TstTemplates)
#include "tst_templates.moc"
