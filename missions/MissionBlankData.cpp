/*
 * Reads and writes the mission blank of a process element (one MISSION_BLANK row with its
 * work-group posts and attachments), and writes process missions entered by hand. load builds a
 * Blank from three selects, and flags reads only the 0/1 columns of the same row. save runs
 * saveOnce in one transaction and repeats it once when a unique-constraint error shows that
 * another client inserted the blank first. saveProcessMission turns work-group names into user
 * IDs, inserts or updates the MISSION row, and leaves work-group and file changes to MissionData
 * and MissionFiles inside its own transaction.
 */
#include "MissionBlankData.h"

#include "MissionData.h"
#include "MissionFiles.h"
#include "core/Attachments.h"
#include "core/Db.h"
#include "org/OrgData.h"

#include <QFileInfo>
#include <QSet>

namespace MissionBlankData {

namespace {

// Only the value 1 counts as set; 0 or any other number reads as clear.
bool flag(const Row &row, const char *column) {
    return row.toInt(QString::fromLatin1(column)) == 1;
}

// These column names must match the ones written in saveOnce's insert and update exactly as
// spelled, or a flag would be saved but never read back.
Flags readFlags(const Row &row) {
    Flags f;
    f.titleEdit = flag(row, "TITLE_EDIT");
    f.descriptionStar = flag(row, "DESCRIPTON_STAR");
    f.descriptionEdit = flag(row, "DESCRIPTON_EDIT");
    f.attachmentStar = flag(row, "ATTACHMENT_STAR");
    f.attachmentEdit = flag(row, "ATTACHMENT_EDIT");
    f.workerEdit = flag(row, "WORKER_EDIT");
    f.finishStar = flag(row, "FINISH_STAR");
    f.finishEdit = flag(row, "FINISH_EDIT");
    f.workgroupStar = flag(row, "WORKGROUP_STAR");
    f.workgroupEdit = flag(row, "WORKGROUP_EDIT");
    return f;
}

// A null QDateTime becomes a typed SQL NULL, so FINISH_NEED_DATETIME stays empty and means no
// deadline.
QVariant deadlineParam(const QDateTime &d) {
    return d.isNull() ? Db::nullTimestamp() : QVariant(d);
}

// Gives 0 when no visible user has this name; with several such users, the lowest ID wins.
int visibleUser(const QString &name) {
    const QVariant v = Db::scalar(
        QStringLiteral("select first 1 ID from USERS where NAME=? and VISIBLE=1 order by ID"), {name});
    return v.isValid() ? v.toInt() : 0;
}

// The progress object is built from the file's name and size and stays alive for the whole insert
// of the attachment row.
void storeBlankFile(int elementId, const QString &path) {
    const QFileInfo fi(path);
    Attachments::TransferProgress progress(fi.fileName(), fi.size());
    Db::exec(QStringLiteral("insert into MISSION_BLANK_ATTACHMENT (ELEMENT_ID, ATTACHMENT, FILENAME) "
                            "VALUES (?, ?, ?)"),
             {elementId, Db::fileParam(path), fi.fileName()});
}

} // namespace

// The join condition B.WORKER_POST_ID>0 keeps a blank without a worker post as one row with a null
// POST_NAME; only the first row is used, as an element has at most one blank.
std::optional<Blank> load(int elementId) {
    const Rows rows = Db::select(
        QStringLiteral(
            "select B.*, P.NAME as POST_NAME from MISSION_BLANK B "
            "left join POST P on P.ID=B.WORKER_POST_ID and B.WORKER_POST_ID>0 where B.ELEMENT_ID=?"),
        {elementId});
    if (rows.isEmpty())
        return std::nullopt;
    const Row row = rows.first();
    Blank b;
    b.title = row.str(QStringLiteral("TITLE"));
    b.description = row.str(QStringLiteral("DESCRIPTON"));
    b.workerPostId = row.toInt(QStringLiteral("WORKER_POST_ID"));
    if (b.workerPostId > 0)
        b.workerPostName = row.str(QStringLiteral("POST_NAME"));
    if (!row.isNull(QStringLiteral("FINISH_NEED_DATETIME")))
        b.deadline = row.dateTime(QStringLiteral("FINISH_NEED_DATETIME"));
    b.flags = readFlags(row);
    // Only posts still marked ACTUAL=1 are listed, in the order their work-group rows were
    // created.
    const Rows posts = Db::select(QStringLiteral("select P.ID, P.NAME from MISSION_BLANK_WORKGROUP W, POST P "
                                                 "where W.ELEMENT_ID=? and W.ACTUAL=1 and P.ID=W.POST_ID "
                                                 "order by W.ID"),
                                  {elementId});
    for (const Row p : posts)
        b.workGroup << Post{p.toInt(QStringLiteral("ID")), p.str(QStringLiteral("NAME"))};
    const Rows files = Db::select(QStringLiteral("select ID, FILENAME from MISSION_BLANK_ATTACHMENT "
                                                 "where ELEMENT_ID=? and ACTUAL=1 order by ID"),
                                  {elementId});
    for (const Row f : files)
        b.files << MissionData::StoredFile{f.toInt(QStringLiteral("ID")), f.str(QStringLiteral("FILENAME"))};
    return b;
}

Flags flags(int elementId) {
    const Rows rows =
        Db::select(QStringLiteral("select * from MISSION_BLANK where ELEMENT_ID=?"), {elementId});
    // With no blank row, the default Flags are returned, all clear.
    return rows.isEmpty() ? Flags{} : readFlags(rows.first());
}

namespace {
// Every statement up to tx.commit belongs to one transaction, so the blank, its posts, its files
// and the READY mark are written together.
QStringList saveOnce(const BlankSave &s) {
    QStringList missing;
    Transaction tx;
    const Flags &f = s.flags;
    // The row is looked for again: another client may have made the blank
    // since this window opened, and an element has one blank at most.
    const bool exists =
        Db::scalar(QStringLiteral("select count(*) from MISSION_BLANK where ELEMENT_ID=?"), {s.elementId})
            .toInt() > 0;
    if (!exists) {
        // CREATOR_ID is set only when the row is first inserted; the update branch leaves the
        // creator as it was.
        Db::exec(
            QStringLiteral("insert into MISSION_BLANK (ELEMENT_ID, TITLE, TITLE_EDIT, DESCRIPTON, "
                           "DESCRIPTON_STAR, DESCRIPTON_EDIT, ATTACHMENT_STAR, ATTACHMENT_EDIT, "
                           "WORKER_POST_ID, WORKER_EDIT, FINISH_NEED_DATETIME, FINISH_STAR, FINISH_EDIT, "
                           "WORKGROUP_STAR, WORKGROUP_EDIT, CREATOR_ID) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {s.elementId, s.title, int(f.titleEdit), s.description, int(f.descriptionStar),
             int(f.descriptionEdit), int(f.attachmentStar), int(f.attachmentEdit), s.workerPostId,
             int(f.workerEdit), deadlineParam(s.deadline), int(f.finishStar), int(f.finishEdit),
             int(f.workgroupStar), int(f.workgroupEdit), s.me});
    } else {
        Db::exec(
            QStringLiteral("update MISSION_BLANK set TITLE=?, TITLE_EDIT=?, DESCRIPTON=?, DESCRIPTON_STAR=?, "
                           "DESCRIPTON_EDIT=?, ATTACHMENT_STAR=?, ATTACHMENT_EDIT=?, WORKER_POST_ID=?, "
                           "WORKER_EDIT=?, FINISH_NEED_DATETIME=?, FINISH_STAR=?, FINISH_EDIT=?, "
                           "WORKGROUP_STAR=?, WORKGROUP_EDIT=? where ELEMENT_ID=?"),
            {s.title, int(f.titleEdit), s.description, int(f.descriptionStar), int(f.descriptionEdit),
             int(f.attachmentStar), int(f.attachmentEdit), s.workerPostId, int(f.workerEdit),
             deadlineParam(s.deadline), int(f.finishStar), int(f.finishEdit), int(f.workgroupStar),
             int(f.workgroupEdit), s.elementId});
    }

    // Posts: a removed one is switched off, a returning one switched back on,
    // only a post without a row gets a new one.
    QList<int> toInsert;
    // Duplicates and non-positive IDs are dropped; for example, workGroup {5, 5, 0, 7} gives
    // toInsert {5, 7}.
    for (int post : s.workGroup)
        if (post > 0 && !toInsert.contains(post))
            toInsert << post;
    const Rows rows = Db::select(
        QStringLiteral("select ID, POST_ID, ACTUAL from MISSION_BLANK_WORKGROUP where ELEMENT_ID=?"),
        {s.elementId});
    for (const Row row : rows) {
        const int post = row.toInt(QStringLiteral("POST_ID"));
        const int actual = row.toInt(QStringLiteral("ACTUAL"));
        const int rowId = row.toInt(QStringLiteral("ID"));
        // Example: stored rows post 5 (ACTUAL 0) and post 9 (ACTUAL 1) with wanted {5, 7}: 5 is
        // switched back on and removed from toInsert, 9 is switched off, and only 7 gets a new
        // row.
        if (s.workGroup.contains(post)) {
            if (actual == 0)
                Db::exec(QStringLiteral("update MISSION_BLANK_WORKGROUP set ACTUAL=1 where ID=?"), {rowId});
            toInsert.removeAll(post);
        } else if (actual == 1) {
            Db::exec(QStringLiteral("update MISSION_BLANK_WORKGROUP set ACTUAL=0 where ID=?"), {rowId});
        }
    }
    for (int post : toInsert)
        Db::exec(QStringLiteral("insert into MISSION_BLANK_WORKGROUP (ELEMENT_ID, POST_ID) VALUES (?, ?)"),
                 {s.elementId, post});

    // Any attachment still ACTUAL=1 whose ID is not in keptFileIds is switched off; its row stays
    // in the table.
    const QSet<int> kept(s.keptFileIds.begin(), s.keptFileIds.end());
    const Rows files = Db::select(
        QStringLiteral("select ID, FILENAME from MISSION_BLANK_ATTACHMENT where ELEMENT_ID=? and ACTUAL=1"),
        {s.elementId});
    for (const Row row : files) {
        const int id = row.toInt(QStringLiteral("ID"));
        if (!kept.contains(id))
            Db::exec(QStringLiteral("update MISSION_BLANK_ATTACHMENT set ACTUAL=0 where ID=?"), {id});
    }
    for (const QString &path : s.newFiles) {
        // A path that is not an existing file is skipped and returned to the caller; the rest of
        // the save goes on.
        if (!QFileInfo(path).isFile()) {
            missing << path;
            continue;
        }
        storeBlankFile(s.elementId, path);
    }
    // The element is marked READY on every successful save, whether the blank was inserted or
    // updated.
    Db::exec(QStringLiteral("update PLAN_ELEMENT set READY=1 where ID=?"), {s.elementId});
    tx.commit();
    return missing;
}
} // namespace

// The retry happens once: a second constraint violation, or any other DbError, reaches the caller.
QStringList save(const BlankSave &s) {
    try {
        return saveOnce(s);
    } catch (const DbError &e) {
        // Another client made the blank between the look and the insert: the
        // save runs again and now updates that one, as it would have a moment
        // later.
        if (!OrgData::violates(e, "UQ_MISSION_BLANK_ELEMENT"))
            throw;
    }
    return saveOnce(s);
}

// Names are resolved first through knownMembers and then by visible user name; unmatched names go
// to leftOut, and a user listed twice is kept once.
ProcessResult saveProcessMission(const ProcessSave &s) {
    ProcessResult res;
    Transaction tx;
    QList<int> wanted;
    for (const QString &name : s.workGroup) {
        int user = s.knownMembers.value(name);
        if (!user)
            user = visibleUser(name);
        if (!user) {
            res.leftOut << name;
            continue;
        }
        if (!wanted.contains(user))
            wanted << user;
    }
    // A documentId of 0 or less is written as a NULL DOCUMENT_ID.
    const QVariant document = s.documentId > 0 ? QVariant(s.documentId) : Db::nullInt();
    int id = s.missionId;
    if (!id) {
        // A new process mission is inserted with STATUS 0, and every resolved user becomes a
        // work-group member.
        id = Db::insertReturningId(
            QStringLiteral(
                "insert into MISSION (TITLE, DESCRIPTION, WORKER_ID, FINISH_NEED_DATETIME, CREATOR_ID, "
                "STATUS, PROCESS_ID, DOCUMENT_ID) VALUES (?, ?, ?, ?, ?, 0, ?, ?) returning ID"),
            {s.title, s.description, s.workerId, deadlineParam(s.deadline), s.me, s.processId, document});
        for (int user : wanted)
            Db::exec(QStringLiteral("insert into MISSION_WORKGROUP (MISSION_ID, USER_ID) VALUES (?, ?)"),
                     {id, user});
    } else {
        // If the stored mission has vanished, the function returns with gone set before any write
        // and without committing.
        if (Db::scalar(QStringLiteral("select count(*) from MISSION where ID=?"), {id}).toInt() == 0) {
            res.gone = true;
            return res;
        }
        // The update leaves PROCESS_ID, DOCUMENT_ID and CREATOR_ID untouched.
        Db::exec(
            QStringLiteral("update MISSION set TITLE=?, DESCRIPTION=?, WORKER_ID=?, FINISH_NEED_DATETIME=? "
                           "where ID=?"),
            {s.title, s.description, s.workerId, deadlineParam(s.deadline), id});
        // Only this window's own additions and removals against the members
        // it read.
        QList<int> shown;
        // shown holds the distinct non-zero user IDs the window read; for example, {"Ann":3,
        // "Bob":0, "Eve":3} gives {3}.
        for (auto it = s.knownMembers.cbegin(); it != s.knownMembers.cend(); ++it)
            if (it.value() && !shown.contains(it.value()))
                shown << it.value();
        // Only users added or removed against shown are written, so members changed by another
        // client in the meantime are left as they are.
        MissionData::writeWorkGroupChanges(id, shown, wanted);
    }
    // Files are saved for both new and existing missions, inside the same transaction.
    MissionFiles::saveMissionFiles(id, s.keptFileIds, s.newFiles);
    tx.commit();
    res.missionId = id;
    return res;
}

} // namespace MissionBlankData
