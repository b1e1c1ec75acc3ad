#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

// Data of the mission lists: the categories of the side panel, their unread
// counters, the lists themselves, the search and the read marks. Missions that
// belong to a document are never part of any of them.
namespace MissionList {

// Whose unread mark makes a row bold.
enum class Marks { Creator, Worker };

struct Category {
    int number; // 1..10
    QString anchor;
    QString panel;
    QString link;
    QString heading;
    QString emptyText;
    Marks marks;
};
constexpr int kCategoryCount = 10;
// In the order of the side panel.
const QList<Category> &categories();
// nullptr for an anchor that is not a category.
const Category *categoryByAnchor(const QString &anchor);
const Category *categoryByNumber(int number);

struct Item {
    int id = 0;
    QString title;
    QString creatorName; // full names
    QString workerName;
    int creatorId = 0;
    int workerId = 0;
    QDateTime created;
    QDateTime deadline; // invalid when none
    bool unread = false;
};

// A list's one statement as it goes to the server. Its rows come unordered;
// the lists put them newest first themselves.
struct Statement {
    QString sql;
    QVariantList params;
};

// Unread missions per category for the user, index 0 for category 1.
QVector<int> unreadCounters(int me);
// The missions of a category, newest first, with the user's unread marks.
QList<Item> categoryItems(int category, int me);
// The statement behind categoryItems; empty for an unknown category.
Statement categoryStatement(int category, int me);

// What a search asks for; every part that is set narrows the result.
struct SearchCriteria {
    QString phrase; // in the title or the description, taken literally
    int creatorId = 0;
    int workerId = 0;
    int status = -1; // -1: any
    QDate created, finishNeed, accepted, discarded, finished, shelved;

    bool isEmpty() const;
    // The form in which the search window hands the criteria to the list window.
    QString toText() const;
    // Criteria from toText; empty criteria for text that is not such.
    static SearchCriteria fromText(const QString &text);
    bool operator==(const SearchCriteria &) const = default;
};
// Missions of the user (worker, work-group member or creator) that meet the
// criteria, newest first, bold by the given marks.
QList<Item> searchItems(const SearchCriteria &c, Marks marks, int me);
// The statement behind searchItems; empty for empty criteria.
Statement searchStatement(const SearchCriteria &c, Marks marks, int me);

// Marks a mission read or unread for the user: the creator's mark, the
// worker's mark, and the user's own work-group row when the user is not the
// worker. False when the mission no longer exists.
bool setRead(int missionId, int me, bool read);

struct Details {
    bool found = false;
    QString title;
    QDateTime created, accepted, discarded, finished, shelved;
};
Details details(int missionId);

// "05 марта 2026 г.  14:07"; "—" for an invalid time.
QString dateInWords(const QDateTime &t);

} // namespace MissionList
