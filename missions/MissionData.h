#pragma once
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The statements and rules of the mission editor, kept apart from its widgets
// so that they can be tested alone.
namespace MissionData {

// MISSION.STATUS
enum Status { Prepared = 0, New = 1, Accepted = 2, Declined = 3, Finished = 5, Archived = 7 };

// --- rules

// Rights of the worker that the buttons depend on.
struct WorkerRights {
    bool discard = false; // MissionDiscardByWorker
    bool finish = false;  // MissionFinishByWorker
    bool shelve = false;  // MissionShelveByWorker
};
// The session's rights, re-read.
WorkerRights currentWorkerRights();

// Who the current user is to a mission; both may hold.
struct Party {
    bool worker = false;
    bool creator = false;
};

// The life-cycle buttons shown for a stored mission.
struct Buttons {
    bool accept = false;
    bool discard = false;
    bool discardEnabled = false;
    bool finish = false;
    bool shelve = false;
    bool ret = false;
    bool operator==(const Buttons &) const = default;
};
Buttons buttonsFor(int status, Party party, bool processMission, const WorkerRights &rights);

// What a party may change in a stored mission.
struct EditRights {
    bool workGroup = false;     // work-group buttons and the save button
    bool creatorFields = false; // title, description, worker, deadline, files
    bool operator==(const EditRights &) const = default;
};
EditRights editRightsFor(int status, Party party);

// The heading of a stored mission; a passed deadline wins over the status.
QString headingFor(int status, bool isWorker, const QDateTime &deadline, const QDateTime &now);

// The text of the deadline countdown.
QString countdownText(const QDateTime &now, const QDateTime &target);

// The deadline as typed: date, hour and minute boxes.
enum class DeadlineCheck { Ok, BadTime, NoDate, PastDate, PastTime };
DeadlineCheck checkDeadline(const QDate &date, const QString &hour, const QString &minute,
                            const QDateTime &now, QDateTime *deadline = nullptr);
// The message for a failed check.
QString deadlineMessage(DeadlineCheck c);

// "dd.mm.yy  h:nn" as change messages write a time.
QString changeTime(const QDateTime &t);

// What the change log compares with: taken when the window was loaded and after each save.
struct SavedState {
    QString workerName;
    QStringList workGroup;
    QDateTime deadline; // null: none
};
// The grey log entries for the differences, in the order they are written.
QStringList changeLog(const SavedState &before, const SavedState &after);

// --- reading

struct StoredFile {
    int id = 0;
    QString name;
};
struct Member {
    int userId = 0;
    QString name;
};
struct Mission {
    int id = 0;
    QString title;
    QString description;
    int workerId = 0;
    QString workerName;
    QDateTime deadline; // null: none
    int creatorId = 0;
    QString creatorName;
    QDateTime created;
    int status = New;
    int processId = 0;
    QString processTitle;
    QList<Member> workGroup;
    QList<StoredFile> files;
};
// The mission with its worker, work group and files; nullopt when it is gone.
std::optional<Mission> load(int missionId);
// The current work group and files alone (after a save).
QList<Member> workGroup(int missionId);
QList<StoredFile> files(int missionId);

// The rows a transition or a save decides on, read again before writing.
struct Current {
    int status = New;
    int workerId = 0;
    int creatorId = 0;
    int processId = 0;
};
std::optional<Current> current(int missionId);

// --- saving

struct SaveRequest {
    int missionId = 0; // 0: a new mission
    int me = 0;
    // What the window showed when it loaded (existing missions): a save that
    // finds another status or no right of the user left refuses.
    int shownStatus = New;
    // The status the edits were made in, when this window itself moved the
    // mission on since (a finish with the title still unsaved): the edits
    // keep the rights they were made with. -1: the shown status.
    int editedStatus = -1;
    bool writeFields = true; // title, description, worker and deadline
    QString title;
    QString description;
    int workerId = 0;
    QString workerName;
    bool workerChanged = false;       // chosen in this window: checked against the visibility rule
    QString missionScope;             // the worker's department scope, empty: no limit
    QDateTime deadline;               // null: none
    QStringList workGroup;            // names, as the window lists them
    QHash<QString, int> knownMembers; // name -> user of members read from the database
    QList<int> keptFileIds;           // stored files still listed
    QList<int> shownFileIds;          // stored files the window was given
    QStringList newFiles;             // local paths
    SavedState last;                  // for the change log
};
enum class SaveOutcome { Saved, Gone, Changed, WorkerUnavailable };
struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Saved;
    int missionId = 0;
    int status = New;         // stored status after the save
    QStringList leftOut;      // work-group names that match no visible user
    QStringList missingFiles; // new files that no longer exist
    SavedState saved;         // the new last saved state
};
// Writes to a stored work group only what a window changed since it read it
// (`shown`, the members it read, against `wanted`): its own additions (a
// removed row made actual again, else a new row) and removals. A member
// another client removed or added meanwhile stays so.
void writeWorkGroupChanges(int missionId, const QList<int> &shown, const QList<int> &wanted);

// One transaction: the mission, its work group, its files and its change log.
// A database error rolls everything back and goes on to the caller.
SaveResult save(const SaveRequest &r);

// --- life cycle

enum class Transition { Accept, Discard, Finish, Shelve, Return };
enum class TransitionOutcome { Done, Gone, Changed };
struct TransitionResult {
    TransitionOutcome outcome = TransitionOutcome::Done;
    Current now; // the stored state after (or, refused, as found)
};
// Re-reads the mission in the transaction that writes and refuses when it is
// gone or its state is no longer the one shown, or the transition is not
// open to the user there. advance runs the process advancement for a process
// mission's finish (process, finished mission, document), in the same transaction.
TransitionResult perform(Transition t, int missionId, int me, int shownStatus, const WorkerRights &rights,
                         const std::function<void(int, int, int)> &advance = {});

// The grey system entries written by saves and transitions.
QString grey(const QString &html);

// What another user may change in a stored mission, as one text: its row
// (read marks aside), work group, files and the messages of others. Equal
// texts: nothing another user changed since (one statement).
QString changeStamp(int missionId, int me);

} // namespace MissionData
