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
// True when the department already has a visible post of that name.
bool exists(int departmentId, const QString &name);
void create(int departmentId, const QString &name, int count);
void rename(int departmentId, const QString &oldName, const QString &newName, int count);

// Visible users on the post, in ID order.
QList<Holder> holders(int departmentId, const QString &post);
// Visible posts of the department nobody holds, by name, without `except`.
QStringList freePosts(int departmentId, const QString &except);
// ID of a visible post of the department; 0 when there is none.
int postId(int departmentId, const QString &name);
void moveUser(int userId, int postId);
void hideUser(int userId);
void hidePost(int departmentId, const QString &post);

// The post picker: posts of a visible department by name, and a post's ID.
QStringList pickerPosts(const QString &department);
int pickerPostId(const QString &department, const QString &post); // 0 when there is none

} // namespace PostData
