#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// Process schemes and their elements. A scheme is found by its visible
// title; elements by their ID.
namespace PlanData {

// --- element types
enum ElementType {
    Mission = 1,
    Consider = 2,
    Agree = 3,
    Signature = 4,
    Registration = 5,
    Examination = 6,
    Execution = 7,
    Archive = 8
};
constexpr int kFirstType = 1;
constexpr int kLastType = 8;
// The name shown for a type in menus, grids and as the default title.
QString typeName(int type);
// At most one element of these types per scheme.
bool isSingle(int type);
// "Схема не может содержать более одной ..." for a single type.
QString secondElementRefusal(int type);

// --- schemes
QStringList visibleTitles();
// ID of the visible scheme with that title; 0 when there is none.
int idByTitle(const QString &title);

enum class Outcome {
    Done,
    Duplicate, // another visible scheme has the title
    Gone       // the scheme is no longer there
};
Outcome create(const QString &title);
// Renames the visible scheme; hidden namesakes keep their title.
Outcome rename(const QString &oldTitle, const QString &newTitle);
// Hides the visible scheme of that title; its processes are untouched.
void hide(const QString &title);

// --- elements of a scheme
struct Element {
    int id = 0; // 0: not written yet
    int type = 0;
    QString title;
    bool ready = false;
};
// The actual elements in their order.
QList<Element> elements(int planId);

// The smallest n for which no title equals "<caption> n".
int nextNumber(const QStringList &titles, const QString &caption);
// The default title of an element added to a grid holding these titles.
QString defaultTitle(int type, const QStringList &titles);

// Why a scheme cannot be saved; empty when it can.
QString saveRefusal(const QList<Element> &elements);

// Writes the grid: removed elements leave the scheme, the others are stored
// at their positions (new ones inserted, not ready, actual). One transaction.
// Gives the rows with their IDs.
QList<Element> writeGrid(int planId, const QList<int> &removed, QList<Element> rows);
// As writeGrid, then grants read on "Plan<ID>" to the status, kept as one
// row per status and keyword. One transaction.
void save(int planId, const QList<int> &removed, const QList<Element> &rows, int statusId);
void markReady(int elementId);

QString rightKeyword(int planId);

} // namespace PlanData
