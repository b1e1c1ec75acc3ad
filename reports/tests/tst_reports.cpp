/*
 * Qt Test suite that drives the report parameter windows and the ReportData counting layer against
 * one seeded database. initTestCase creates the environment, adds departments, posts, three users,
 * cards, plans, missions, documents and process elements, logs in as A and installs the reports
 * module into a main window. GUI tests open a parameter form through that window, store picker
 * answers in its reply slots, set the period and filter, press the report button and read the grid
 * of the table window it returns. Other tests call ReportData directly to check counting rules,
 * period edges, name lookup and how many SQL statements a report issues. cleanup closes every
 * child window after each test, so window counts taken by tables() see only the current test's
 * windows.
 */
#include "ReportFixture.h"
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "org/DepartmentTree.h"
#include "org/TDepartmentForm.h"
#include "reports/ReportData.h"
#include "reports/ReportsModule.h"
#include "reports/TDocumentReportForm.h"
#include "reports/TDocumentStatusReportForm.h"
#include "reports/TElementStatusReportForm.h"
#include "reports/TMissionReportForm.h"
#include "reports/TProcessReportForm.h"
#include "reports/TReportTableForm.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace TestSupport;
using namespace ReportFixture;
using ReportData::Family;
using ReportData::Scope;

// Registering Family and Scope lets them be used as QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(ReportData::Family)
Q_DECLARE_METATYPE(ReportData::Scope)

namespace {
using Counts = QList<int>;
using Table = QList<QPair<QString, Counts>>;
} // namespace
// Table pairs a user name with that user's counts column by column, and needs registering to serve
// as the expected column of a data-driven test.
Q_DECLARE_METATYPE(Table)

class TstReports : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // The main window, built in initTestCase after logging in as A; all report forms open as its
    // children.
    std::unique_ptr<TGenMDIForm> w;
    // Ids filled by initTestCase. empty and emptyPost have no users, so reports over them show the
    // no-data row.
    int status = 0, d1 = 0, d2 = 0, empty = 0, p1 = 0, p2 = 0, emptyPost = 0;
    // A and B are in department d1, C in d2. B holds post p2 and C holds post p1, so department
    // scope over d1 yields A and B while post scope over p1 yields A and C.
    int a = 0, b = 0, c = 0;
    // Card and plan ids with rights granted to status; a third card is created but never granted,
    // so it must not appear in the filter lists.
    int k1 = 0, k2 = 0, s1 = 0, s2 = 0;
    // These names are both the fixture users' names and the text handed to the users picker slot.
    const QString A = QStringLiteral("Антонов Антон"), B = QStringLiteral("Борисов Борис"),
                  C = QStringLiteral("Васильев Василий");

    // Maps a family to its form's static open(); a value outside the enum gives nullptr, which the
    // callers check with QVERIFY.
    static ReportParamForm *open(TGenMDIForm *main, Family f) {
        switch (f) {
        case Family::Missions:
            return TMissionReportForm::open(main);
        case Family::Documents:
            return TDocumentReportForm::open(main);
        case Family::DocumentStatuses:
            return TDocumentStatusReportForm::open(main);
        case Family::Processes:
            return TProcessReportForm::open(main);
        case Family::ElementTypes:
            return TElementStatusReportForm::open(main);
        }
        return nullptr;
    }

    // What a picker's answer does: the reply slots filled, then the window activated.
    void reply(ReportParamForm *f, const QMap<int, QString> &values) {
        // Each key is a reply slot number. The value is stored under the form's window number, and
        // repliesFillTheChoice shows the form has taken it and emptied the slot once activated()
        // returns.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            w->setReply(f->windowNumber(), it.key(), it.value());
        w->showChild(f);
        f->activated();
    }

    // Slot 50 takes newline-separated user names, slots 51 and 52 a department name and id, and
    // slots 53 and 54 a post name and id. The ReportType tab is then set to 0, 1 or 2 to match the
    // scope.
    void choose(ReportParamForm *f, Scope scope) {
        if (scope == Scope::Users) {
            // C is listed before A and B on purpose; the grid is still expected to start with A.
            reply(f, {{50, QStringList{C, A, B}.join(QLatin1Char('\n'))}});
            f->ReportType->setCurrentIndex(0);
        } else if (scope == Scope::Department) {
            reply(f, {{51, QStringLiteral("Отдел продаж")}, {52, QString::number(d1)}});
            f->ReportType->setCurrentIndex(1);
        } else {
            reply(f, {{53, QStringLiteral("Менеджер")}, {54, QString::number(p1)}});
            f->ReportType->setCurrentIndex(2);
        }
    }

    static void setPeriod(ReportParamForm *f, const QDate &begin, const QDate &end) {
        // Element-type forms have no calendars because they report a state at the present moment.
        // Only BeginDate is checked, so EndDate is taken to exist whenever it does.
        if (!f->BeginDate)
            return;
        f->BeginDate->setSelectedDate(begin);
        f->EndDate->setSelectedDate(end);
    }

    static void chooseFilter(ReportParamForm *f, const QString &name) {
        // Document families carry a card list and process families a plan list. Mission forms have
        // neither, and the helper then does nothing.
        QComboBox *list = f->CardList ? f->CardList : f->PlanList;
        if (!list)
            return;
        // An empty name selects index 0, the "any" entry at the top of the list. An unknown name
        // gives -1 and fails the QVERIFY.
        const int i = name.isEmpty() ? 0 : list->findText(name);
        QVERIFY(i >= 0);
        list->setCurrentIndex(i);
    }

    // What the grid shows in a cell, as its view asks for it.
    static QVariant cell(const TReportTableForm *t, int r, int c, int role = Qt::DisplayRole) {
        return t->Grid->model()->index(r, c).data(role);
    }
    static int gridRowCount(const TReportTableForm *t) { return t->Grid->model()->rowCount(); }
    static int gridColumnCount(const TReportTableForm *t) { return t->Grid->model()->columnCount(); }

    // The grid below the header: the name and the counts of each row.
    static Table gridRows(const TReportTableForm *t) {
        Table out;
        for (int r = 1; r < gridRowCount(t); ++r) {
            Counts counts;
            for (int col = 2; col < gridColumnCount(t); ++col) {
                const QVariant v = cell(t, r, col);
                counts << (v.isValid() ? v.toString().toInt() : -1);
            }
            out << qMakePair(cell(t, r, 1).toString(), counts);
        }
        return out;
    }

    // Appends an "Итого:" row that sums each column; rows must not be empty because its width
    // comes from the first row. For missions, A {1,1,0,0,1} plus B {1,1,0,1,0} plus C {1,0,1,0,0}
    // gives {3,2,1,1,1}.
    static Table withTotals(Table rows) {
        Counts sum(rows.first().second.size(), 0);
        for (const auto &r : rows)
            for (int i = 0; i < sum.size(); ++i)
                sum[i] += r.second[i];
        rows << qMakePair(QStringLiteral("Итого:"), sum);
        return rows;
    }

    // Counts open children by name prefix; "MissionReportTableForm" matches both
    // "MissionReportTableForm1" and "MissionReportTableForm2".
    int tables(const QString &family) const {
        int n = 0;
        for (TChildForm *f : w->childWindows())
            if (f->windowName().startsWith(family))
                ++n;
        return n;
    }

