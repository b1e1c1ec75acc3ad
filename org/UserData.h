#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The statements of the user management window and the user editor. Windows
// identify a user by the full name, a department by its visible name, a post
// by its name within a department and a status by its visible title.
namespace UserData {

// --- user management window
// The visible users of a department and/or post, in the order returned; an
// empty department or post does not narrow the list. One statement.
struct Listed {
    int id = 0;
    QString name;
};
QList<Listed> users(const QString &department, const QString &post);
// The distinct post names for the post filter and the users of every post,
// of the department or of all when the name is empty: one statement.
struct Listing {
    QStringList postNames;
    QList<Listed> users;
};
Listing usersAndPostNames(const QString &department);
// Hides that user only: namesakes stay.
void hideUser(int id);

// --- user editor: reading
struct UserRow {
    int id = 0;
    QString login;
    QString parole; // the stored hash
    int departmentId = 0;
    int postId = 0;
    int statusId = 0;
};
// The visible user with that ID.
std::optional<UserRow> userById(int id);
QString departmentName(int id);
// Empty when the post is hidden.
QString postName(int id);
QString statusTitle(int id);
// Distinct visible post names of the department.
QStringList departmentPosts(const QString &department);
// Visible status titles.
QStringList statusTitles();

// --- user editor: saving
// What the editor saves: the department, post and status by their visible
// names, as chosen. All checks are made in the transaction that writes, on
// what is stored then.
struct Request {
    int userId = 0; // 0 creates a user
    QString name;
    QString login;
    QString parole; // already hashed
    QString department;
    QString post;
    QString status;
    // 1: the next login asks for a new password; 0: it does not; -1: as it was.
    int mustChange = -1;
    // Runs in the writing transaction once the row is written (the server
    // account's part of the action); an error thrown undoes the row.
    std::function<void(int userId, int statusId)> beforeCommit;
};
enum class Outcome { Saved, NoDepartment, NoPost, NoStatus, NameTaken, LoginTaken, PostFull, Gone };
struct Result {
    Outcome outcome = Outcome::Saved;
    int userId = 0;
};
Result save(const Request &r);

// --- the import
// The department, post and status of an import, resolved once.
struct Target {
    int departmentId = 0;
    int postId = 0;
    int statusId = 0;
    QString parole;     // already hashed
    int mustChange = 0; // the imported users change their password at first login
};
// The IDs of the chosen names; an outcome other than Saved says which is gone.
Outcome resolve(const QString &department, const QString &post, const QString &status, Target &t);
// One line to import: the full name and its login, already cut to length.
struct NewUser {
    QString name;
    QString login;
};
// Imports a batch of lines in one transaction: the post and the status are
// locked once, then each run of up to linesPerStatement lines costs a check
// and an insert. Each line gets Saved, NameTaken, LoginTaken or PostFull (or
// NoPost / NoStatus for all when those are gone). Lines of the batch and
// users stored before count alike; a concurrent writer that takes a name or a
// login first makes that line a duplicate, never an error.
// `beforeCommit`, when given, runs for each saved line after the rows are
// written and before the batch commits; an error thrown undoes the batch.
QList<Outcome> importBatch(const Target &t, const QList<NewUser> &lines,
                           const std::function<void(const NewUser &)> &beforeCommit = {},
                           int linesPerStatement = 125);

} // namespace UserData
