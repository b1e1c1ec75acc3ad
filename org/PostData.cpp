#include "PostData.h"

#include "core/Db.h"

namespace PostData {

namespace {
constexpr int kNameLength = 100;

int intOrZero(const QVariant &v) {
    return v.isValid() ? v.toInt() : 0;
}

QStringList names(const Rows &rows) {
    QStringList list;
    list.reserve(rows.size());
    for (const Row &r : rows)
        list << r.str(QStringLiteral("NAME"));
    return list;
}
} // namespace

QStringList posts(int departmentId) {
    return names(
        Db::select(QStringLiteral("select NAME from POST where VISIBLE=1 and DEPARTMENT_ID=? order by ID"),
                   {departmentId}));
}

int postCount(int departmentId, const QString &post) {
    return intOrZero(Db::scalar(QStringLiteral("select POSTCOUNT from POST where DEPARTMENT_ID=?\n"
                                               "and NAME=? and VISIBLE=1"),
                                {departmentId, post}));
}

bool exists(int departmentId, const QString &name) {
    return Db::scalar(QStringLiteral("select NAME from POST where DEPARTMENT_ID=? and NAME=? and VISIBLE=1"),
                      {departmentId, name.left(kNameLength)})
        .isValid();
}

void create(int departmentId, const QString &name, int count) {
    Db::exec(QStringLiteral("insert into POST (NAME, POSTCOUNT, DEPARTMENT_ID) VALUES (?, ?, ?)"),
             {name.left(kNameLength), count, departmentId});
}

void rename(int departmentId, const QString &oldName, const QString &newName, int count) {
    Db::exec(QStringLiteral("update POST\n"
                            "set NAME=?, POSTCOUNT=? where DEPARTMENT_ID=? and NAME=? and VISIBLE=1"),
             {newName.left(kNameLength), count, departmentId, oldName});
}

QList<Holder> holders(int departmentId, const QString &post) {
    const Rows rows =
        Db::select(QStringLiteral("select ID, NAME from USERS where POST_ID in (select ID from POST where "
                                  "DEPARTMENT_ID=? and NAME=? and VISIBLE=1) and VISIBLE=1 order by ID"),
                   {departmentId, post});
    QList<Holder> list;
    for (const Row &r : rows)
        list << Holder{r.toInt(QStringLiteral("ID")), r.str(QStringLiteral("NAME"))};
    return list;
}

QStringList freePosts(int departmentId, const QString &except) {
    // "is not null": one user without a post would otherwise make "not in" empty.
    return names(Db::select(
        QStringLiteral("select NAME from POST where DEPARTMENT_ID=? and NAME<>?\n"
                       "and ID not in (select POST_ID from USERS where VISIBLE=1 and POST_ID is not null) "
                       "and VISIBLE=1 order by NAME"),
        {departmentId, except}));
}

int postId(int departmentId, const QString &name) {
    return intOrZero(
        Db::scalar(QStringLiteral("select ID from POST where DEPARTMENT_ID=? and NAME=? and VISIBLE=1"),
                   {departmentId, name}));
}

void moveUser(int userId, int postId) {
    Db::exec(QStringLiteral("update USERS\nset POST_ID=? where ID=?"), {postId, userId});
}

void hideUser(int userId) {
    Db::exec(QStringLiteral("update USERS\nset VISIBLE=0 where ID=?"), {userId});
}

void hidePost(int departmentId, const QString &post) {
    Db::exec(QStringLiteral("update POST\nset VISIBLE=0 where DEPARTMENT_ID=? and NAME=? and VISIBLE=1"),
             {departmentId, post});
}

QStringList pickerPosts(const QString &department) {
    return names(Db::select(QStringLiteral("select NAME from POST where VISIBLE=1 and DEPARTMENT_ID in "
                                           "(select ID from DEPARTMENT where NAME=? and VISIBLE=1) "
                                           "order by NAME"),
                            {department}));
}

int pickerPostId(const QString &department, const QString &post) {
    return intOrZero(Db::scalar(QStringLiteral("select ID from POST\n"
                                               "where NAME=? and VISIBLE=1 and DEPARTMENT_ID in\n"
                                               "(select ID from DEPARTMENT where NAME=? and VISIBLE=1)"),
                                {post, department}));
}

} // namespace PostData
