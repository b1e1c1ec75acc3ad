#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class FileList;
class QWidget;

// The files of a mission (MISSION_ATTACHMENT) and of a mission blank
// (MISSION_BLANK_ATTACHMENT): reading the list, storing the changes of a
// save, opening a file and saving it elsewhere.
namespace MissionFiles {

struct StoredFile {
    int id = 0;
    QString name;
};

// Which table the files of an editor come from: a mission's or a blank's.
enum class Source { Mission, Blank };

// The current files of a mission, in the order they were added; one statement.
QList<StoredFile> load(int missionId);

// Stores the file list of a save. Runs inside the caller's Transaction guard:
// the stored files no longer kept are superseded (ACTUAL=0, never deleted),
// each new path that names an existing file is stored under its bare name
// (vanished files are skipped silently). Gives the new files in the order of
// newPaths, so the editor can show them as stored and never store them twice.
QList<StoredFile> saveMissionFiles(int missionId, const QList<int> &storedIdsKept,
                                   const QStringList &newPaths);

// Stores one local file of a mission; its new identifier.
int storeFile(int missionId, const QString &path);

// Writes the stored file into the "Attachments" folder and hands it to the
// desktop; false when nothing was written (no such file, a refused name).
bool openFile(int attachmentId, Source source = Source::Mission);

// Asks where to save the stored file ("Сохранить файл как...", proposing
// its name) and writes it there; false when cancelled or not found.
bool saveFileAs(QWidget *parent, int attachmentId, Source source = Source::Mission);

// The editor's list: gives it the menu "AdvPopupMenu1" ("Открыть файл",
// "Сохранить файл как...", "Удалить файл") and makes a click on a stored
// file, "Открыть файл" and "Сохранить файл как..." read from the table that
// source() names at that moment.
void wireFileList(FileList *list, std::function<Source()> source);
// Shows the stored files of a mission in the list (one statement).
void fillFileList(FileList *list, int missionId);
// The open dialog "Прикрепить файл..." (several files); the chosen paths
// become new-file rows. False when nothing was chosen.
bool addFiles(FileList *list, QWidget *parent);

} // namespace MissionFiles
