#include "Advance.h"
#include "ElementTypes.h"

#include "DocumentStatus.h"
#include "core/Db.h"

namespace Processes {
namespace {

using namespace ElementTypes;

bool hasDocument(int documentId) {
    return documentId > 0;
}

void setDocumentStatus(int documentId, int status) {
    if (!hasDocument(documentId))
        return;
    Db::exec(QStringLiteral("update DOCUMENT set STATUS=? where ID=?"), {status, documentId});
    // Read marks belong to a stage; a stage that starts again (a restarted
    // process, or two elements of one stage in a row) is a new round, new
    // to everyone as a move to another stage would be.
    if (status != DocumentStatus::Archive)
        Db::exec(QStringLiteral("update DOCUMENT_UNREAD set UNREAD=1 where DOCUMENT_ID=? and STATE=?"
                                " and UNREAD=0"),
                 {documentId, status});
}

void startMission(int row) {
    Db::exec(QStringLiteral("update MISSION set ACCEPT_DATETIME=current_timestamp, STATUS=2 where ID=?"),
             {row});
}

// The live row of the element becomes the running one; a route waits for
// its first step.
void startLiveRow(int type, int row, int documentId) {
    switch (type) {
    case TypeMission:
        startMission(row);
        break;
    case TypeConsider:
        Db::exec(QStringLiteral("update CONSIDER set STATUS=1 where ID=?"), {row});
        Db::exec(QStringLiteral("update DOCUMENT_CONSIDER_ROUTE set VOTE=0 where CONSIDER_ID=?"
                                " and STEP_ITEM=1 and ACTUAL=1"),
                 {row});
        setDocumentStatus(documentId, DocumentStatus::Consideration);
        break;
    case TypeAgree:
        Db::exec(QStringLiteral("update AGREE set STATUS=1 where ID=?"), {row});
        Db::exec(QStringLiteral("update DOCUMENT_AGREE_ROUTE set VOTE=0 where AGREE_ID=?"
                                " and STEP_ITEM=1 and ACTUAL=1"),
                 {row});
        setDocumentStatus(documentId, DocumentStatus::Agreement);
        break;
    case TypeSignature:
        Db::exec(QStringLiteral("update SIGNATURE set STATUS=1 where ID=?"), {row});
        setDocumentStatus(documentId, DocumentStatus::Signing);
        break;
    case TypeRegistration:
        Db::exec(QStringLiteral("update REGISTRATION set STATUS=1 where ID=?"), {row});
        setDocumentStatus(documentId, DocumentStatus::Registration);
        break;
    case TypeExamination:
        Db::exec(QStringLiteral("update EXAMINATION set STATUS=1 where ID=?"), {row});
        setDocumentStatus(documentId, DocumentStatus::Familiarisation);
        break;
    case TypeExecution:
        startMission(row);
        setDocumentStatus(documentId, DocumentStatus::Execution);
        break;
    case TypeArchive:
        setDocumentStatus(documentId, DocumentStatus::Archive);
        break;
    default:
        break;
    }
}

void endProcess(int processId) {
    Db::exec(QStringLiteral("update PROCESS_LIST set FINISH_DATETIME=current_timestamp where ID=?"),
             {processId});
}

// A document numbered when it was created needs no registration stage.
bool alreadyNumbered(int documentId) {
    if (!hasDocument(documentId))
        return false;
    const QVariant number =
        Db::scalar(QStringLiteral("select PREFIX_NUMBER from DOCUMENT where ID=?"), {documentId});
    return !number.isNull() && !number.toString().trimmed().isEmpty();
}

bool hasEnded(int processId) {
    const Rows r =
        Db::select(QStringLiteral("select FINISH_DATETIME from PROCESS_LIST where ID=?"), {processId});
    return r.isEmpty() || !r.first().isNull(QStringLiteral("FINISH_DATETIME"));
}

void run(int processId, int finished, int documentId) {
    if (hasEnded(processId))
        return;
    for (;;) {
        if (finished != 0) {
            // Only the running element of P whose live row this is: elements
            // of other types may carry the same row number.
            const int changed = Db::execAffected(
                QStringLiteral(
                    "update PROCESS_ELEMENT set FINISH_DATETIME=current_timestamp where PROCESS_ID=?"
                    " and ELEMENT_ID=? and START_DATETIME is not NULL and FINISH_DATETIME is NULL"),
                {processId, finished});
            if (changed == 0)
                return;
        }

        const Rows next =
            Db::select(QStringLiteral("select first 1 ID, ELEMENT_ID, ELEMENT_TYPE from PROCESS_ELEMENT"
                                      " where PROCESS_ID=? and START_DATETIME is null order by PLACE_ITEM"),
                       {processId});
        if (next.isEmpty()) {
            // A scheme without a dispatch element still leaves its document in
            // the archive; a process without a document only ends.
            if (hasDocument(documentId) && finished != 0) {
                bool dispatched = false;
                for (const Row r : Db::select(QStringLiteral("select ELEMENT_TYPE from PROCESS_ELEMENT"
                                                             " where PROCESS_ID=? and ELEMENT_ID=?"),
                                              {processId, finished}))
                    dispatched = dispatched || r.toInt(QStringLiteral("ELEMENT_TYPE")) == TypeArchive;
                if (!dispatched)
                    setDocumentStatus(documentId, DocumentStatus::Archive);
            }
            endProcess(processId);
            return;
        }

        const Row n = next.first();
        const int elementId = n.toInt(QStringLiteral("ID"));
        const int row = n.toInt(QStringLiteral("ELEMENT_ID"));
        const int type = n.toInt(QStringLiteral("ELEMENT_TYPE"));
        startLiveRow(type, row, documentId);

        if (type == TypeArchive) {
            // The process ends here even when further elements follow.
            Db::exec(QStringLiteral("update PROCESS_ELEMENT set START_DATETIME=current_timestamp,"
                                    " FINISH_DATETIME=current_timestamp where ID=?"),
                     {elementId});
            endProcess(processId);
            return;
        }
        Db::exec(QStringLiteral("update PROCESS_ELEMENT set START_DATETIME=current_timestamp where ID=?"),
                 {elementId});

        if (type == TypeRegistration && row != 0 && alreadyNumbered(documentId)) {
            Db::exec(QStringLiteral("update REGISTRATION set STATUS=0 where ID=?"), {row});
            finished = row;
            continue;
        }
        return;
    }
}

} // namespace

void advanceProcess(int processId, int finishedElementId, int documentId) {
    Transaction tr;
    run(processId, finishedElementId, documentId);
    tr.commit();
}

} // namespace Processes
