#pragma once
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "MissionData.h"

// Mission blanks of process elements and the missions of a process that the
// editor writes by hand: the statements, kept apart from the editor's widgets.
namespace MissionBlankData {

// The 0/1 columns of a blank: STAR = mandatory, EDIT = editable in a mission
// made from it.
struct Flags {
    bool titleEdit = false;
    bool descriptionStar = false;
    bool descriptionEdit = false;
    bool attachmentStar = false;
    bool attachmentEdit = false;
    bool workerEdit = false;
    bool finishStar = false;
    bool finishEdit = false;
    bool workgroupStar = false;
    bool workgroupEdit = false;
    bool operator==(const Flags &) const = default;
};

struct Post {
    int id = 0;
    QString name;
};

struct Blank {
    QString title;
    QString description;
    int workerPostId = 0;
    QString workerPostName;
    QDateTime deadline; // null: none
    Flags flags;
    QList<Post> workGroup;
    QList<MissionData::StoredFile> files;
};
// The element's blank with its actual work-group posts and files; nullopt
// when the element has none yet.
std::optional<Blank> load(int elementId);
// The flags alone (process modes); all clear when there is no blank.
Flags flags(int elementId);

struct BlankSave {
    int elementId = 0;
    int me = 0;
    QString title;
    QString description;
    int workerPostId = 0;
    QDateTime deadline; // null: none
    Flags flags;
    QList<int> workGroup;   // post IDs
    QList<int> keptFileIds; // stored files still listed
    QStringList newFiles;   // local paths
};
// One transaction: the blank row (inserted, or updated when the element has
// one), its work-group posts and files, and the element marked ready.
// Gives the local paths that no longer name a file (not stored).
QStringList save(const BlankSave &s);

struct ProcessSave {
    int missionId = 0; // 0: a new mission of the process
    int me = 0;
    int processId = 0;
    int documentId = 0; // 0: none
    QString title;
    QString description;
    int workerId = 0;
    QDateTime deadline;               // null: none
    QStringList workGroup;            // names, as the window lists them
    QHash<QString, int> knownMembers; // name -> user of members read from the database
    QList<int> keptFileIds;
    QStringList newFiles;
};
struct ProcessResult {
    int missionId = 0;
    QStringList leftOut; // work-group names that match no visible user
    bool gone = false;   // the stored mission was removed meanwhile
};
// One transaction: a new mission in status 0 of the process (no log entry,
// no unread mark), or the stored one's fields, work group and files.
ProcessResult saveProcessMission(const ProcessSave &s);

} // namespace MissionBlankData
