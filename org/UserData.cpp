#include "UserData.h"

#include "core/Db.h"
#include "core/Session.h"

namespace UserData {

namespace {

// A department is the visible one of that name: a deleted namesake never
// stands in for it (and never makes the sub-select return two rows).
const QString kDepartmentByName = QStringLiteral("(select ID from DEPARTMENT where NAME=? and VISIBLE=1)");

QStringList column(const Rows &rows, const QString &name) {
    QStringList out;
    out.reserve(rows.size());
    for (const Row r : rows)
        out << r.str(name);
    return out;
}

} // namespace

QStringList postFilterNames(const QString &department) {
    if (department.isEmpty())
        return column(
            Db::select(QStringLiteral("select distinct NAME from POST where VISIBLE=1 order by NAME")),
            QStringLiteral("NAME"));
    return column(
        Db::select(QStringLiteral("select distinct NAME from POST where VISIBLE=1 and DEPARTMENT_ID=") +
                       kDepartmentByName + QStringLiteral(" order by NAME"),
                   {department}),
        QStringLiteral("NAME"));
}

QStringList userNames(const QString &department, const QString &post) {
    QString sql = QStringLiteral("select NAME from USERS where VISIBLE=1");
    QVariantList params;
    if (!department.isEmpty()) {
        sql += QStringLiteral(" and DEPARTMENT_ID=") + kDepartmentByName;
        params << department;
    }
    if (!post.isEmpty()) {
        sql += QStringLiteral(" and POST_ID in (select ID from POST where NAME=?)");
        params << post;
    }
    return column(Db::select(sql, params), QStringLiteral("NAME"));
}

void hideUser(const QString &name) {
    Db::exec(QStringLiteral("update USERS set VISIBLE=0 where NAME=?"), {name});
}

std::optional<UserRow> userByName(const QString &name) {
    // The oldest row wins when two visible users share a name.
    const Rows r =
        Db::select(QStringLiteral("select ID, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID from USERS "
                                  "where USERS.NAME=? and VISIBLE=1 order by ID"),
                   {name});
    if (r.isEmpty())
        return std::nullopt;
    const Row row = r.first();
    UserRow u;
    u.id = row.toInt(QStringLiteral("ID"));
    u.login = row.str(QStringLiteral("LOGIN"));
    u.parole = row.str(QStringLiteral("PAROLE"));
    u.departmentId = row.toInt(QStringLiteral("DEPARTMENT_ID"));
    u.postId = row.toInt(QStringLiteral("POST_ID"));
    u.statusId = row.toInt(QStringLiteral("STATUS_ID"));
    return u;
}

QString departmentName(int id) {
    return Db::scalar(QStringLiteral("select NAME from DEPARTMENT where ID=?"), {id}).toString();
}

QString postName(int id) {
    return Db::scalar(QStringLiteral("select NAME from POST where ID=? and VISIBLE=1"), {id}).toString();
}

QString statusTitle(int id) {
    return Db::scalar(QStringLiteral("select TITLE from STATUS where ID=?"), {id}).toString();
}

QStringList departmentPosts(const QString &department) {
    return column(Db::select(QStringLiteral("select distinct NAME from POST where DEPARTMENT_ID=") +
                                 kDepartmentByName + QStringLiteral("\nand VISIBLE=1"),
                             {department}),
                  QStringLiteral("NAME"));
}

QStringList statusTitles() {
    return column(Db::select(QStringLiteral("select TITLE from STATUS where VISIBLE=1")),
                  QStringLiteral("TITLE"));
}

std::optional<PostSlot> post(const QString &name, int departmentId) {
    const Rows r = Db::select(
        QStringLiteral(
            "select ID, POSTCOUNT from POST where NAME=? and DEPARTMENT_ID=? and VISIBLE=1 order by ID"),
        {name, departmentId});
    if (r.isEmpty())
        return std::nullopt;
    return PostSlot{r.first().toInt(QStringLiteral("ID")), r.first().toInt(QStringLiteral("POSTCOUNT"))};
}

int holderCount(int postId) {
    return Db::scalar(QStringLiteral("select count(*) as cnt from USERS where POST_ID=? and VISIBLE=1"),
                      {postId})
        .toInt();
}

int currentPostId(int userId) {
    return Db::scalar(QStringLiteral("select POST_ID from USERS where ID=?"), {userId}).toInt();
}

bool nameTaken(const QString &name) {
    return !Db::select(QStringLiteral("select NAME from USERS where NAME=? and VISIBLE=1"), {name}).isEmpty();
}

bool loginTaken(const QString &login, int exceptUserId) {
    for (const Row r :
         Db::select(QStringLiteral("select ID from USERS where LOGIN=? and VISIBLE=1"), {login}))
        if (r.toInt(QStringLiteral("ID")) != exceptUserId)
            return true;
    return false;
}

int insertUser(const UserValues &v) {
    return Db::insertReturningId(
        QStringLiteral(
            "insert into USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, CREATOR_ID)\n"
            "VALUES (?, ?, ?, ?, ?, ?, ?) returning ID"),
        {v.name, v.login, v.parole, v.departmentId, v.postId, v.statusId, session().UserId});
}

void updateUser(int id, const UserValues &v) {
    Db::exec(QStringLiteral("update USERS\n"
                            "set NAME=?, LOGIN=?, PAROLE=?, DEPARTMENT_ID=?, POST_ID=?, STATUS_ID=?\n"
                            "where ID=?"),
             {v.name, v.login, v.parole, v.departmentId, v.postId, v.statusId, id});
}

} // namespace UserData
