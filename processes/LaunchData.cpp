#include "LaunchData.h"
#include "ElementTypes.h"

#include "Advance.h"
#include "core/Db.h"
#include "core/Session.h"
#include "org/OrgData.h"

namespace LaunchData {
namespace {

using namespace ElementTypes;

// A route: one row per template post, each with the first visible holder of
// the post, in the template's order. Gives the number of rows written.
int copyRoute(const QString &table, const QString &key, int liveId, int planElementId) {
    return Db::execAffected(
        QStringLiteral("insert into %1 (%2, STEP_ITEM, SECTION_ITEM, USER_ID)"
                       " select cast(? as integer), R.STEP_ITEM, R.SECTION_ITEM,"
                       " coalesce((select min(U.ID) from USERS U where U.POST_ID=R.POST_ID and U.POST_ID>0 "
                       "and U.VISIBLE=1), 0)"
                       " from DOCUMENT_PLAN_ROUTE R where R.ELEMENT_ID=? and R.ACTUAL=1 order by R.ID")
            .arg(table, key),
        {liveId, planElementId});
}

// Members: every visible holder of the template's posts, once each.
int copyMembers(const QString &table, const QString &key, int liveId, int planElementId) {
    return Db::execAffected(
        QStringLiteral("insert into %1 (%2, USER_ID)"
                       " select distinct cast(? as integer), U.ID from USERS U, DOCUMENT_PLAN_MEMBERS M"
                       " where M.ELEMENT_ID=? and M.ACTUAL=1 and U.POST_ID=M.POST_ID and U.POST_ID>0"
                       " and U.VISIBLE=1 order by 2")
            .arg(table, key),
        {liveId, planElementId});
}

int insertStageRow(const QString &table, int processId, int documentId) {
    return Db::insertReturningId(
        QStringLiteral("insert into %1 (DOCUMENT_ID, PROCESS_ID) values (?, ?) returning ID").arg(table),
        {documentId, processId});
}

// The mission of a type 1 or 7 element, made from its blank; 0 when nobody
// visible holds the blank's worker post.
int createMission(const Element &e, int planElementId, int processId, int documentId, int creatorId) {
    const Rows blank = Db::select(
        QStringLiteral("select first 1 B.TITLE, B.DESCRIPTON, U.ID as WORKER_ID, B.FINISH_NEED_DATETIME"
                       " from MISSION_BLANK B, USERS U where B.ELEMENT_ID=? and U.POST_ID=B.WORKER_POST_ID "
                       "and U.POST_ID>0"
                       " and U.VISIBLE=1 order by B.ID, U.ID"),
        {planElementId});
    if (blank.isEmpty())
        return 0;
    const Row b = blank.first();
    // An order's mission stands alone; an execution belongs to the document.
    const QVariant document =
        e.type == TypeExecution && documentId > 0 ? QVariant(documentId) : Db::nullInt();
    const int mission = Db::insertReturningId(
        QStringLiteral("insert into MISSION (TITLE, DESCRIPTION, WORKER_ID, FINISH_NEED_DATETIME, CREATOR_ID,"
                       " STATUS, PROCESS_ID, DOCUMENT_ID) values (?, ?, ?, ?, ?, 0, ?, ?) returning ID"),
        {b.value(QStringLiteral("TITLE")), b.value(QStringLiteral("DESCRIPTON")),
         b.toInt(QStringLiteral("WORKER_ID")), b.value(QStringLiteral("FINISH_NEED_DATETIME")), creatorId,
         processId, document});
    Db::exec(
        QStringLiteral(
            "insert into MISSION_WORKGROUP (MISSION_ID, USER_ID)"
            " select distinct cast(? as integer), U.ID from USERS U, MISSION_BLANK_WORKGROUP W"
            " where W.ELEMENT_ID=? and W.ACTUAL=1 and U.POST_ID=W.POST_ID and U.POST_ID>0 and U.VISIBLE=1"
            " order by 2"),
        {mission, planElementId});
    // The files are copied inside the server, never through the client.
    Db::exec(QStringLiteral("insert into MISSION_ATTACHMENT (MISSION_ID, ATTACHMENT, FILENAME)"
                            " select cast(? as integer), ATTACHMENT, FILENAME from MISSION_BLANK_ATTACHMENT"
                            " where ELEMENT_ID=? and ACTUAL=1 order by ID"),
             {mission, planElementId});
    return mission;
}

void createLiveRow(Element &e, int planElementId, int processId, int documentId, int creatorId) {
    switch (e.type) {
    case TypeMission:
    case TypeExecution:
        e.liveId = createMission(e, planElementId, processId, documentId, creatorId);
        e.ready = e.liveId != 0;
        break;
    case TypeConsider:
        e.liveId = insertStageRow(QStringLiteral("CONSIDER"), processId, documentId);
        e.ready = copyRoute(QStringLiteral("DOCUMENT_CONSIDER_ROUTE"), QStringLiteral("CONSIDER_ID"),
                            e.liveId, planElementId) > 0;
        break;
    case TypeAgree:
        e.liveId = insertStageRow(QStringLiteral("AGREE"), processId, documentId);
        e.ready = copyRoute(QStringLiteral("DOCUMENT_AGREE_ROUTE"), QStringLiteral("AGREE_ID"), e.liveId,
                            planElementId) > 0;
        break;
    case TypeSignature:
        e.liveId = insertStageRow(QStringLiteral("SIGNATURE"), processId, documentId);
        e.ready = copyMembers(QStringLiteral("DOCUMENT_SIGNATURE_MEMBERS"), QStringLiteral("SIGNATURE_ID"),
                              e.liveId, planElementId) > 0;
        break;
    case TypeExamination:
        e.liveId = insertStageRow(QStringLiteral("EXAMINATION"), processId, documentId);
        e.ready = copyMembers(QStringLiteral("DOCUMENT_EXAMINATION_MEMBERS"),
                              QStringLiteral("EXAMINATION_ID"), e.liveId, planElementId) > 0;
        break;
    case TypeRegistration:
        e.liveId = Db::insertReturningId(
            QStringLiteral("insert into REGISTRATION (DOCUMENT_ID, PROCESS_ID, USER_ID) values (?, ?,"
                           " coalesce((select min(U.ID) from USERS U, DOCUMENT_PLAN_REGISTRATION R"
                           " where R.ELEMENT_ID=? and U.POST_ID=R.POST_ID and U.POST_ID>0 and U.VISIBLE=1), "
                           "0)) returning ID"),
            {documentId, processId, planElementId});
        e.ready = true;
        break;
    case TypeArchive:
        e.ready = true;
        break;
    default:
        break;
    }
}

// Each live table with the per-user table that hangs on it.
struct LiveTable {
    const char *table;
    const char *users;
    const char *key;
    const char *files; // mission files, or nullptr
};
constexpr LiveTable kLiveTables[] = {
    {"MISSION", "MISSION_WORKGROUP", "MISSION_ID", "MISSION_ATTACHMENT"},
    {"CONSIDER", "DOCUMENT_CONSIDER_ROUTE", "CONSIDER_ID", nullptr},
    {"AGREE", "DOCUMENT_AGREE_ROUTE", "AGREE_ID", nullptr},
    {"SIGNATURE", "DOCUMENT_SIGNATURE_MEMBERS", "SIGNATURE_ID", nullptr},
    {"REGISTRATION", nullptr, nullptr, nullptr},
    {"EXAMINATION", "DOCUMENT_EXAMINATION_MEMBERS", "EXAMINATION_ID", nullptr},
};

} // namespace

QList<Scheme> launchableSchemes() {
    session().LoadRights();
    const Rows rows = Db::select(
        QStringLiteral("select P.ID, P.TITLE, count(E.ID) as ELEMENTS, sum(iif(E.READY=1, 0, 1)) as NOT_READY"
                       " from PLAN_LIST P join PLAN_ELEMENT E on E.PLAN_ID=P.ID and E.ACTUAL=1"
                       " where P.VISIBLE=1 group by P.ID, P.TITLE order by P.TITLE, P.ID"));
    QList<Scheme> list;
    for (const Row r : rows) {
        const int id = r.toInt(QStringLiteral("ID"));
        if (r.toInt(QStringLiteral("NOT_READY")) != 0 || !session().canRead(QStringLiteral("Plan%1").arg(id)))
            continue;
        list.append({id, r.str(QStringLiteral("TITLE")), r.toInt(QStringLiteral("ELEMENTS"))});
    }
    return list;
}

QList<SchemeElement> schemeElements(int planId) {
    QList<SchemeElement> list;
    for (const Row r :
         Db::select(QStringLiteral("select ID, ELEMENT_TYPE, TITLE from PLAN_ELEMENT where PLAN_ID=?"
                                   " and ACTUAL=1 order by PLACE_ITEM, ID"),
                    {planId}))
        list.append({r.toInt(QStringLiteral("ID")), r.toInt(QStringLiteral("ELEMENT_TYPE")),
                     r.str(QStringLiteral("TITLE"))});
    return list;
}

bool needsDocument(const QList<SchemeElement> &elements) {
    for (const SchemeElement &e : elements)
        if (e.type != TypeMission)
            return true;
    return false;
}

Launch prepare(int planId, const QString &title, int documentId, int creatorId) {
    Launch launch;
    Transaction tr;
    const QList<SchemeElement> scheme = schemeElements(planId);
    const bool needs = needsDocument(scheme);
    if (scheme.isEmpty() || (needs && documentId <= 0))
        return launch;
    launch.documentId = needs ? documentId : -1;
    launch.processId = Db::insertReturningId(
        QStringLiteral("insert into PROCESS_LIST (TITLE, DOCUMENT_ID, CREATOR_ID, PROCESS_VERSION,"
                       " PLAN_ID) values (?, ?, ?, 1, ?) returning ID"),
        {title, launch.documentId, creatorId, planId});
    int place = 0;
    for (const SchemeElement &s : scheme) {
        Element e;
        e.place = ++place;
        e.type = s.type;
        e.title = s.title;
        e.planElementId = s.id;
        createLiveRow(e, s.id, launch.processId, launch.documentId, creatorId);
        launch.elements.append(e);
    }
    tr.commit();
    return launch;
}

StartOutcome start(int processId, const QList<Element> &elements) {
    if (elements.isEmpty())
        return StartOutcome::NotReady;
    for (const Element &e : elements)
        if (!e.ready || (e.type != TypeArchive && e.liveId == 0))
            return StartOutcome::NotReady;
    // One request: the list is written, then the procedure checks the locked
    // document and either takes the list back or moves the process to its
    // first element.
    QList<ProcedureCall> calls;
    int place = 0;
    for (const Element &e : elements)
        calls.append(ProcedureCall{QStringLiteral("WRITE_LAUNCH_ELEMENT"),
                                   {processId, ++place, e.type, e.liveId, e.title}});
    calls.append(ProcedureCall{QStringLiteral("START_LAUNCH"), {processId}, 1});
    // Run again from the start when another client held the document: the
    // checks then see what it did.
    for (int attempt = 1;; ++attempt) {
        try {
            switch (Db::callAll(calls).value(0)) {
            case 1:
                return StartOutcome::NotProject;
            case 2:
                return StartOutcome::AlreadyRunning;
            default:
                return StartOutcome::Started;
            }
        } catch (const DbError &e) {
            if (attempt >= OrgData::kAttempts || !OrgData::isConflict(e))
                throw;
        }
    }
}

bool cancel(int processId) {
    Transaction tr;
    if (Db::scalar(QStringLiteral("select count(*) from PROCESS_ELEMENT where PROCESS_ID=?"), {processId})
            .toInt() > 0)
        return false;
    // The rows made for the process are found by their process, so rows made
    // for it after the launch list was written go too.
    QString sql;
    QVariantList params;
    for (const LiveTable &t : kLiveTables) {
        if (!sql.isEmpty())
            sql += QStringLiteral(" union all ");
        sql += QStringLiteral("select '%1' as T, ID from %1 where PROCESS_ID=?").arg(QLatin1String(t.table));
        params.append(processId);
    }
    const Rows live = Db::select(sql, params);
    for (const LiveTable &t : kLiveTables) {
        const QString table = QLatin1String(t.table);
        for (const Row r : live) {
            if (r.str(QStringLiteral("T")).trimmed() != table)
                continue;
            const int id = r.toInt(QStringLiteral("ID"));
            if (t.users)
                Db::exec(QStringLiteral("delete from %1 where %2=?")
                             .arg(QLatin1String(t.users), QLatin1String(t.key)),
                         {id});
            if (t.files)
                Db::exec(QStringLiteral("delete from %1 where %2=?")
                             .arg(QLatin1String(t.files), QLatin1String(t.key)),
                         {id});
        }
        Db::exec(QStringLiteral("delete from %1 where PROCESS_ID=?").arg(table), {processId});
    }
    Db::exec(QStringLiteral("delete from PROCESS_LIST where ID=?"), {processId});
    tr.commit();
    return true;
}

} // namespace LaunchData
