/*
 * Builds and runs the statements behind the people pickers and the user information window. Names
 * and posts are always bound as parameters. Only department scopes and post conditions are spliced
 * in as text, and each splice first passes through checked, which throws std::invalid_argument
 * unless the text is empty or a chain of ID=<n> joined by " or ". postNames and userNames share
 * the scope line and the visible-department subquery, and column turns their result rows into a
 * string list.
 */
#include "PeopleData.h"

#include "core/Db.h"

#include <QRegularExpression>
#include <stdexcept>

namespace PeopleData {

namespace {

// Spliced conditions must be what the program builds, nothing else.
QString checked(const QString &condition) {
    // An empty condition passes this check, so each caller tests isEmpty itself before it adds a
    // clause.
    if (!isIdCondition(condition))
        throw std::invalid_argument("malformed department or post condition");
    return condition;
}

// An empty scope adds nothing, so departments are not limited. A scope "ID=3 or ID=5" becomes "and
// DEPARTMENT_ID in (select ID from DEPARTMENT where ID=3 or ID=5)".
QString scopeLine(const QString &scope) {
    return scope.isEmpty() ? QString()
                           : QStringLiteral("\nand DEPARTMENT_ID in (select ID from DEPARTMENT where ") +
                                 checked(scope) + QStringLiteral(")");
}

// Keeps the rows' order. With distinct, a repeated value keeps only its first position, so A, B, A
// gives A, B.
QStringList column(const Rows &rows, const QString &name, bool distinct) {
    QStringList out;
    QSet<QString> seen;
    for (const Row r : rows) {
        const QString v = r.str(name);
        if (distinct) {
            if (seen.contains(v))
                continue;
            seen.insert(v);
        }
        out << v;
    }
    return out;
}

// A department is chosen by its name in a tree of visible departments; a
// deleted one of the same name must not join in.
const char *kDepartmentByName = "(select ID from DEPARTMENT where NAME=? and VISIBLE=1)";

} // namespace

bool isIdCondition(const QString &condition) {
    // The pattern is anchored at both ends and compiled once. "ID=3 or ID=5" matches, while "ID=3
    // or 1=1" or a trailing blank does not.
    static const QRegularExpression re(QStringLiteral("^ID=\\d+( or ID=\\d+)*$"));
    return condition.isEmpty() || re.match(condition).hasMatch();
}

QString postIdCondition(const QString &postCondition) {
    static const QRegularExpression word(QStringLiteral("\\bID\\b"));
    // \b keeps ID whole: "ID=3 or ID=5" becomes "POST_ID=3 or POST_ID=5". checked runs first, so
    // the text holds only ID words and digits.
    QString s = checked(postCondition);
    s.replace(word, QStringLiteral("POST_ID"));
    return s;
}

QStringList postNames(const QString &department, const QString &scope, const QString &postCondition) {
    // Distinct in the database: a name shared by many departments comes once.
    QString sql = QStringLiteral("select distinct NAME from POST where VISIBLE=1");
    QVariantList params;
    // A named department replaces the scope. The scope line is added only when no department is
    // given.
    if (!department.isEmpty()) {
        sql += QStringLiteral(" and DEPARTMENT_ID in\n") + QLatin1String(kDepartmentByName);
        params << department;
    } else {
        sql += scopeLine(scope);
    }
    // Bracketed: an "or" inside must not escape the other conditions.
    if (!postCondition.isEmpty())
        sql += QStringLiteral("\nand (") + checked(postCondition) + QStringLiteral(")");
    sql += QStringLiteral("\norder by NAME");
    return column(Db::select(sql, params), QStringLiteral("NAME"), true);
}

QStringList userNames(const QString &department, const QString &post, const QString &scope,
                      const QString &postCondition) {
    QString sql = QStringLiteral("select NAME from USERS where VISIBLE=1");
    QVariantList params;
    if (!department.isEmpty()) {
        sql += QStringLiteral(" and DEPARTMENT_ID in\n") + QLatin1String(kDepartmentByName);
        params << department;
    }
    if (!post.isEmpty()) {
        sql += QStringLiteral(" and POST_ID in\n(select ID from POST where NAME=?)");
        params << post;
    }
    // As in postNames, the scope applies only without a department, because a chosen department
    // already lies inside the scope's tree.
    if (department.isEmpty())
        sql += scopeLine(scope);
    if (!postCondition.isEmpty())
        sql += QStringLiteral("\nand (") + postIdCondition(postCondition) + QStringLiteral(")");
    return column(Db::select(sql, params), QStringLiteral("NAME"), false);
}

int userIdByName(const QString &name) {
    // When several visible users share a name, order by ID makes the lowest ID come first. An
    // invalid value for no row maps to 0.
    const QVariant id =
        Db::scalar(QStringLiteral("select ID from USERS where NAME=? and VISIBLE=1 order by ID"), {name});
    return id.isValid() ? id.toInt() : 0;
}

UserInfo userInfo(int userId) {
    // Plain joins: a visible user whose department or post row does not exist yields no row, and
    // found stays false.
    const Rows r = Db::select(QStringLiteral("select USERS.NAME, DEPARTMENT.NAME as DN, POST.NAME as PN "
                                             "from USERS, DEPARTMENT, POST where USERS.ID=?\n"
                                             "and USERS.VISIBLE=1 and DEPARTMENT.ID=USERS.DEPARTMENT_ID "
                                             "and POST.ID=POST_ID"),
                              {userId});
    UserInfo u;
    if (r.isEmpty())
        return u;
    u.found = true;
    u.name = r.first().str(QStringLiteral("NAME"));
    u.department = r.first().str(QStringLiteral("DN"));
    u.post = r.first().str(QStringLiteral("PN"));
    return u;
}

// Strips only trailing spaces: "ab  " gives "ab", while leading blanks and tabs stay.
QString compareKey(const QString &s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

} // namespace PeopleData
