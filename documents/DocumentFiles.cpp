/*
 * Opens or saves the stored bytes of document field attachments and of log entry attachments, both
 * through Attachments with a select statement and the row id. Opening first reads the file name
 * and returns false when it is empty, since the file is written under that name; saving uses the
 * path it is given.
 */
#include "DocumentData.h"
#include "DocumentLog.h"

#include "core/Attachments.h"
#include "core/Db.h"

// Stored files of documents, taken out of the database through the one
// module that keeps them inside the "Attachments" folder.
namespace DocumentData {

namespace {
// Open and save both fetch the bytes with this one statement, bound to the attachment id.
const QString kBlob = QStringLiteral("select ATTACHMENT from DOCUMENT_ATTACHMENT where ID=?");
}

bool openAttachment(int attachmentId) {
    const QString name = attachmentName(attachmentId);
    if (name.isEmpty())
        return false;
    return Attachments::openBlob(kBlob, {attachmentId}, name);
}

bool saveAttachmentAs(int attachmentId, const QString &path) {
    return Attachments::saveBlob(kBlob, {attachmentId}, path);
}

} // namespace DocumentData

namespace DocumentLog {

namespace {
const QString kLogBlob = QStringLiteral("select ATTACHMENT from DOCUMENT_ACTIONS_ATTACHMENT where ID=?");
QString logFileName(int attachmentId) {
    return Db::scalar(QStringLiteral("select FILENAME from DOCUMENT_ACTIONS_ATTACHMENT where ID=?"),
                      {attachmentId})
        .toString();
}
} // namespace

bool openFile(int attachmentId) {
    const QString name = logFileName(attachmentId);
    if (name.isEmpty())
        return false;
    return Attachments::openBlob(kLogBlob, {attachmentId}, name);
}

bool saveFileAs(int attachmentId, const QString &path) {
    return Attachments::saveBlob(kLogBlob, {attachmentId}, path);
}

} // namespace DocumentLog
