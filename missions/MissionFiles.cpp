/*
 * Maps the mission-or-blank choice to a table, then reads attachment rows, stores new ones and
 * hands blobs to Attachments for opening or saving. storedName checks that a row exists before
 * openFile or saveFileAs read its blob. saveMissionFiles supersedes unkept rows and inserts each
 * new file through storeFile. wireFileList and addFiles connect a FileList to these calls.
 */
#include "MissionFiles.h"

#include "core/Attachments.h"
#include "core/Db.h"
#include "core/FileList.h"

#include <QFileInfo>
#include <QSet>

namespace {
// Only Blank picks the blank table; every other Source, Mission included, reads
// MISSION_ATTACHMENT.
QString table(MissionFiles::Source source) {
    return source == MissionFiles::Source::Blank ? QStringLiteral("MISSION_BLANK_ATTACHMENT")
                                                 : QStringLiteral("MISSION_ATTACHMENT");
}

// *found is set on every call, so a missing row is told apart from a stored empty name.
QString storedName(int attachmentId, MissionFiles::Source source, bool *found) {
    const Rows rows =
        Db::select(QStringLiteral("select FILENAME from %1 where ID=?").arg(table(source)), {attachmentId});
    *found = !rows.isEmpty();
    return *found ? rows.first().str(QStringLiteral("FILENAME")) : QString();
}
} // namespace

QList<MissionFiles::StoredFile> MissionFiles::load(int missionId) {
    QList<StoredFile> files;
    const Rows rows = Db::select(
        QStringLiteral(
            "select ID, FILENAME from MISSION_ATTACHMENT where MISSION_ID=? and ACTUAL=1 order by ID"),
        {missionId});
    // ACTUAL=0 rows are skipped and IDs ascend, so superseded files never show and the rest keep
    // their insert order.
    for (const Row r : rows)
        files.append({r.toInt(QStringLiteral("ID")), r.str(QStringLiteral("FILENAME"))});
    return files;
}

int MissionFiles::storeFile(int missionId, const QString &path) {
    const QFileInfo fi(path);
    // Stays in scope across the insert below, which passes the file itself through Db::fileParam.
    Attachments::TransferProgress progress(fi.fileName(), fi.size());
    return Db::insertReturningId(
        QStringLiteral("insert into MISSION_ATTACHMENT (MISSION_ID, ATTACHMENT, FILENAME) "
                       "values (?, ?, ?) returning ID"),
        {missionId, Db::fileParam(path), fi.fileName()});
}

QList<MissionFiles::StoredFile> MissionFiles::saveMissionFiles(int missionId, const QList<int> &storedIdsKept,
                                                               const QStringList &newPaths) {
    // Only rows still actual are compared: with actual IDs 3, 5, 8 and kept {5}, rows 3 and 8 get
    // ACTUAL=0, and a kept ID that is no longer actual changes nothing.
    const QSet<int> kept(storedIdsKept.begin(), storedIdsKept.end());
    const Rows current = Db::select(
        QStringLiteral("select ID from MISSION_ATTACHMENT where MISSION_ID=? and ACTUAL=1"), {missionId});
    for (const Row r : current) {
        const int id = r.toInt(QStringLiteral("ID"));
        if (!kept.contains(id))
            Db::exec(QStringLiteral("update MISSION_ATTACHMENT set ACTUAL=0 where ID=?"), {id});
    }
    QList<StoredFile> added;
    for (const QString &path : newPaths) {
        const QFileInfo fi(path);
        // Checked at save time, so a skipped path makes the result shorter than newPaths.
        if (!fi.isFile()) // gone since it was chosen
            continue;
        added.append({storeFile(missionId, path), fi.fileName()});
    }
    return added;
}

bool MissionFiles::openFile(int attachmentId, Source source) {
    bool found = false;
    const QString name = storedName(attachmentId, source, &found);
    // An unknown ID gives false before any blob is read.
    if (!found)
        return false;
    return Attachments::openBlob(QStringLiteral("select ATTACHMENT from %1 where ID=?").arg(table(source)),
                                 {attachmentId}, name);
}

bool MissionFiles::saveFileAs(QWidget *parent, int attachmentId, Source source) {
    bool found = false;
    const QString name = storedName(attachmentId, source, &found);
    if (!found)
        return false;
    const QString path = FileDialogs::saveFile(parent, QStringLiteral("Сохранить файл как..."),
                                               Attachments::bareName(name), QStringLiteral("Все файлы (*)"));
    // An empty path is a cancelled dialog; nothing is written.
    if (path.isEmpty())
        return false;
    return Attachments::saveBlob(QStringLiteral("select ATTACHMENT from %1 where ID=?").arg(table(source)),
                                 {attachmentId}, path);
}

// source() is called on each signal, not here, so later clicks follow the table the editor shows
// at that moment; the bool results are dropped.
void MissionFiles::wireFileList(FileList *list, std::function<Source()> source) {
    list->enableMenu(QStringLiteral("AdvPopupMenu1"));
    QObject::connect(list, &FileList::openRequested, list,
                     [source](int id, const QString &) { openFile(id, source()); });
    QObject::connect(list, &FileList::saveAsRequested, list,
                     [list, source](int id, const QString &) { saveFileAs(list->window(), id, source()); });
}

void MissionFiles::fillFileList(FileList *list, int missionId) {
    // Clearing first means a refill after a save does not duplicate rows.
    list->clearFiles();
    for (const StoredFile &f : load(missionId))
        list->addStored(f.id, f.name);
}

bool MissionFiles::addFiles(FileList *list, QWidget *parent) {
    const QStringList paths =
        FileDialogs::openFiles(parent, QStringLiteral("Прикрепить файл..."), QStringLiteral("Все файлы (*)"));
    for (const QString &p : paths)
        list->addNew(p);
    // One filesChanged for the whole batch, and none when the dialog was cancelled.
    if (!paths.isEmpty())
        emit list->filesChanged();
    return !paths.isEmpty();
}
