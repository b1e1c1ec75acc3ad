#include "TotalTableData.h"

#include "DocumentListData.h"
#include "core/Db.h"
#include "core/SearchSql.h"
#include "missions/MissionListData.h"

namespace TotalTable {

namespace {

// Every "?" of these statements stands for the user.
QVariantList repeated(int me, const QString &sql) {
    return QVariantList(sql.count(QLatin1Char('?')), me);
}

// The sources are joined without repeats before the mission rows are read,
// so each of them runs on its own index (worker, work-group member, creator);
// a work-group source starts from the user's own rows, whatever the
// optimiser makes of the status index; "+0" keeps the status ranges, which
// hold every user's missions, off the index.
const QString kMissions =
    QStringLiteral(
        "select M.ID, M.TITLE, C.NAME as CREATOR_NAME, W.NAME as WORKER_NAME, M.CREATOR_ID, "
        "M.FINISH_NEED_DATETIME, M.CREATE_DATETIME, "
        "iif((M.CREATOR_ID=? and M.UNREAD_C=1) or (M.WORKER_ID=? and M.UNREAD_W=1) or exists(select 1 "
        "from MISSION_WORKGROUP G where G.MISSION_ID=M.ID and G.USER_ID=? and G.UNREAD=1), 1, 0) as UNREAD "
        "from (select ID from MISSION where WORKER_ID=? and STATUS+0<3 "
        "union select G.MISSION_ID from MISSION_WORKGROUP G where G.USER_ID=? and G.ACTUAL=1 "
        "and exists(select 1 from MISSION X where X.ID=G.MISSION_ID and X.STATUS=2) "
        "union select ID from MISSION where CREATOR_ID=? and STATUS+0<7) S "
        "join MISSION M on M.ID=S.ID join USERS C on C.ID=M.CREATOR_ID left join USERS W on W.ID=M.WORKER_ID "
        "where ") +
    SearchSql::ownMission(QStringLiteral("M")) + QStringLiteral(" order by M.ID desc");

// The rows that wait for the user are the document lists' own, each naming
// the stage it waits at; the user's own documents come at stage 0 (any); a document counts where that stage
// is its current one, and agreement and signing not while it is returned for improvement (a work-group row
// whose mission is over gives a null ID, which matches no document). The latest process of a document is the
// one with the highest ID: a restarted process is always inserted after the one it replaces. "UNREAD+0" keeps
// the read-mark test on the document's index rather than on the user's marks.
const QString kDocuments =
    QStringLiteral("select D.ID, D.NAME, U.NAME as CREATOR_NAME, D.CREATOR_ID, D.CREATE_DATETIME, D.STATUS, "
                   "D.RETURN_TO_IMPROVE, "
                   "iif(exists(select 1 from DOCUMENT_UNREAD R where R.DOCUMENT_ID=D.ID and R.USER_ID=? "
                   "and R.STATE=D.STATUS and R.UNREAD+0=0), 0, 1) as UNREAD, "
                   "P.TITLE as PROCESS_TITLE, "
                   "(select first 1 E.TITLE from PROCESS_ELEMENT E where E.PROCESS_ID=P.ID "
                   "and E.START_DATETIME is not null and E.FINISH_DATETIME is null order by E.PLACE_ITEM) as "
                   "ELEMENT_TITLE "
                   "from (select distinct S.ID from (") +
    DocumentList::waitingRows() +
    QStringLiteral(
        " union all select ID, 0 from DOCUMENT where CREATOR_ID=?) S "
        "join DOCUMENT Q on Q.ID=S.ID where S.STAGE=0 or (S.STAGE=Q.STATUS "
        "and (Q.STATUS not in (2, 3) or Q.RETURN_TO_IMPROVE is null))) L "
        "join DOCUMENT D on D.ID=L.ID join USERS U on U.ID=D.CREATOR_ID "
        "left join PROCESS_LIST P on P.ID=(select max(PL.ID) from PROCESS_LIST PL where PL.DOCUMENT_ID=D.ID "
        "and ") +
    SearchSql::launchedProcess(QStringLiteral("PL")) +
    QStringLiteral(") "
                   "where D.STATUS>0 and D.STATUS<7 and ") +
    SearchSql::inForce(QStringLiteral("D")) + QStringLiteral(" order by D.ID desc");

} // namespace

QList<Item> missions(int me) {
    const Rows rows = Db::select(kMissions, repeated(me, kMissions));
    QList<Item> items;
    items.reserve(rows.size());
    for (const Row r : rows) {
        Item it;
        it.kind = Kind::Mission;
        it.id = r.toInt(QStringLiteral("ID"));
        it.title = r.str(QStringLiteral("TITLE"));
        it.creatorName = r.str(QStringLiteral("CREATOR_NAME"));
        it.workerName = r.str(QStringLiteral("WORKER_NAME"));
        it.creatorId = r.toInt(QStringLiteral("CREATOR_ID"));
        it.created = r.dateTime(QStringLiteral("CREATE_DATETIME"));
        if (!r.isNull(QStringLiteral("FINISH_NEED_DATETIME")))
            it.deadline = r.dateTime(QStringLiteral("FINISH_NEED_DATETIME"));
        it.unread = r.toInt(QStringLiteral("UNREAD")) == 1;
        items.append(it);
    }
    return items;
}

QList<Item> documents(int me) {
    const Rows rows = Db::select(kDocuments, repeated(me, kDocuments));
    QList<Item> items;
    items.reserve(rows.size());
    for (const Row r : rows) {
        Item it;
        it.kind = Kind::Document;
        it.id = r.toInt(QStringLiteral("ID"));
        it.title = r.str(QStringLiteral("ELEMENT_TITLE"));
        it.documentName = r.str(QStringLiteral("NAME"));
        it.processTitle = r.str(QStringLiteral("PROCESS_TITLE"));
        it.creatorName = r.str(QStringLiteral("CREATOR_NAME"));
        it.creatorId = r.toInt(QStringLiteral("CREATOR_ID"));
        it.created = r.dateTime(QStringLiteral("CREATE_DATETIME"));
        it.status = r.toInt(QStringLiteral("STATUS"));
        it.returned = r.toInt(QStringLiteral("RETURN_TO_IMPROVE")) == 1;
        it.unread = r.toInt(QStringLiteral("UNREAD")) == 1;
        items.append(it);
    }
    return items;
}

void markMissionRead(int missionId, int me) {
    MissionList::setRead(missionId, me, true);
}

void markDocumentRead(int documentId, int me) {
    // The mark goes to the stage the document is in at this moment, found and
    // written in one statement.
    Db::exec(
        QStringLiteral("merge into DOCUMENT_UNREAD R using (select ID, STATUS from DOCUMENT where ID=?) D "
                       "on R.DOCUMENT_ID=D.ID and R.USER_ID=? and R.STATE=D.STATUS "
                       "when matched then update set UNREAD=0 "
                       "when not matched then insert (DOCUMENT_ID, STATE, USER_ID, UNREAD) values (D.ID, "
                       "D.STATUS, ?, 0)"),
        {documentId, me, me});
}

QList<int> typeIcons(const Item &item) {
    if (item.kind == Kind::Mission)
        return {0};
    switch (item.status) {
    case 1:
        return {1};
    case 2:
        return item.returned ? QList<int>{7, 2} : QList<int>{2};
    case 3:
        return item.returned ? QList<int>{8, 3} : QList<int>{3};
    case 4:
        return {5};
    case 5:
        return {4};
    case 6:
        return {0};
    }
    return {};
}

QString typeHint(const Item &item) {
    if (item.kind == Kind::Mission)
        return QStringLiteral("Поручение");
    const QString improve = item.returned ? QStringLiteral("На доработку\n") : QString();
    switch (item.status) {
    case 1:
        return QStringLiteral("Рассмотрение документа");
    case 2:
        return improve + QStringLiteral("Согласование документа");
    case 3:
        return improve + QStringLiteral("Подписание документа");
    case 4:
        return QStringLiteral("Регистрация документа");
    case 5:
        return QStringLiteral("Ознакомление с документом");
    case 6:
        return QStringLiteral("Исполнение документа");
    }
    return {};
}

} // namespace TotalTable
