#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

// Data of the summary tables: the stand-alone missions and the documents in
// work that concern a user, with the user's unread marks, and marking an
// element read. Each list is read in one statement, whatever its length.
namespace TotalTable {

enum class Kind { Mission = 1, Document = 2 };

struct Item {
    Kind kind = Kind::Mission;
    int id = 0;
    QString title;        // the mission's title, or the running element of the document's process
    QString documentName; // documents only
    QString processTitle; // documents only: the latest process of the document
    QString creatorName;  // full names
    QString workerName;   // missions only
    int creatorId = 0;
    QDateTime created;
    QDateTime deadline;    // missions only; invalid when none
    int status = 0;        // documents: the stage 1..6
    bool returned = false; // documents: returned for improvement
    bool unread = false;
};

// Missions without a document that the user works on (new, prepared or
// accepted), takes part in (accepted) or gave (not archived), newest first.
// Unread: the user's own creator or worker mark, or the user's work-group mark.
QList<Item> missions(int me);

// Documents in stages 1..6 waiting for the user's action at their current
// stage, and those the user created, newest first, past their keeping time
// left out. Unread: no read mark of the user at the current stage.
QList<Item> documents(int me);

// Marks a mission read for the user with the mission lists' marks.
void markMissionRead(int missionId, int me);
// Marks a document read for the user at the stage it is in now.
void markDocumentRead(int documentId, int me);

// The type cell: stage icons (image-list numbers) and the hint.
QList<int> typeIcons(const Item &item);
QString typeHint(const Item &item);

} // namespace TotalTable
