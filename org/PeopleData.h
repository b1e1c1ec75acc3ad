#pragma once
#include <QSet>
#include <QString>
#include <QStringList>

// The statements of the employee and work-group pickers, the user
// information window and the user import. Names are always bound; the only
// text spliced in is a department scope or a post condition, both of the
// form "ID=3 or ID=5" built by the program from integers.
namespace PeopleData {

// True for an empty text or "ID=<n>" joined by " or ".
bool isIdCondition(const QString &condition);
// The post condition over USERS rows: every word ID becomes POST_ID.
QString postIdCondition(const QString &postCondition);

// Post names for the post filter, distinct, in name order. An empty
// department means "all departments", which the scope then limits.
QStringList postNames(const QString &department, const QString &scope, const QString &postCondition);

// Visible user names in the order returned, for a department and/or a post
// (empty = any). Without a department the scope limits the departments.
QStringList userNames(const QString &department, const QString &post, const QString &scope,
                      const QString &postCondition);

// ID of the first visible user of that name; 0 when there is none.
int userIdByName(const QString &name);

struct UserInfo {
    bool found = false;
    QString name;
    QString department;
    QString post;
};
UserInfo userInfo(int userId);

// --- the import
// How the database compares texts: trailing blanks do not count.
QString compareKey(const QString &s);

} // namespace PeopleData
