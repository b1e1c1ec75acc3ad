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

enum class Outcome {
    Done,
    Duplicate,  // another visible status has the title
    Gone,       // the status is no longer there
    TargetGone, // deletion: the status chosen for the holders is no longer there
    HasHolders  // deletion without holders: someone was given the status meanwhile
};
Outcome create(const QString &title);
// Renames the visible status; hidden namesakes keep their title.
Outcome rename(const QString &oldTitle, const QString &newTitle);

// --- deletion
// Visible users holding the visible status of that title.
QList<int> holders(const QString &title);
// Hides the status if nobody holds it at this moment.
Outcome hideIfFree(const QString &title);
// Moves the users who hold the status now to another status, or hides them,
// then hides the status; all of it or nothing.
Outcome reassignHoldersAndHide(const QString &title, const QString &newTitle);
Outcome hideHoldersAndStatus(const QString &title);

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

// The whole catalogue, read in one statement: the categories in the order
// of their IDs, each with its headings and rights.
struct Catalogue {
    QStringList titles;
    // The category of a title (the first of that title); not found when absent.
    Category category(const QString &title) const;
    QList<Category> categories;
};
Catalogue catalogue();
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
// Writes what one editor changed: for every keyword, the flags that differ
// between `loaded` (as the editor read them) and `edited`; flags the editor
// left alone keep what is stored, so two editors changing different rights
// both keep theirs. A keyword the status has no row for is inserted with the
// edited flags. One transaction; the status row is locked meanwhile.
void save(int statusId, const QList<AccessRow> &loaded, const QList<AccessRow> &edited);

} // namespace StatusData
