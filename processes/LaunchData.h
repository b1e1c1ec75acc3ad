#pragma once
#include <QList>
#include <QString>

// Launching a process: a scheme's elements become the live rows of one
// process with the users who hold the template's posts at that moment.
// Every write here is all or nothing.
namespace LaunchData {

// A scheme the current user may launch.
struct Scheme {
    int id = 0;
    QString title;
    int elements = 0;
};
// Visible schemes, by title, that have elements, all of them ready, and whose
// Plan<ID> the user's status may read (the rights are read again first).
QList<Scheme> launchableSchemes();

// An actual element of a scheme, in scheme order.
struct SchemeElement {
    int id = 0; // PLAN_ELEMENT.ID
    int type = 0;
    QString title;
};
QList<SchemeElement> schemeElements(int planId);
// Every type other than a mission works on a document.
bool needsDocument(const QList<SchemeElement> &elements);

// One element of a process being launched, as the launch list holds it.
struct Element {
    int place = 0;
    int type = 0;
    QString title;
    int liveId = 0; // its row in the table of its type; 0 = none (yet)
    bool ready = false;
    // Last, so lists written out in fields' order stay valid.
    int planElementId = 0; // its scheme element, whose template (a mission blank) it was made from
};

struct Launch {
    int processId = 0; // 0: nothing was written
    int documentId = -1;
    QList<Element> elements;
};

// Writes the process (version 1) and, for every element of the scheme, its
// live row with the participants its template names, as one request; who
// gets what, and when an element is ready, is the schema's
// PREPARE_LAUNCH_ELEMENT. documentId is the chosen document; it is ignored
// (-1) for a scheme of missions only. A scheme that needs a document and has
// none writes nothing (processId 0).
Launch prepare(int planId, const QString &title, int documentId, int creatorId);

enum class StartOutcome {
    Started,
    NotReady,      // an element is not ready or has no live row; nothing written
    NotProject,    // the document was deleted, registered or archived meanwhile; nothing written
    AlreadyRunning // another process on the document was launched meanwhile; nothing written
};
// Writes the element list in its order with its titles and starts the
// first element, after checking, with the document locked, that it is still
// a project with no running process.
StartOutcome start(int processId, const QList<Element> &elements);

// Removes a prepared process that has not been started with every row made
// for it: element rows (also those made later for it, such as a mission
// created for an element), routes, members, work groups and files. False,
// and nothing removed, when the process has already started.
bool cancel(int processId);

} // namespace LaunchData
