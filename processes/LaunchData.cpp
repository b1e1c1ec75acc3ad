#include "LaunchData.h"
#include "ElementTypes.h"

#include "Advance.h"
#include "core/Db.h"
#include "core/Session.h"
#include "org/OrgData.h"

namespace LaunchData {
namespace {

using namespace ElementTypes;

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
    // One request: the procedure walks the scheme, writes every row and gives
    // the element list back. Reading the list to its end runs it whole; the
    // transaction keeps it all or nothing.
    Launch launch;
    Transaction tr;
    const Rows rows = Db::select(
        QStringLiteral(
            "select PROCESS_ID, PROCESS_DOC, PLACE, ELEMENT_TYPE, TITLE, LIVE_ID, READY, PLAN_ELEMENT_ID"
            " from PREPARE_LAUNCH(?, ?, ?, ?)"),
        {planId, title, documentId, creatorId});
    tr.commit();
    if (rows.isEmpty())
        return launch;
    launch.processId = rows.first().toInt(QStringLiteral("PROCESS_ID"));
    launch.documentId = rows.first().toInt(QStringLiteral("PROCESS_DOC"));
    for (const Row r : rows) {
        Element e;
        e.place = r.toInt(QStringLiteral("PLACE"));
        e.type = r.toInt(QStringLiteral("ELEMENT_TYPE"));
        e.title = r.str(QStringLiteral("TITLE"));
        e.liveId = r.toInt(QStringLiteral("LIVE_ID"));
        e.ready = r.toInt(QStringLiteral("READY")) != 0;
        e.planElementId = r.toInt(QStringLiteral("PLAN_ELEMENT_ID"));
        launch.elements.append(e);
    }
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
    return retryOnConflict(OrgData::kAttempts, [&] {
        switch (Db::callAll(calls).value(0)) {
        case 1:
            return StartOutcome::NotProject;
        case 2:
            return StartOutcome::AlreadyRunning;
        default:
            return StartOutcome::Started;
        }
    });
}

bool cancel(int processId) {
    // One request: a block that checks the process has not started and then
    // deletes, all or nothing as one statement. The rows made for the
    // process are found by their process, so rows made for it after the
    // launch list was written go too.
    QString deletes;
    for (const LiveTable &t : kLiveTables) {
        const QString table = QLatin1String(t.table);
        for (const char *hanging : {t.users, t.files})
            if (hanging)
                deletes +=
                    QStringLiteral("  delete from %1 where %2 in (select ID from %3 where PROCESS_ID=:P);\n")
                        .arg(QLatin1String(hanging), QLatin1String(t.key), table);
        deletes += QStringLiteral("  delete from %1 where PROCESS_ID=:P;\n").arg(table);
    }
    const Rows done = Db::selectWriting(
        QStringLiteral("execute block (P integer = ?) returns (DONE integer) as\n"
                       "begin\n"
                       "  DONE = 0;\n"
                       "  if (not exists(select 1 from PROCESS_ELEMENT where PROCESS_ID=:P)) then\n"
                       "  begin\n") +
            deletes +
            QStringLiteral("  delete from PROCESS_LIST where ID=:P;\n"
                           "  DONE = 1;\n"
                           "  end\n"
                           "  suspend;\n"
                           "end"),
        {processId});
    return !done.isEmpty() && done.first().toInt(QStringLiteral("DONE")) == 1;
}

} // namespace LaunchData
