// The demo database as a newcomer gets it: every in-box has something in it
// for both demo logins, every report has figures, and a copy's dates move to
// today as one without changing the order of anything.
#include "tests/support/TestSupport.h"

#include "core/DemoDates.h"
#include "core/Session.h"
#include "documents/DocumentListData.h"
#include "documents/TotalTableData.h"
#include "missions/MissionListData.h"
#include "processes/ViewerData.h"
#include "reports/ReportData.h"

using namespace TestSupport;

namespace {
// Every activity log and stamped column, as "table.column" with its order.
const char *const kLogs[][3] = {
    {"DOCUMENT_ACTIONS", "MESSAGE_DATETIME", "DOCUMENT_ID"},
    {"DOCUMENT_REMARKS", "MESSAGE_DATETIME", "DOCUMENT_ID"},
    {"MISSION_ACTIONS", "MESSAGE_DATETIME", "MISSION_ID"},
    {"DOCUMENT", "CREATE_DATETIME", "ID"},
    {"MISSION", "CREATE_DATETIME", "ID"},
    {"PROCESS_ELEMENT", "START_DATETIME", "PROCESS_ID"},
};

QList<int> orderOf(const char *const log[3]) {
    QList<int> ids;
    for (const Row &r : Db::select(QStringLiteral("select ID from %1 where %2 is not null order by %2, ID")
                                       .arg(QLatin1String(log[0]), QLatin1String(log[1]))))
        ids << r.toInt(QStringLiteral("ID"));
    return ids;
}
} // namespace

class TstDemo : public QObject {
    Q_OBJECT
private slots:
    void inboxesAreFull_data() {
        QTest::addColumn<QString>("login");
        QTest::newRow("demo") << QStringLiteral("demo");
        QTest::newRow("admin") << QStringLiteral("admin");
    }
    void inboxesAreFull() {
        QFETCH(QString, login);
        Env env(Env::Data::Demo);
        DemoDates::shiftTo(QDate::currentDate());
        const int me = userIdByLogin(login);
        loginAs(me);
        // "По документам": a document waits on every stage before execution,
        // and there are documents from the user and in the archive.
        for (int code : {1, 2, 3, 4, 5, DocumentList::kAllToMe, DocumentList::kAllFromMe, DocumentList::kArchiveToMe,
                         DocumentList::kArchiveFromMe})
            QVERIFY2(!DocumentList::categoryItems(code, me).isEmpty(),
                     qPrintable(QStringLiteral("document category %1").arg(code)));
        // "Поручения": every category but the work group of missions to oneself.
        for (const MissionList::Category &c : MissionList::categories()) {
            if (c.anchor == QLatin1String("WorkGroupToMe") && login == QLatin1String("admin"))
                continue;
            QVERIFY2(!MissionList::categoryItems(c.number, me).isEmpty(), qPrintable(c.anchor));
        }
        // "По процессам" and the summary table.
        for (const ViewerData::Category &c : ViewerData::categories())
            // Finished processes that still wait for the user are leftovers,
            // not something a demo should show.
            if (c.anchor != QLatin1String("ArchiveProcessToMe"))
                QVERIFY2(!ViewerData::categoryItems(c.anchor, me).isEmpty(), qPrintable(c.anchor));
        QVERIFY(!TotalTable::documents(me).isEmpty());
        QVERIFY(!TotalTable::missions(me).isEmpty());
    }

