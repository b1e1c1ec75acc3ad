#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// The statements of the user management window and the user editor. Windows
// identify a user by the full name, a department by its visible name, a post
// by its name within a department and a status by its visible title.
namespace UserData {

// --- user management window
// Distinct post names for the post filter: of the department, or of all
// departments when the name is empty.
QStringList postFilterNames(const QString &department);
// Names of the visible users of a department and/or post; an empty
// department or post does not narrow the list. One statement.
QStringList userNames(const QString &department, const QString &post);
// Hides every user of that name.
void hideUser(const QString &name);

// --- user editor: reading
struct UserRow {
    int id = 0;
    QString login;
    QString parole; // the stored hash
    int departmentId = 0;
    int postId = 0;
    int statusId = 0;
};
// The first visible user of that name.
std::optional<UserRow> userByName(const QString &name);
QString departmentName(int id);
// Empty when the post is hidden.
QString postName(int id);
QString statusTitle(int id);
// Distinct visible post names of the department.
QStringList departmentPosts(const QString &department);
// Visible status titles.
QStringList statusTitles();

// --- user editor: saving
struct PostSlot {
    int id = 0;
    int count = 0; // POSTCOUNT: how many visible users may hold it
};
// The visible post of that name in the department.
std::optional<PostSlot> post(const QString &name, int departmentId);
// Visible users holding the post.
int holderCount(int postId);
// The post the user holds now.
int currentPostId(int userId);
// Whether a visible user has that name.
bool nameTaken(const QString &name);
// Whether a visible user other than exceptUserId has that login.
bool loginTaken(const QString &login, int exceptUserId = 0);

struct UserValues {
    QString name;
    QString login;
    QString parole; // already hashed
    int departmentId = 0;
    int postId = 0;
    int statusId = 0;
};
// The new user's ID; the creator is the session's user.
int insertUser(const UserValues &v);
void updateUser(int id, const UserValues &v);

} // namespace UserData