private slots:
    void initTestCase() {
        // The environment must exist before any of the helpers below touch the database.
        env = std::make_unique<Env>();
        const int root = rootDepartment();
        status = addStatus(QStringLiteral("Отчеты"));
        d1 = addDepartment(QStringLiteral("Отдел продаж"), root, 1);
        d2 = addDepartment(QStringLiteral("Склад"), root, 1);
        empty = addDepartment(QStringLiteral("Пустой отдел"), root, 1);
        p1 = addPost(QStringLiteral("Менеджер"), d1);
        p2 = addPost(QStringLiteral("Кладовщик"), d2);
        emptyPost = addPost(QStringLiteral("Вакансия"), d2);
        a = addUser(A, QStringLiteral("a"), QStringLiteral("x"), d1, status, true, p1);
        b = addUser(B, QStringLiteral("b"), QStringLiteral("x"), d1, status, true, p2);
        // A hidden user is still reported.
        c = addUser(C, QStringLiteral("c"), QStringLiteral("x"), d2, status, false, p1);
        k1 = card(QStringLiteral("Договор"));
        k2 = card(QStringLiteral("Приказ"));
        // The id is dropped on purpose: this card gets no right, which filterListsFollowRights
        // relies on.
        card(QStringLiteral("Секретная карточка"));
        s1 = plan(QStringLiteral("Согласование договора"));
        s2 = plan(QStringLiteral("Издание приказа"));
        // The status's rights are keyed "DocCard<id>" and "Plan<id>"; the filter lists offer only
        // objects granted this way.
        for (int id : {k1, k2})
            grant(status, QStringLiteral("DocCard%1").arg(id));
        for (int id : {s1, s2})
            grant(status, QStringLiteral("Plan%1").arg(id));

        // The period of the tests is 10.03.2027 to 20.03.2027.
        mission(a, b, at(10, 3, 0, 0), at(20, 3, 23, 59), {}, at(21, 3, 0, 0));
        mission(a, c, at(9, 3, 23, 59), {}, at(15, 3), {}, at(15, 3));
        mission(b, a, at(15, 3), at(15, 3), {}, at(16, 3), at(25, 3));
        mission(c, c, at(20, 3));

        document(a, k1, 7, at(10, 3), at(11, 3), at(12, 3));
        document(a, k1, -1, at(11, 3), {}, at(13, 3)); // cancelled within the period
        document(a, k2, 2, at(1, 2));
        document(b, k2, 0, at(20, 3));
        document(c, k1, 6, at(5, 3), at(19, 3));
        document(b, k1, 1, at(15, 3));
        document(c, k2, 7, at(1, 1), at(2, 1), at(18, 3));

        // pa2 and pb get a second moment and, by the expected element-type counts, are finished
        // processes. B's only element therefore counts nowhere, and neither does the element under
        // pa2.
        const int pa1 = process(a, s1, at(10, 3));
        const int pa2 = process(a, s2, at(1, 3), at(20, 3));
        const int pb = process(b, s1, at(12, 3), at(14, 3));
        const int pc = process(c, s2, at(21, 3));
        // Of pa1's four elements, only those of types 1 and 2 appear in A's expected element-type
        // counts. The one with no start moment and the one with a second moment are left out.
        element(pa1, 2, at(10, 3));
        element(pa1, 1, at(10, 3));
        element(pa1, 3, {});
        element(pa1, 4, at(10, 3), at(11, 3));
        element(pa2, 2, at(1, 3)); // its process has finished
        element(pb, 6, at(12, 3));
        element(pc, 7, at(21, 3));
        element(pc, 5, at(21, 3));
        // A launch abandoned between its steps (no elements) is counted nowhere.
        Db::exec(QStringLiteral("delete from PROCESS_ELEMENT where PROCESS_ID=?"),
                 {process(a, s1, at(11, 3))});

        loginAs(a);
        // Reports::install needs the window object, so it runs after mainWindow().
        w = mainWindow();
        Reports::install(w.get());
    }

    void cleanup() {
        // closeWindow may leave deletion to the event loop; flushing DeferredDelete here removes
        // the windows before the next test counts children.
        for (TChildForm *f : w->childWindows())
            f->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Each case yields three rows: all three users, department d1 (A and B) and post p1 (A and C).
    // The expected counts are the same per user whatever the scope.
    void countsByFamilyAndScope_data() {
        QTest::addColumn<Family>("family");
        QTest::addColumn<Scope>("scope");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<Table>("expected");
        // Per family and filter the counts of A, B and C over the period.
        struct Case {
            const char *name;
            Family family;
            QString filter;
            Counts ca, cb, cc;
        };
        const QList<Case> cases{
            {"missions", Family::Missions, {}, {1, 1, 0, 0, 1}, {1, 1, 0, 1, 0}, {1, 0, 1, 0, 0}},
            {"documents", Family::Documents, {}, {2, 1, 1}, {2, 0, 0}, {0, 1, 1}},
            {"documents of a card",
             Family::Documents,
             QStringLiteral("Договор"),
             {2, 1, 1},
             {1, 0, 0},
             {0, 1, 0}},
            {"statuses",
             Family::DocumentStatuses,
             {},
             {0, 0, 1, 0, 0, 0, 0, 1, 1},
             {1, 1, 0, 0, 0, 0, 0, 0, 0},
             {0, 0, 0, 0, 0, 0, 1, 0, 1}},
            {"statuses of a card",
             Family::DocumentStatuses,
             QStringLiteral("Приказ"),
             {0, 0, 1, 0, 0, 0, 0, 0, 0},
             {1, 0, 0, 0, 0, 0, 0, 0, 0},
             {0, 0, 0, 0, 0, 0, 0, 0, 1}},
            {"processes", Family::Processes, {}, {1, 1}, {1, 1}, {0, 0}},
            {"processes of a scheme",
             Family::Processes,
             QStringLiteral("Согласование договора"),
             {1, 0},
             {1, 1},
             {0, 0}},
            {"element types",
             Family::ElementTypes,
             {},
             {1, 1, 0, 0, 0, 0, 0},
             {0, 0, 0, 0, 0, 0, 0},
             {0, 0, 0, 0, 1, 0, 1}},
            {"element types of a scheme",
             Family::ElementTypes,
             QStringLiteral("Согласование договора"),
             {1, 1, 0, 0, 0, 0, 0},
             {0, 0, 0, 0, 0, 0, 0},
             {0, 0, 0, 0, 0, 0, 0}},
        };
        for (const Case &k : cases) {
            const Table all{{A, k.ca}, {B, k.cb}, {C, k.cc}};
            // Table{all[0], all[1]} and Table{all[0], all[2]} follow from who sits in d1 and who
            // holds p1.
            QTest::addRow("%s by users", k.name) << k.family << Scope::Users << k.filter << all;
            QTest::addRow("%s by department", k.name)
                << k.family << Scope::Department << k.filter << Table{all[0], all[1]};
            QTest::addRow("%s by post", k.name)
                << k.family << Scope::Post << k.filter << Table{all[0], all[2]};
        }
    }
    void countsByFamilyAndScope() {
        QFETCH(Family, family);
        QFETCH(Scope, scope);
        QFETCH(QString, filter);
        QFETCH(Table, expected);
        // The period and filter are set before choose(), so the scope tab is the last thing
        // changed before the report runs.
        ReportParamForm *f = open(w.get(), family);
        QVERIFY(f);
        setPeriod(f, QDate(2027, 3, 10), QDate(2027, 3, 20));
        chooseFilter(f, filter);
        choose(f, scope);
        TReportTableForm *t = f->ReportBtnClick();
        QVERIFY(t);
        QCOMPARE(gridRows(t), withTotals(expected));
        // Besides the hidden id and the name columns, each family contributes one column per entry
        // of ReportData::columns.
        QCOMPARE(gridColumnCount(t), int(2 + ReportData::columns(family).size()));
        QVERIFY(t->Grid->isColumnHidden(0));
        // The hidden column holds the user id; row 1 is A, the first data row.
        QCOMPARE(cell(t, 1, 0).toString(), QString::number(a));
        // The totals row is bold on its own colour.
        const int last = gridRowCount(t) - 1;
        QVERIFY(cell(t, last, 1, Qt::FontRole).value<QFont>().bold());
        QVERIFY(cell(t, last, 2, Qt::FontRole).value<QFont>().bold());
        QCOMPARE(cell(t, last, 2, Qt::BackgroundRole).value<QBrush>().color(), QColor(0xF2, 0xF3, 0xF5));
    }

    // A cancelled document carries an archive moment too; it is counted as
    // cancelled, never as sent to the archive.
    void cancelledIsNotArchived() {
        // This user's documents are dated in April, outside the March period the other tests use,
        // and the user stays in the database for later tests.
        const int u =
            addUser(QStringLiteral("Гусев Глеб"), QStringLiteral("g"), QStringLiteral("x"), d2, status);
        document(u, k1, -1, at(3, 4), {}, at(3, 4, 9));
        document(u, k1, -1, at(3, 4), {}, at(3, 4, 10));
        document(u, k1, 7, at(3, 4), {}, at(3, 4, 11));
        ReportData::Query q;
        q.family = Family::Documents;
        q.begin = q.end = QDate(2027, 4, 3);
        QList<ReportData::UserRow> rows = ReportData::usersByNames({QStringLiteral("Гусев Глеб")});
        ReportData::count(q, rows);
        // All three documents count as created in the first column; only the status-7 one reaches
        // the third column, although the two cancelled ones also carry an archive moment.
        QCOMPARE(rows.first().counts, (Counts{3, 0, 1}));
        q.family = Family::DocumentStatuses;
        ReportData::count(q, rows);
        // The last two status columns get the two cancelled documents and the one with status 7.
        QCOMPARE(rows.first().counts.mid(7), (Counts{2, 1}));
    }

    // Calendar days, whatever the time: both ends belong to the period.
    void periodBounds_data() {
        QTest::addColumn<QDate>("begin");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<int>("created");
        // A created one mission at 00:00 on the 10th and one at 23:59 on the 9th. A range of the
        // 9th to the 10th gives 2, and the 11th to the 20th gives 0.
        QTest::newRow("the first day from midnight") << QDate(2027, 3, 10) << QDate(2027, 3, 10) << 1;
        QTest::newRow("the day before the first") << QDate(2027, 3, 9) << QDate(2027, 3, 9) << 1;
        QTest::newRow("the end day until midnight") << QDate(2027, 3, 11) << QDate(2027, 3, 20) << 0;
        QTest::newRow("both days") << QDate(2027, 3, 9) << QDate(2027, 3, 10) << 2;
        QTest::newRow("a day without events") << QDate(2027, 3, 8) << QDate(2027, 3, 8) << 0;
    }
    void periodBounds() {
        QFETCH(QDate, begin);
        QFETCH(QDate, end);
        QFETCH(int, created);
        ReportData::Query q;
        q.family = Family::Missions;
        q.begin = begin;
        q.end = end;
        QList<ReportData::UserRow> rows = ReportData::usersByNames({A});
        ReportData::count(q, rows);
        // value(0) yields 0 instead of asserting if the row had no counts.
        QCOMPARE(rows.first().counts.value(0), created);
        // Accepted 20.03 at 23:59 by B counts on the 20th, not after.
        rows = ReportData::usersByNames({B});
        // Column 1 is the count of missions B accepted; the acceptance at 23:59 on the 20th counts
        // on that day only.
        q.begin = q.end = QDate(2027, 3, 20);
        ReportData::count(q, rows);
        QCOMPARE(rows.first().counts.value(1), 1);
        q.begin = q.end = QDate(2027, 3, 21);
        ReportData::count(q, rows);
        QCOMPARE(rows.first().counts.value(1), 0);
    }

    void periodAndMomentLines() {
        ReportParamForm *f = open(w.get(), Family::Missions);
        choose(f, Scope::Department);
        setPeriod(f, QDate(2027, 3, 10), QDate(2027, 3, 10));
        TReportTableForm *t = f->ReportBtnClick();
        // A one-day period reads "за <day>", a longer one "с <begin> по <end>".
        QCOMPARE(t->TitleLabel->text(), QStringLiteral("Период:  за 10.03.2027"));
        QCOMPARE(t->TitleLabel->toolTip(), QStringLiteral("Отчет по поручениям"));
        QCOMPARE(t->windowTitle(), QStringLiteral("Отчет по поручениям: По подразделению — Отдел продаж"));
        QCOMPARE(t->CaptionBar->text(), QStringLiteral("Отчет по поручениям — По подразделению"));
        QCOMPARE(t->StatusBar->text(), QStringLiteral("<b>Отдел продаж</b>"));
        setPeriod(f, QDate(2027, 3, 10), QDate(2027, 3, 20));
        // Pressing the button again on the same form opens a second table instead of replacing the
        // first.
        t = f->ReportBtnClick();
        QCOMPARE(t->TitleLabel->text(), QStringLiteral("Период:  с 10.03.2027 по 20.03.2027"));
        // Two reports from one window: two tables.
        QCOMPARE(tables(QStringLiteral("MissionReportTableForm")), 2);

        ReportParamForm *s = open(w.get(), Family::ElementTypes);
        QVERIFY(!s->BeginDate);
        choose(s, Scope::Users);
        t = s->ReportBtnClick();
        QVERIFY(t->TitleLabel->text().startsWith(QStringLiteral("По состоянию на:  ")));
        QCOMPARE(
            QDateTime::fromString(t->TitleLabel->text().mid(18), QStringLiteral("dd.MM.yyyy  hh:mm")).date(),
            QDate::currentDate());
        QCOMPARE(t->windowName(), QStringLiteral("ElemStatusReportTableForm1"));
        QCOMPARE(s->windowName(), QStringLiteral("ElementStatusReportForm1"));
        QCOMPARE(t->windowTitle(), QStringLiteral("Отчет по типам элементов: По пользователям"));
        // The number in brackets is the count of chosen users, here 3.
        QCOMPARE(t->StatusBar->text(), QStringLiteral("<b>По пользователям</b> (3)"));
        // Header icons carry the column's name as their comment.
        QVERIFY(!cell(t, 0, 2, Qt::DecorationRole).value<QIcon>().isNull());
        QCOMPARE(cell(t, 0, 2, TReportTableForm::CommentRole).toString(), QStringLiteral("Поручение"));
        QCOMPARE(t->headerTexts().first(), QStringLiteral("ФИО"));
        QCOMPARE(t->headerTexts().last(), QStringLiteral("Исполнение"));
    }

    void checksBeforeAReport_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("message");
        QTest::newRow("users") << 0 << QStringLiteral("Не выбран ни один пользователь.");
        QTest::newRow("department") << 1 << QStringLiteral("Не указано подразделение.");
        QTest::newRow("post") << 2 << QStringLiteral("Не указана должность.");
    }
    // No reply is given, so whichever scope tab is chosen has nothing selected. The click must
    // show exactly one warning and open no table.
    void checksBeforeAReport() {
        QFETCH(int, tab);
        QFETCH(QString, message);
        // The recorder collects each message box shown while it lives, and the test inspects them
        // through rec.shown.
        Msg::Recorder rec;
        ReportParamForm *f = open(w.get(), Family::Documents);
        f->ReportType->setCurrentIndex(tab);
        f->ReportBtn->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown.first().title, QStringLiteral("Ошибка"));
        QCOMPARE(rec.shown.first().icon, QMessageBox::Warning);
        QCOMPARE(rec.shown.first().text, message);
        QCOMPARE(tables(QStringLiteral("DocumentReportTableForm")), 0);
    }

    void periodBackwardsIsRefused() {
        Msg::Recorder rec;
        ReportParamForm *f = open(w.get(), Family::Processes);
        choose(f, Scope::Users);
        setPeriod(f, QDate(2027, 3, 20), QDate(2027, 3, 10));
        // A begin date after the end date makes ReportBtnClick return null after one message.
        QVERIFY(!f->ReportBtnClick());
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(tables(QStringLiteral("ProcessReportTableForm")), 0);
    }

    void repliesFillTheChoice() {
        ReportParamForm *f = open(w.get(), Family::Missions);
        reply(f, {{50, QStringList{A, B}.join(QLatin1Char('\n'))}});
        // The user info shows how many names were chosen, and UserList keeps them in the order
        // given.
        QCOMPARE(f->UserInfo->text(), QStringLiteral("Выбрано:  2"));
        QCOMPARE(f->UserList, (QStringList{A, B}));
        QVERIFY(w->reply(f->windowNumber(), 50).isEmpty());
        // The "_empty_" reply clears both the user count text and the list.
        reply(f, {{50, QStringLiteral("_empty_")}});
        QVERIFY(f->UserInfo->text().isEmpty());
        QVERIFY(f->UserList.isEmpty());
        reply(f, {{51, QStringLiteral("Склад")},
                  {52, QString::number(d2)},
                  {53, QStringLiteral("Кладовщик")},
                  {54, QString::number(p2)}});
        QCOMPARE(f->DepartmentInfo->text(), QStringLiteral("Склад"));
        QCOMPARE(f->departmentId(), d2);
        QCOMPARE(f->PostInto->text(), QStringLiteral("Кладовщик"));
        QCOMPARE(f->postId(), p2);
        // Every slot has been taken by the form and emptied.
        for (int slot : {51, 52, 53, 54})
            QVERIFY(w->reply(f->windowNumber(), slot).isEmpty());
    }

    void pickersOpenUnderTheReportsNames() {
        ReportParamForm *f = open(w.get(), Family::DocumentStatuses);
        f->UsersEditBtn->click();
        f->DepartmentEditBtn->click();
        f->PostEditBtn->click();
        QStringList names, captions;
        for (TChildForm *c : w->childWindows())
            if (c != f) {
                names << c->windowName();
                captions << c->windowTitle();
            }
        names.sort();
        captions.sort();
        // Picker names take the report's own prefix plus a number, and their captions start with
        // the report's title.
        QCOMPARE(names, (QStringList{"DocStatusReportDepartmentForm1", "DocStatusReportSelectPostForm1",
                                     "DocStatusReportSelectUsersForm1"}));
        QCOMPARE(captions, (QStringList{"Отчет по документам: Выбор должности",
                                        "Отчет по документам: Выбор подразделения",
                                        "Отчет по документам: Выбор пользователей"}));
        // Closing the parameter window closes its pickers and tables.
        choose(f, Scope::Users);
        QVERIFY(f->ReportBtnClick());
        // Closing the parameter window must take its three pickers and its table with it, leaving
        // no child windows.
        f->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w->childWindows().size(), 0);
    }

    // The department picker hands the front back to its report window, which
    // shows the choice at once, though another report window opened first.
    void departmentPickerBringsTheCallerBack() {
        // A second report form is opened first, so it is the choice of caller, not "the only
        // report window", that is tested.
        open(w.get(), Family::Documents);
        ReportParamForm *f = open(w.get(), Family::Missions);
        f->DepartmentEditBtn->click();
        auto *picker = qobject_cast<TDepartmentForm *>(w->activeChild());
        QVERIFY(picker);
        QVERIFY(picker->tree()->selectByName(QStringLiteral("Склад")));
        picker->SelectBtn->click();
        // activeAfterClose returns the child that is active once the picker has gone, which must
        // be the form that opened it.
        QCOMPARE(activeAfterClose(w.get()), f);
        QCOMPARE(f->DepartmentInfo->text(), QStringLiteral("Склад"));
        QCOMPARE(f->departmentId(), d2);
    }

    void emptyDepartmentShowsNoData() {
        // Both an empty department and a vacant post give a grid of three rows: header, a row at
        // index 1 and a "Нет данных" row at index 2. There are no grid lines and no totals row.
        for (Scope scope : {Scope::Department, Scope::Post}) {
            ReportParamForm *f = open(w.get(), Family::Processes);
            if (scope == Scope::Department) {
                reply(f, {{51, QStringLiteral("Пустой отдел")}, {52, QString::number(empty)}});
                f->ReportType->setCurrentIndex(1);
            } else {
                reply(f, {{53, QStringLiteral("Вакансия")}, {54, QString::number(emptyPost)}});
                f->ReportType->setCurrentIndex(2);
            }
            TReportTableForm *t = f->ReportBtnClick();
            QCOMPARE(gridRowCount(t), 3);
            QCOMPARE(cell(t, 2, 1).toString(), QStringLiteral("Нет данных"));
            QVERIFY(!t->Grid->showGrid());
            QCOMPARE(t->StatusBar->text(), QStringLiteral("Нет данных"));
            for (int r = 0; r < gridRowCount(t); ++r)
                QVERIFY(cell(t, r, 1).toString() != QStringLiteral("Итого:"));
        }
    }

    void filterListsFollowRights() {
        ReportParamForm *f = open(w.get(), Family::Documents);
        QStringList cards;
        for (int i = 0; i < f->CardList->count(); ++i)
            cards << f->CardList->itemText(i);
        // Only granted cards are listed, after an "any" entry that is selected by default.
        QCOMPARE(cards, (QStringList{"(Любой)", "Договор", "Приказ"}));
        QCOMPARE(f->CardList->currentIndex(), 0);
        ReportParamForm *p = open(w.get(), Family::ElementTypes);
        QStringList plans;
        for (int i = 0; i < p->PlanList->count(); ++i)
            plans << p->PlanList->itemText(i);
        // Plans appear in name order, not creation order (s1 was created before s2).
        QCOMPARE(plans, (QStringList{"(Любая)", "Издание приказа", "Согласование договора"}));
        // Mission forms have no card list at all.
        QVERIFY(!open(w.get(), Family::Missions)->CardList);
    }

    // The first user of a name is the one reported; a later namesake (hidden) is not.
    void namesakeCountsForTheFirst() {
        // The twin shares C's name, is hidden and gets a mission of its own on the 10th.
        const int twin = addUser(C, QStringLiteral("c2"), QStringLiteral("x"), d2, status, false);
        mission(twin, twin, at(10, 3));
        ReportData::Query q;
        q.begin = QDate(2027, 3, 10);
        q.end = QDate(2027, 3, 20);
        QList<ReportData::UserRow> rows = ReportData::usersByNames({C});
        ReportData::count(q, rows);
        QCOMPARE(rows.first().id, c);
        // The 1 is C's own mission of the 20th; the twin's mission is not counted for C.
        QCOMPARE(rows.first().counts.first(), 1);
        // Renaming the twin keeps later lookups of C's name, such as in usersByNamesShortAndLong,
        // unambiguous.
        Db::exec(QStringLiteral("update USERS set NAME='Двойник' where ID=?"), {twin});
    }

    // However many users and columns, a report costs the same statements.
    void statementsDoNotGrowWithUsers_data() {
        QTest::addColumn<Family>("family");
        QTest::newRow("missions") << Family::Missions;
        QTest::newRow("documents") << Family::Documents;
        QTest::newRow("statuses") << Family::DocumentStatuses;
        QTest::newRow("processes") << Family::Processes;
        QTest::newRow("element types") << Family::ElementTypes;
    }
    void statementsDoNotGrowWithUsers() {
        QFETCH(Family, family);
        // The database persists across data rows and calls, so the round number keeps department
        // names, user names and logins unique.
        static int round = 0;
        auto statements = [&](int users, Scope scope) {
            ++round;
            const int dept =
                addDepartment(QStringLiteral("Отдел %1-%2").arg(round).arg(users), rootDepartment(), 1);
            QStringList names;
            for (int i = 0; i < users; ++i) {
                names << QStringLiteral("Сотрудник %1-%2-%3").arg(round).arg(users).arg(i);
                const int u = addUser(names.last(), QStringLiteral("s%1-%2-%3").arg(round).arg(users).arg(i),
                                      QStringLiteral("x"), dept, status);
                mission(u, u, at(10, 3), at(10, 3));
                // i % 8 - 1 spreads document statuses over -1..6, and i % 7 + 1 spreads element
                // types over 1..7, so every column gets data.
                document(u, k1, i % 8 - 1, at(10, 3));
                element(process(u, s1, at(10, 3)), i % 7 + 1, at(10, 3));
            }
            ReportParamForm *f = open(w.get(), family);
            setPeriod(f, QDate(2027, 3, 1), QDate(2027, 3, 31));
            if (scope == Scope::Users) {
                reply(f, {{50, names.join(QLatin1Char('\n'))}});
                f->ReportType->setCurrentIndex(0);
            } else {
                reply(f, {{51, QStringLiteral("x")}, {52, QString::number(dept)}});
                f->ReportType->setCurrentIndex(1);
            }
            // Only the statements issued by the report itself are counted; setting up and opening
            // the form happen before the reset.
            Db::resetStatementCount();
            TReportTableForm *t = f->ReportBtnClick();
            const qint64 n = Db::statementCount();
            // QCOMPARE returns void on failure, so it is wrapped in a lambda called at once, since
            // the outer lambda returns a count. The rows are the users plus header and totals.
            [&] { QCOMPARE(gridRowCount(t), users + 2); }();
            return n;
        };
        for (Scope scope : {Scope::Users, Scope::Department}) {
            const qint64 few = statements(3, scope);
            // Past the names a statement binds at once.
            const qint64 many = statements(60, scope);
            // 3 users and 60 users must issue the same number of statements, and no more than two.
            QCOMPARE(many, few);
            QVERIFY2(few <= 2, qPrintable(QString::number(few)));
        }
    }

    // More users than an IN list holds: one statement over everybody, and
    // each chosen user still gets only their own rows.
    void longUserListsStayOneStatement() {
        QList<ReportData::UserRow> rows = ReportData::usersByNames({A, B, C});
        // 1200 made-up ids with no data bring the list to 1203 users, more than an IN list is
        // expected to hold.
        for (int i = 0; i < 1200; ++i)
            rows << ReportData::UserRow{1000000 + i, QStringLiteral("x"), {}};
        ReportData::Query q;
        q.begin = QDate(2027, 3, 10);
        q.end = QDate(2027, 3, 20);
        const QList<ReportData::Statement> statements = ReportData::countStatements(q, rows);
        QCOMPARE(statements.size(), 1);
        QVERIFY(!statements.first().sql.contains(QStringLiteral(" in (")));
        Db::resetStatementCount();
        ReportData::count(q, rows);
        QCOMPARE(Db::statementCount(), 1);
        // The three real users get the same mission counts as in countsByFamilyAndScope; the
        // made-up ids get zeros.
        QCOMPARE(rows[0].counts, (Counts{1, 1, 0, 0, 1}));
        QCOMPARE(rows[1].counts, (Counts{1, 1, 0, 1, 0}));
        QCOMPARE(rows[2].counts, (Counts{1, 0, 1, 0, 0}));
        QCOMPARE(rows[3].counts, (Counts{0, 0, 0, 0, 0}));
    }

    // A short choice is looked up by its names, a long one by reading every
    // name at once: either way one statement, the chosen names in order, and
    // 0 for a name nobody bears.
    void usersByNamesShortAndLong_data() {
        QTest::addColumn<int>("unknown");
        QTest::newRow("bound names") << 200;
        QTest::newRow("past what a statement binds") << 1500;
    }
    void usersByNamesShortAndLong() {
        QFETCH(int, unknown);
        QStringList names{C, A, B};
        for (int i = 0; i < unknown; ++i)
            names << QStringLiteral("Никто %1 с довольно длинным именем, отчеством и фамилией").arg(i, 5);
        Db::resetStatementCount();
        const QList<ReportData::UserRow> rows = ReportData::usersByNames(names);
        QCOMPARE(Db::statementCount(), 1);
        // Every name given gets a row, found or not.
        QCOMPARE(rows.size(), names.size());
        QHash<QString, int> ids;
        for (const ReportData::UserRow &r : rows)
            ids.insert(r.name, r.id);
        QCOMPARE(ids.value(A), a);
        QCOMPARE(ids.value(B), b);
        QCOMPARE(ids.value(C), c);
        // An unknown name is in the hash with id 0, so the default -1 is not returned.
        QCOMPARE(ids.value(names.last(), -1), 0);
        // Although C is given first, the first row returned is A.
        QCOMPARE(rows.first().name, A);
    }

    void sideMenuButtonsOpenTheWindows() {
        // Each side button, found by object name, must open a form whose window name ends in 1.
        const QList<QPair<QString, QString>> buttons{{"MissionReportBtn", "MissionReportForm1"},
                                                     {"DocumentReportBtn", "DocumentReportForm1"},
                                                     {"StatusReportBtn", "DocumentStatusReportForm1"},
                                                     {"ProcessReportBtn", "ProcessReportForm1"},
                                                     {"ElementReportBtn", "ElementStatusReportForm1"}};
        for (const auto &[button, window] : buttons) {
            QAbstractButton *btn = w->sideButton(button);
            QVERIFY2(btn, qPrintable(button));
            btn->click();
            QVERIFY2(w->findChildWindow(window), qPrintable(window));
        }
        // Several windows of a kind may be open at once.
        w->sideButton(QStringLiteral("MissionReportBtn"))->click();
        QVERIFY(w->findChildWindow(QStringLiteral("MissionReportForm2")));
    }
};

ORVELIN_TEST_MAIN(TstReports)
#include "tst_reports.moc"
