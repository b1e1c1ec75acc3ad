#include "VersionActions.h"
#include "ElementTypes.h"

#include "Advance.h"
#include "DocumentStatus.h"
#include "core/Db.h"
#include "core/SearchSql.h"
#include "documents/DocumentLog.h"

namespace VersionActions {
namespace {

using namespace ElementTypes;

// The live table of each element type with the table of its participants.
struct Live {
    const char *table;
    const char *people; // route or member table; null for a registration
    const char *key;
    bool route;
};
Live liveOf(int type) {
    switch (type) {
    case TypeConsider:
        return {"CONSIDER", "DOCUMENT_CONSIDER_ROUTE", "CONSIDER_ID", true};
    case TypeAgree:
        return {"AGREE", "DOCUMENT_AGREE_ROUTE", "AGREE_ID", true};
    case TypeSignature:
        return {"SIGNATURE", "DOCUMENT_SIGNATURE_MEMBERS", "SIGNATURE_ID", false};
    case TypeExamination:
        return {"EXAMINATION", "DOCUMENT_EXAMINATION_MEMBERS", "EXAMINATION_ID", false};
    case TypeRegistration:
        return {"REGISTRATION", nullptr, nullptr, false};
    default:
        return {nullptr, nullptr, nullptr, false};
    }
}

// Table and column names are the program's own, never input.
QString sql(const char *text, const char *a) {
    return QString::fromLatin1(text).arg(QLatin1String(a));
}
QString sql(const char *text, const char *a, const char *b) {
    return QString::fromLatin1(text).arg(QLatin1String(a), QLatin1String(b));
}

// A mission of the old run becomes a new prepared one with the same content,
// its current work group and its current files.
int copyMission(int oldRow, int processId, int documentId) {
    // A mission of the old run that is under way stops; one already finished
    // or archived keeps its state (and its place in the lists).
    Db::exec(QStringLiteral("update MISSION set STATUS=0 where ID=? and STATUS not in (5, 7)"), {oldRow});
    const Rows old = Db::select(QStringLiteral("select TITLE, DESCRIPTION, WORKER_ID, FINISH_NEED_DATETIME,"
                                               " CREATOR_ID from MISSION where ID=?"),
                                {oldRow});
    if (old.isEmpty())
        return 0;
    const Row m = old.first();
    // Every copy belongs to the restarted document, whatever the old one had:
    // the document's lists and its mission link find it by that.
    const int row = Db::insertReturningId(
        QStringLiteral("insert into MISSION (TITLE, DESCRIPTION, WORKER_ID, FINISH_NEED_DATETIME, CREATOR_ID,"
                       " STATUS, PROCESS_ID, DOCUMENT_ID) values (?, ?, ?, ?, ?, 0, ?, ?) returning ID"),
        {m.value(QStringLiteral("TITLE")), m.value(QStringLiteral("DESCRIPTION")),
         m.value(QStringLiteral("WORKER_ID")),
         m.isNull(QStringLiteral("FINISH_NEED_DATETIME")) ? Db::nullTimestamp()
                                                          : m.value(QStringLiteral("FINISH_NEED_DATETIME")),
         m.value(QStringLiteral("CREATOR_ID")), processId, documentId});
    Db::exec(QStringLiteral("insert into MISSION_WORKGROUP (MISSION_ID, USER_ID) select ?, USER_ID"
                            " from MISSION_WORKGROUP where MISSION_ID=? and ACTUAL=1 order by ID"),
             {row, oldRow});
    Db::exec(QStringLiteral("insert into MISSION_ATTACHMENT (MISSION_ID, ATTACHMENT, FILENAME)"
                            " select ?, ATTACHMENT, FILENAME from MISSION_ATTACHMENT"
                            " where MISSION_ID=? and ACTUAL=1 order by ID"),
             {row, oldRow});
    return row;
}

// A document element: a new live row with the participants the old one has
// now, every vote empty (the advancement starts the first step).
int copyStage(int type, int oldRow, int processId, int documentId) {
    const Live l = liveOf(type);
    Db::exec(sql("update %1 set STATUS=0 where ID=?", l.table), {oldRow});
    if (type == TypeRegistration) {
        const QVariant registrar =
            Db::scalar(QStringLiteral("select USER_ID from REGISTRATION where ID=?"), {oldRow});
        return Db::insertReturningId(
            QStringLiteral("insert into REGISTRATION (DOCUMENT_ID, PROCESS_ID, USER_ID)"
                           " values (?, ?, ?) returning ID"),
            {documentId, processId, registrar.isValid() ? registrar : Db::nullInt()});
    }
    const int row = Db::insertReturningId(
        sql("insert into %1 (DOCUMENT_ID, PROCESS_ID) values (?, ?) returning ID", l.table),
        {documentId, processId});
    if (l.route)
        Db::exec(
            sql("insert into %1 (%2, STEP_ITEM, SECTION_ITEM, USER_ID, ACTUAL)"
                " select ?, STEP_ITEM, SECTION_ITEM, USER_ID, 1 from %1 where %2=? and ACTUAL=1 order by ID",
                l.people, l.key),
            {row, oldRow});
    else
        Db::exec(sql("insert into %1 (%2, USER_ID, ACTUAL) select ?, USER_ID, 1 from %1"
                     " where %2=? and ACTUAL=1 order by ID",
                     l.people, l.key),
                 {row, oldRow});
    return row;
}

// The old run ends here: no element of it runs any more and it no longer
// counts as current in the lists, the summary and the viewers.
void endSuperseded(int processId) {
    Db::exec(QStringLiteral("update PROCESS_ELEMENT set FINISH_DATETIME=current_timestamp where PROCESS_ID=?"
                            " and START_DATETIME is not null and FINISH_DATETIME is null"),
             {processId});
    Db::exec(QStringLiteral("update PROCESS_LIST set FINISH_DATETIME=current_timestamp where ID=?"
                            " and FINISH_DATETIME is null"),
             {processId});
}

// Copies the process with fresh live rows and ends the old one; the ID of the copy.
int copyProcess(int oldProcess, int documentId, int version) {
    const Rows p = Db::select(
        QStringLiteral("select TITLE, CREATOR_ID, PLAN_ID from PROCESS_LIST where ID=?"), {oldProcess});
    const Row old = p.first();
    const int process = Db::insertReturningId(
        QStringLiteral("insert into PROCESS_LIST (TITLE, DOCUMENT_ID, CREATOR_ID, PROCESS_VERSION, PLAN_ID)"
                       " values (?, ?, ?, ?, ?) returning ID"),
        {old.value(QStringLiteral("TITLE")), documentId, old.value(QStringLiteral("CREATOR_ID")), version,
         old.isNull(QStringLiteral("PLAN_ID")) ? Db::nullInt() : old.value(QStringLiteral("PLAN_ID"))});
    const Rows elements =
        Db::select(QStringLiteral("select PLACE_ITEM, ELEMENT_TYPE, ELEMENT_ID, TITLE from PROCESS_ELEMENT"
                                  " where PROCESS_ID=? order by PLACE_ITEM, ID"),
                   {oldProcess});
    for (const Row e : elements) {
        const int type = e.toInt(QStringLiteral("ELEMENT_TYPE"));
        const int oldRow = e.toInt(QStringLiteral("ELEMENT_ID"));
        int row = 0;
        if (type == TypeMission || type == TypeExecution)
            row = copyMission(oldRow, process, documentId);
        else if (type >= TypeConsider && type <= TypeExamination)
            row = copyStage(type, oldRow, process, documentId);
        Db::exec(
            QStringLiteral("insert into PROCESS_ELEMENT (PROCESS_ID, PLACE_ITEM, ELEMENT_TYPE, ELEMENT_ID,"
                           " TITLE) values (?, ?, ?, ?, ?)"),
            {process, e.value(QStringLiteral("PLACE_ITEM")), type,
             type == TypeArchive || row == 0 ? Db::nullInt() : QVariant(row),
             e.value(QStringLiteral("TITLE"))});
    }
    endSuperseded(oldProcess);
    return process;
}

Result attempt(const Request &r) {
    Transaction tr;
    // The document row is locked first: two windows restarting the same
    // document take turns, and the later one sees what the first did.
    const Rows doc =
        Db::select(QStringLiteral("select STATUS, RETURN_TO_IMPROVE, DOCUMENT_VERSION from DOCUMENT"
                                  " where ID=? with lock"),
                   {r.documentId});
    Result res;
    if (doc.isEmpty())
        return res;
    const Row d = doc.first();
    const int status = d.toInt(QStringLiteral("STATUS"));
    const bool returned = d.toInt(QStringLiteral("RETURN_TO_IMPROVE")) == 1;
    const int stored = qMax(1, d.toInt(QStringLiteral("DOCUMENT_VERSION")));
    if (DocumentStatus::isFinal(status))
        return res;
    if (r.kind == Kind::ReturnToWork && (!returned || stored != r.version))
        return res;
    if (r.kind == Kind::NewVersion && (returned || stored + 1 != r.version))
        return res;

    if (r.saveFields)
        r.saveFields();
    if (r.kind == Kind::NewVersion)
        Db::exec(QStringLiteral("update DOCUMENT set DOCUMENT_VERSION=? where ID=?"),
                 {r.version, r.documentId});

    const int old = currentProcess(r.documentId);
    if (old != 0)
        res.processId = copyProcess(old, r.documentId, r.version);
    if (r.kind == Kind::ReturnToWork)
        Db::exec(QStringLiteral("update DOCUMENT set RETURN_TO_IMPROVE=null where ID=?"), {r.documentId});
    if (res.processId != 0)
        Processes::advanceProcess(res.processId, 0, r.documentId);
    DocumentLog::writeSystemEntry(r.documentId, r.userId, logText(r.kind, r.version), r.stateStep);
    tr.commit();
    res.outcome = Outcome::Done;
    res.version = r.version;
    return res;
}

} // namespace

QString logText(Kind kind, int version) {
    const QString n = QString::number(version);
    return kind == Kind::NewVersion
               ? QStringLiteral("<font color=\"#808080\">Запущена новая версия документа — ") + n +
                     QStringLiteral(".</font>")
               : QStringLiteral(
                     "<font color=\"#808080\">Документ возвращен в работу.<br>Новая версия документа — ") +
                     n + QStringLiteral(".</font>");
}

int currentProcess(int documentId) {
    return Db::scalar(QStringLiteral("select max(ID) from PROCESS_LIST where DOCUMENT_ID=? and ") +
                          SearchSql::launchedProcess(QStringLiteral("PROCESS_LIST")),
                      {documentId})
        .toInt();
}

Result restart(const Request &r) {
    return retryOnConflict(8, [&] { return attempt(r); });
}

} // namespace VersionActions
