#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// Statements of the staff schedule. A post is found by its name within its
// department, and only visible rows answer: a deleted post (or department)
// of the same name never stands in for the live one.
namespace PostData {

// A visible user who holds a post.
struct Holder {
    int id = 0;
    QString name;
};

// Names of the department's visible posts, oldest first.
QStringList posts(int departmentId);
// POSTCOUNT of a visible post; 0 when there is none.
int postCount(int departmentId, const QString &post);
enum class Outcome {
    Done,
    Duplicate,  // the department has a visible post of that name
    Gone,       // the post is no longer there
    TargetGone, // deletion: the post chosen for the holder is no longer there
    TargetFull  // deletion: the post chosen for the holder has no free place now
};
Outcome create(int departmentId, const QString &name, int count);
// The same name with a new count is no duplicate.
Outcome rename(int departmentId, const QString &oldName, const QString &newName, int count);

// Visible users on the post, in ID order.
QList<Holder> holders(int departmentId, const QString &post);
// Visible posts of the department nobody holds, by name, without `except`.
QStringList freePosts(int departmentId, const QString &except);

// Deleting a post: each step is one transaction that handles one holder (or
// none) and then hides the post if nobody holds it any more at that moment.
struct Step {
    Outcome outcome = Outcome::Done;
    QList<Holder> rest; // holders still on the post, which stays until they are handled
};
// Moves the holder to another visible post of the department.
Step moveHolder(int departmentId, const QString &post, int userId, const QString &targetPost);
// Hides the holder.
Step hideHolder(int departmentId, const QString &post, int userId);
// Hides the post unless someone holds it now.
Step hideIfFree(int departmentId, const QString &post);

// The post picker: posts of a visible department by name, and a post's ID.
QStringList pickerPosts(const QString &department);
int pickerPostId(const QString &department, const QString &post); // 0 when there is none

// The visible posts of a visible department with their IDs, in the order they were made.
struct Post {
    int id = 0;
    QString name;
};
QList<Post> departmentPosts(const QString &department);

} // namespace PostData
