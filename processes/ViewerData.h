#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

// Data of the process viewer and the process card: the list categories, the
// search, the card's contents and the interruption of a process. Every list
// is one statement, whatever the number of processes in it.
namespace ViewerData {

enum class Kind { Current, Archive, Search };

struct Category {
    QString anchor;
    QString heading;
    QString emptyText;
    QString countLabel; // followed by ":  <b>N</b>"
    Kind kind;
};
// The five listing categories, in the order of the side panels.
const QList<Category> &categories();
// nullptr for an anchor that is not a listing category.
const Category *categoryByAnchor(const QString &anchor);

struct Item {
    int id = 0;
    QString title;
    int documentId = 0; // -1 (or 0): no document
    int version = 1;
    QDateTime created;
    QDateTime finished; // invalid while current
    int stage = 0;      // type of the running element, 0 when nothing runs
    bool hasDocument = false;
    QString documentName;
    QString cardName;
    int documentStatus = 0;
    bool returnedToImprove = false;
};

// A list's one statement as it goes to the server. Its rows come unordered;
// the lists put them newest first themselves.
struct Statement {
    QString sql;
    QVariantList params;
};

// The processes of a category for the user, newest first, one row per document.
QList<Item> categoryItems(const QString &anchor, int me);
// The statement behind categoryItems; empty for an anchor that is not a category.
Statement categoryStatement(const QString &anchor, int me);

// What a search asks for; every part that is set narrows the result.
struct SearchCriteria {
    enum Status { AnyStatus = -1, Current = 0, Finished = 1 };
    QString phrase; // in the title, taken literally
    int status = AnyStatus;
    QDate createdFrom, createdTo; // either may be left open
    QDate finishedFrom, finishedTo;

    bool isEmpty() const;
    // The form in which the search window hands the criteria to the viewer.
    QString toText() const;
    // Criteria from toText; empty criteria for text that is not such.
    static SearchCriteria fromText(const QString &text);
    bool operator==(const SearchCriteria &) const = default;
};
// The user's own processes that meet the criteria, newest first, one row per document.
QList<Item> searchItems(const SearchCriteria &c, int me);
// The statement behind searchItems; empty for empty criteria.
Statement searchStatement(const SearchCriteria &c, int me);

// "Наименование" as the lists show it: the title, and the version when the
// process serves a document.
QString titleHtml(const Item &it);
// The same as plain text, for window captions.
QString titleText(const Item &it);

struct Element {
    int row = 0; // the live row of its type's table
    QString title;
    int type = 0;
    QDateTime started, finished; // invalid when not yet
};

struct Card {
    bool found = false;
    QString title;
    int documentId = 0;
    int version = 1;
    QString planTitle;
    bool finished = false;
    bool hasDocument = false;
    QString documentName;
    QString cardName;
    int documentStatus = 0;
    QList<Element> elements;
};
Card loadCard(int processId);

// The document an element's live row belongs to (0 when none).
int elementDocument(int type, int row);

enum class Interruption { Done, AlreadyFinished };
// Ends a running process as one transaction: its document is cancelled with a
// log entry carrying stateStep (a document already archived or cancelled
// keeps its status), its open missions are archived, its running stage rows
// closed and the process finished. A process that has finished meanwhile is
// left as it is.
Interruption interrupt(int processId, int userId, int stateStep);

// What the viewer's date columns show for a time not reached yet.
inline const QString kNoTime = QStringLiteral("—");

} // namespace ViewerData
