#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

// What the card chooser, the project chooser, the project list, the name
// dialog and the properties window read and write.
namespace ProjectData {

struct Card {
    int id = 0;
    QString name;
};
// Visible cards the session may create documents from (rights reloaded first).
QList<Card> usableCards();
// True when the card still exists and is visible.
bool cardVisible(int cardId);

// A project offered to a process launch.
struct Choice {
    int id = 0;
    int cardId = 0;
    int status = 0;
    QString name;
    QString creator; // full name
    QDateTime created;
};
// The user's own unlaunched projects still within their keeping time, newest
// first, of cards the session may read (rights reloaded first).
QList<Choice> launchableProjects(int userId);

// A row of the project list.
struct Project {
    int id = 0;
    int status = 0;
    QString name;
    QString cardName;
    QDateTime created;
    QDateTime launched; // the last process launched on it; invalid when none
};
// The user's documents that are still projects: never registered, neither
// cancelled nor archived. Newest first, in one statement.
QList<Project> projects(int userId);

void rename(int documentId, const QString &name);
// Locks the document's row to the end of the caller's transaction and reads
// it again: its status while it is still a project in the list's sense (never
// registered, neither cancelled nor archived), -1 otherwise.
int lockProject(int documentId);
// Cancels the project; the row stays. False, and nothing written, when it is
// no longer a project (registered, archived or cancelled by another client).
bool cancel(int documentId);

struct Properties {
    bool found = false;
    QString name;
    QString prefixNumber;
    QString cardNumber; // empty when NULL
    QDateTime created, registered, archived, actualBefore;
    int status = 0;
};
Properties properties(int documentId);

// "Проект", "Действующий" or "Отмененный".
QString statusText(int status, const QString &prefixNumber);
// The running stage by STATUS; empty outside 1..7.
QString stateText(int status);

} // namespace ProjectData
