#pragma once
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantList>

// Data of the document lists: the categories of the side panels with their
// conditions, the unread counters, the lists themselves and the read marks.
namespace DocumentList {

constexpr int kAllToMe = 30;   // "Все документы", "Мне"
constexpr int kAllFromMe = 31; // "Все документы", "От меня"
constexpr int kArchiveToMe = 21;
constexpr int kArchiveFromMe = 22;
constexpr int kSearchResults = -1;

struct Category {
    int code;
    QString anchor;
    QString panel;
    QString link;
    QString title;
    QString emptyText;
};
// In the order of the side panels.
const QList<Category> &categories();
const Category *categoryByAnchor(const QString &anchor); // nullptr when none
const Category *categoryByCode(int code);
// Codes with an unread counter of their own: 1-6, 11-16, 21, 22.
bool hasCounter(int code);
// The state a read mark of the category is written under; 0 where it is the
// document's own status (30, 31, search results).
int markState(int code);

// Lines added to a list query: SQL built by the program, with the values it
// needs bound in the order of the "?" marks. A source, when there is one, is a
// derived table of candidate documents (ID, STAGE) the query starts from, so
// the user's own rows drive it rather than a scan of every document; sql may
// refer to its STAGE as S.STAGE.
struct Condition {
    QString sql;
    QVariantList params;
    QString source;
    QVariantList sourceParams;
};
// A category's condition for the user.
Condition categoryCondition(int code, int me);
// The documents that wait for the user at stages 1-6, as rows (ID, STAGE)
// found from the user's own rows; every "?" stands for the user. A row whose
// element is not running gives a null ID, which matches no document; the
// caller still checks that STAGE is the document's current status.
QString waitingRows();
// Documents the user took part in or created, narrowed by the criteria.
Condition searchCondition(const Condition &criteria, int me);

struct Item {
    int id = 0;
    QString title;
    QString author; // full name
    QDateTime created;
    QDateTime registered; // invalid when not registered
    QString number;
    int status = 0;
    bool returned = false; // returned for improvement
    bool unread = false;
};
// The documents that meet the condition, newest first, with the user's read
// marks, in one statement. Documents whose keeping time has passed are left
// out unless withExpired.
QList<Item> items(const Condition &c, int me, bool withExpired = false);
QList<Item> categoryItems(int code, int me);
// The one statement behind items, as it goes to the server.
struct Statement {
    QString sql;
    QVariantList params;
};
Statement itemsStatement(const Condition &c, int me, bool withExpired = false);

// Unread documents per category with a counter, all read in one statement.
using Counters = QMap<int, int>;
Counters unreadCounters(int me);
// The "Все документы" sums: stages to the user, stages from the user.
int toMeSum(const Counters &c);
int fromMeSum(const Counters &c);

// The document's current status; kNoDocument when it no longer exists.
constexpr int kNoDocument = -100;
int documentStatus(int documentId);
// Marks the document read or unread for the user under the state.
void setRead(int documentId, int me, int state, bool read);

// The stage column: pictures of the stage image list and the hint.
QString stageHtml(int status, bool returned);
QString stageHint(int status, bool returned);

} // namespace DocumentList
