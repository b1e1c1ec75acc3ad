/*
 * Reads and writes who takes part in a plan element: the template rows of a scheme element, which
 * hold posts, or the live rows of a running element, which hold users. Mode and element type
 * choose the tables. Participant rows are never deleted. A save sets ACTUAL=0 on rows that are out
 * and inserts or revives the others, and every read filters on ACTUAL=1. Template saves call
 * PlanData::markReady inside the same Transaction. The live members save hands its work to
 * StageActions::editRunningMembers inside OrgData::inTransaction.
 */
#include "TemplateData.h"

#include "PlanData.h"
#include "StageActions.h"

#include "core/Db.h"
#include "org/OrgData.h"

#include <QHash>
#include <QSet>

namespace TemplateData {

// The two refresh kinds write fixed markers. Any other kind, kWizardRowKind or an unknown value,
// writes the row number: kind 37 with row 4 gives "4".
QString replyText(int replyKind, int row) {
    switch (replyKind) {
    case kPlanRefreshKind:
        return QStringLiteral("ToPlanRefresh");
    case kDocumentRefreshKind:
        return QStringLiteral("NeedRefresh");
    default:
        return QString::number(row);
    }
}

// Registration gets the same heading in both modes. A type not listed gives an empty string.
QString headingFor(int type, Mode mode) {
    const bool live = mode == Mode::Live;
    switch (type) {
    case PlanData::Consider:
        return live ? QStringLiteral("Просмотр рассмотрения документа")
                    : QStringLiteral("Порядок рассмотрения документа");
    case PlanData::Agree:
        return live ? QStringLiteral("Просмотр согласования документа")
                    : QStringLiteral("Порядок согласования документа");
    case PlanData::Signature:
        return live ? QStringLiteral("Просмотр подписания документа")
                    : QStringLiteral("Участники подписания документа");
    case PlanData::Examination:
        return live ? QStringLiteral("Просмотр ознакомления с документом")
                    : QStringLiteral("Участники ознакомления с документом");
    case PlanData::Registration:
        return QStringLiteral("Регистратор документа");
    default:
        return QString();
    }
}

namespace {
// Live tables by element type; the names are the program's own text.
struct LiveTable {
    // Name of the live participant table.
    const char *table;
    // Column in that table that holds the ID of the live element row.
    const char *key;
};
// Any type other than Agree maps to the consider route tables.
LiveTable liveRoute(int type) {
    return type == PlanData::Agree ? LiveTable{"DOCUMENT_AGREE_ROUTE", "AGREE_ID"}
                                   : LiveTable{"DOCUMENT_CONSIDER_ROUTE", "CONSIDER_ID"};
}
// Any type other than Examination maps to the signature member tables.
LiveTable liveMembers(int type) {
    return type == PlanData::Examination ? LiveTable{"DOCUMENT_EXAMINATION_MEMBERS", "EXAMINATION_ID"}
                                         : LiveTable{"DOCUMENT_SIGNATURE_MEMBERS", "SIGNATURE_ID"};
}
// Not arg(): a statement without the key would warn of a missing argument.
QString sql(const char *text, const LiveTable &t) {
    // Only %1 and %2 are replaced, as literal text. A %3 stays in place for a later arg() call,
    // which saveMembers uses for its person column.
    QString s = QString::fromLatin1(text);
    s.replace(QStringLiteral("%1"), QLatin1String(t.table));
    s.replace(QStringLiteral("%2"), QLatin1String(t.key));
    return s;
}
} // namespace

// Ordering by step, section, then row ID keeps the participants of one cell in the order they were
// inserted. Template mode filters by element ID, and live mode filters by the key column of the
// type's route table.
QList<RouteGrid::Stored> loadRoute(Mode mode, int type, int id) {
    // One statement for the whole route; participants no longer visible are left out.
    const QString text =
        mode == Mode::Template
            ? QStringLiteral("select r.STEP_ITEM, r.SECTION_ITEM, p.ID, p.NAME from DOCUMENT_PLAN_ROUTE r "
                             "join POST p on p.ID=r.POST_ID "
                             "where r.ELEMENT_ID=? and r.ACTUAL=1 and p.VISIBLE=1 "
                             "order by r.STEP_ITEM, r.SECTION_ITEM, r.ID")
            : sql("select r.STEP_ITEM, r.SECTION_ITEM, u.ID, u.NAME from %1 r "
                  "join USERS u on u.ID=r.USER_ID "
                  "where r.%2=? and r.ACTUAL=1 and u.VISIBLE=1 "
                  "order by r.STEP_ITEM, r.SECTION_ITEM, r.ID",
                  liveRoute(type));
    QList<RouteGrid::Stored> rows;
    for (const Row r : Db::select(text, {id}))
        rows << RouteGrid::Stored{r.toInt(QStringLiteral("STEP_ITEM")),
                                  r.toInt(QStringLiteral("SECTION_ITEM")), r.toInt(QStringLiteral("ID")),
                                  r.str(QStringLiteral("NAME"))};
    return rows;
}

// With changed false the stored route is left untouched, but the element is still marked ready
// inside the same transaction.
void saveTemplateRoute(int elementId, const RouteGrid &grid, bool changed) {
    Transaction t;
    if (changed) {
        Db::exec(QStringLiteral("update DOCUMENT_PLAN_ROUTE set ACTUAL=0 where ELEMENT_ID=?"), {elementId});
        // Steps and sections count from 1, and cell() takes section first. Each ID in a cell
        // becomes one row: a grid of 2 steps by 3 sections with one post per cell gives 6 inserts.
        for (int step = 1; step <= grid.steps(); ++step)
            for (int section = 1; section <= grid.sections(); ++section)
                for (int post : grid.cell(section, step).ids)
                    Db::exec(QStringLiteral("insert into DOCUMENT_PLAN_ROUTE (ELEMENT_ID, STEP_ITEM, "
                                            "SECTION_ITEM, POST_ID) values (?, ?, ?, ?)"),
                             {elementId, step, section, post});
    }
    PlanData::markReady(elementId);
    t.commit();
}

// Each name may match several visible users, and all of them are taken in ID order. A user already
// taken for an earlier name is skipped, so the result has no duplicates and keeps the order of
// first appearance. A name with no visible user adds nothing.
QList<int> usersByNames(const QStringList &names) {
    QList<int> ids;
    QSet<int> seen;
    for (const QString &name : names)
        for (const Row r : Db::select(
                 QStringLiteral("select ID from USERS where NAME=? and VISIBLE=1 order by ID"), {name})) {
            const int id = r.toInt(QStringLiteral("ID"));
            if (!seen.contains(id)) {
                seen.insert(id);
                ids << id;
            }
        }
    return ids;
}

// Cells hold names, which are resolved per cell, so a name shared by two users puts both users in
// that cell. The dedupe works per call, so one user named in two cells is inserted once in each.
void saveLiveRoute(int type, int id, const RouteGrid &grid) {
    const LiveTable t = liveRoute(type);
    Transaction tr;
    Db::exec(sql("update %1 set ACTUAL=0 where %2=?", t), {id});
    const QString insert =
        sql("insert into %1 (%2, STEP_ITEM, SECTION_ITEM, USER_ID, VOTE) values (?, ?, ?, ?, ?)", t);
    for (int step = 1; step <= grid.steps(); ++step)
        for (int section = 1; section <= grid.sections(); ++section) {
            const RouteGrid::Cell &c = grid.cell(section, step);
            if (c.isEmpty())
                continue;
            // Step 1 waits for its participants; later steps are not reached yet.
            const QVariant vote = step == 1 ? QVariant(0) : Db::nullInt();
            for (int user : usersByNames(c.names))
                Db::exec(insert, {id, step, section, user, vote});
        }
    tr.commit();
}

// The result comes as a set ordered by ID, not by entry order. A post or user with two actual rows
// appears once because of the in subquery.
QList<Person> loadMembers(Mode mode, int type, int id) {
    const QString text =
        mode == Mode::Template
            ? QStringLiteral(
                  "select ID, NAME from POST where ID in (select POST_ID from DOCUMENT_PLAN_MEMBERS "
                  "where ELEMENT_ID=? and ACTUAL=1) and VISIBLE=1 order by ID")
            : sql("select ID, NAME from USERS where ID in (select USER_ID from %1 where %2=? and ACTUAL=1) "
                  "and VISIBLE=1 order by ID",
                  liveMembers(type));
    QList<Person> list;
    for (const Row r : Db::select(text, {id}))
        list << Person{r.toInt(QStringLiteral("ID")), r.str(QStringLiteral("NAME"))};
    return list;
}

void saveMembers(Mode mode, int type, int id, const QList<int> &ids) {
    const bool live = mode == Mode::Live;
    const LiveTable t = live ? liveMembers(type) : LiveTable{"DOCUMENT_PLAN_MEMBERS", "ELEMENT_ID"};
    // This column fills %3 through arg(), after sql() has filled %1 and %2.
    const char *column = live ? "USER_ID" : "POST_ID";
    // Every stored row of the element is walked, actual or not, so a returning person reuses an
    // old row rather than getting a new one. It is a lambda so the live path can pass it to
    // editRunningMembers.
    const auto reconcile = [&] {
        QList<int> left;
        for (int i : ids)
            if (!left.contains(i))
                left << i;
        const Rows rows = Db::select(
            sql("select ID, %3, ACTUAL from %1 where %2=? order by ID", t).arg(QLatin1String(column)), {id});
        for (const Row r : rows) {
            const int row = r.toInt(QStringLiteral("ID"));
            const int who = r.toInt(QLatin1String(column));
            const bool actual = r.toInt(QStringLiteral("ACTUAL")) == 1;
            // Example: stored rows A (actual), B (not actual) and C (actual) with ids {B, D}. A
            // and C are superseded, B is revived, and D is inserted. Because removeAll takes the
            // person out of left, a second stored row for the same person is superseded.
            if (left.contains(who)) {
                // A participant kept or chosen again keeps the vote already cast.
                if (!actual)
                    Db::exec(sql("update %1 set ACTUAL=1 where ID=?", t), {row});
                left.removeAll(who);
            } else if (actual) {
                Db::exec(sql("update %1 set ACTUAL=0 where ID=?", t), {row});
            }
        }
        // Only the key and the person column are given. Every other column takes the table's own
        // default.
        const QString insert = sql("insert into %1 (%2, %3) values (?, ?)", t).arg(QLatin1String(column));
        for (int who : left)
            Db::exec(insert, {id, who});
    };
    // The template path writes directly in its own transaction and marks the element ready.
    if (!live) {
        Transaction tr;
        reconcile();
        PlanData::markReady(id);
        tr.commit();
        return;
    }
    // Removing the last member still waiting completes a running element;
    // a vote cast at the same moment makes the edit run again on what it wrote.
    OrgData::inTransaction([&] { StageActions::editRunningMembers(type, id, reconcile); });
}

// Template mode takes the first registration row by row ID. Live mode reads the registration row
// itself. No row, or no visible join match, gives a default Person with id 0.
Person loadRegistrar(Mode mode, int id) {
    const Rows rows =
        mode == Mode::Template
            ? Db::select(QStringLiteral("select first 1 p.ID, p.NAME from DOCUMENT_PLAN_REGISTRATION r "
                                        "join POST p on p.ID=r.POST_ID where r.ELEMENT_ID=? order by r.ID"),
                         {id})
            : Db::select(QStringLiteral("select u.ID, u.NAME from REGISTRATION r "
                                        "join USERS u on u.ID=r.USER_ID where r.ID=?"),
                         {id});
    if (rows.isEmpty())
        return {};
    return Person{rows.first().toInt(QStringLiteral("ID")), rows.first().str(QStringLiteral("NAME"))};
}

// Live mode only rewrites the user of the existing registration row, with no transaction and no
// ready mark. Template mode upserts keyed on ELEMENT_ID.
void saveRegistrar(Mode mode, int id, int registrarId) {
    if (mode == Mode::Live) {
        Db::exec(QStringLiteral("update REGISTRATION set USER_ID=? where ID=?"), {registrarId, id});
        return;
    }
    Transaction t;
    // One row per element, whichever editor wrote first.
    Db::exec(QStringLiteral("update or insert into DOCUMENT_PLAN_REGISTRATION (ELEMENT_ID, POST_ID) "
                            "values (?, ?) matching (ELEMENT_ID)"),
             {id, registrarId});
    PlanData::markReady(id);
    t.commit();
}

} // namespace TemplateData
