#pragma once
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

// The queries behind the report tables. Each report reads its users with one
// statement and all of its counts with one grouped statement (the users' IDs
// spliced as integers), however many users and columns it has.
namespace ReportData {

enum class Family { Missions, Documents, DocumentStatuses, Processes, ElementTypes };
enum class Scope { Users, Department, Post };

struct Column {
    QString title;
    int icon = -1; // index of the stage image shown in the header, -1 for none
};
// The count columns after "ФИО", in order.
QList<Column> columns(Family f);
// The family's title: the caption of its parameter window and the sheet name.
QString title(Family f);
bool hasPeriod(Family f);

struct UserRow {
    int id = 0; // 0 when no user bears the chosen name
    QString name;
    QList<int> counts;
};

// Chosen names, sorted as a reader expects; each gets the first ID of a user
// of that name, hidden users included.
QList<UserRow> usersByNames(const QStringList &names);
// Every user of a department or a post, hidden ones included, by name.
QList<UserRow> usersOfDepartment(int departmentId);
QList<UserRow> usersOfPost(int postId);

struct Query {
    Family family = Family::Missions;
    Scope scope = Scope::Users;
    int scopeId = 0;  // department or post
    QDate begin, end; // inclusive calendar days; families without a period ignore them
    int filterId = 0; // card (document families) or scheme (process families); 0 for none
};

// The grouped count statement of a query over rows (their IDs), with its
// parameters: the text the report runs, exposed so it can be timed alone.
struct Statement {
    QString sql;
    QVariantList params;
};
QList<Statement> countStatements(const Query &q, const QList<UserRow> &rows);
// Fills the counts of every row (one entry per column).
void count(const Query &q, QList<UserRow> &rows);

// "с 01.02.2027 по 05.02.2027", or "за 01.02.2027" for a single day.
QString periodText(const QDate &begin, const QDate &end);

// Visible cards and schemes the session may use, by name: (ID, name).
QList<QPair<int, QString>> allowedCards();
QList<QPair<int, QString>> allowedPlans();

} // namespace ReportData
