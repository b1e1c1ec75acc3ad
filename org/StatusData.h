#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// Authority statuses, who holds them, the rights catalogue and the rights
// (ACCESS rows) of a status. Windows identify a status by its visible title.
namespace StatusData {

// --- statuses
QStringList visibleTitles();
// ID of the visible status with that title; 0 when there is none.
int idByTitle(const QString &title);
bool titleExists(const QString &title);
int create(const QString &title);
// Renames the visible status; hidden namesakes keep their title.
void rename(const QString &oldTitle, const QString &newTitle);
// Hides every status row of that title (a status nobody holds).
void hide(const QString &title);

// --- holders
// Visible users holding the visible status of that title.
QList<int> holders(const QString &title);
// Moves the users to another status, or hides them, then hides the status;
// all of it or nothing.
void reassignHoldersAndHide(const QList<int> &userIds, int newStatusId, const QString &title);
void hideHoldersAndStatus(const QList<int> &userIds, const QString &title);

// --- rights catalogue
struct RightItem {
    QString keyword;
    QString title;
};
struct Subgroup {
    QString title;
    QList<RightItem> rights;
};
struct Category {
    bool found = false;         // false: no such category
    bool emptySubgroup = false; // a heading without rights: the category is not shown
    int accessType = 1;         // 1: one flag; 3: read, change, delete
    QList<Subgroup> subgroups;
};

// RIGHT_GROUP titles in the order returned.
QStringList categoryTitles();
// A catalogue category with its headings and rights: three statements
// however many headings it has.
Category category(const QString &title);
// The two categories generated from live data.
Category schemes(); // "Plan" + ID per visible process scheme
Category cards();   // "DocCard" + ID per visible document card

// --- rights of a status
struct Flags {
    bool read = false;
    bool write = false;
    bool del = false;
};
struct AccessRow {
    QString keyword;
    Flags flags;
};
QList<AccessRow> accessRows(int statusId);
// Writes every keyword: updates the rows it already has, inserts the rest.
// Keyword by keyword in automatic-commit mode: an error midway keeps the
// keywords written so far.
void save(int statusId, const QList<AccessRow> &rows);

} // namespace StatusData