    // Each report over the last year has figures for every department with staff.
    void reportsHaveFigures() {
        Env env(Env::Data::Demo);
        DemoDates::shiftTo(QDate::currentDate());
        loginAs(userIdByLogin(QStringLiteral("admin")));
        const Rows departments = Db::select(QStringLiteral(
            "select D.ID, D.NAME from DEPARTMENT D where D.VISIBLE=1 and exists (select 1 from USERS U"
            " where U.DEPARTMENT_ID=D.ID and U.VISIBLE=1) order by D.ID"));
        QVERIFY(departments.size() >= 8);
        using F = ReportData::Family;
        for (F family : {F::Missions, F::Documents, F::DocumentStatuses, F::Processes, F::ElementTypes})
            for (const Row &d : departments) {
                ReportData::Query q;
                q.family = family;
                q.scope = ReportData::Scope::Department;
                q.scopeId = d.toInt(QStringLiteral("ID"));
                q.end = QDate::currentDate();
                q.begin = q.end.addYears(-1);
                QList<ReportData::UserRow> rows = ReportData::usersOfDepartment(q.scopeId);
                ReportData::count(q, rows);
                int sum = 0;
                for (const ReportData::UserRow &r : rows)
                    for (int c : r.counts)
                        sum += c;
                QVERIFY2(sum > 0, qPrintable(QStringLiteral("%1, %2").arg(ReportData::title(family),
                                                                          d.str(QStringLiteral("NAME")))));
            }
    }

    // The newest activity becomes today; every date moves by the same days,
    // so every log keeps its order and an overdue mission stays overdue.
    void datesMoveToToday() {
        Env env(Env::Data::Demo);
        const QDate before = DemoDates::newestActivity();
        QVERIFY(before.isValid());
        QVERIFY(before != QDate::currentDate());
        QList<QList<int>> orders;
        for (const auto &log : kLogs)
            orders << orderOf(log);
        const Rows dates = Db::select(QStringLiteral(
            "select ID, CREATE_DATETIME, REGISTER_DATETIME, ARCHIVE_DATETIME from DOCUMENT order by ID"));
        const int overdue = Db::scalar(QStringLiteral("select count(*) from MISSION where STATUS in (1, 2) and "
                                                      "FINISH_NEED_DATETIME < ?"),
                                       {QDateTime(before, QTime(12, 0))})
                                .toInt();
        QVERIFY(overdue > 0);
        const QString fieldSql = QStringLiteral(
            "select ID, TEXT_VALUE from DOCUMENT_OBJECT where OBJECT_TYPE = 8 and TEXT_VALUE > '' order by ID");
        const Rows fields = Db::select(fieldSql);
        QVERIFY(!fields.isEmpty());

        const int days = DemoDates::shiftTo(QDate::currentDate());
        QCOMPARE(days, int(before.daysTo(QDate::currentDate())));
        QCOMPARE(DemoDates::newestActivity(), QDate::currentDate());
        for (int i = 0; i < int(std::size(kLogs)); ++i)
            QCOMPARE(orderOf(kLogs[i]), orders.at(i));
        const Rows moved = Db::select(QStringLiteral(
            "select ID, CREATE_DATETIME, REGISTER_DATETIME, ARCHIVE_DATETIME from DOCUMENT order by ID"));
        QCOMPARE(moved.size(), dates.size());
        for (int i = 0; i < moved.size(); ++i)
            for (const QString c : {QStringLiteral("CREATE_DATETIME"), QStringLiteral("REGISTER_DATETIME"),
                                    QStringLiteral("ARCHIVE_DATETIME")}) {
                const QVariant a = dates.at(i).value(c), b = moved.at(i).value(c);
                QCOMPARE(a.isNull(), b.isNull());
                if (!a.isNull())
                    QCOMPARE(b.toDateTime(), a.toDateTime().addDays(days));
            }
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from MISSION where STATUS in (1, 2) and "
                                           "FINISH_NEED_DATETIME < ?"),
                            {QDateTime::currentDateTime()})
                     .toInt(),
                 overdue);
        // Date fields hold their dates as the form's text; they move alike.
        const Rows movedFields = Db::select(fieldSql);
        QCOMPARE(movedFields.size(), fields.size());
        const QString format = QStringLiteral("dd.MM.yyyy");
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(movedFields.at(i).str(QStringLiteral("TEXT_VALUE")),
                     QDate::fromString(fields.at(i).str(QStringLiteral("TEXT_VALUE")), format)
                         .addDays(days)
                         .toString(format));
        // A second move to the same day changes nothing.
        QCOMPARE(DemoDates::shiftTo(QDate::currentDate()), 0);
    }
};

ORVELIN_TEST_MAIN(TstDemo)
#include "tst_demo.moc"
