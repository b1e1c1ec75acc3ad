/*
 * Runs the statements of the user management window, the user editor and the import, matching
 * departments, posts and statuses by their visible names. Reads are single statements. save and
 * importBatch run their work through retryDuplicates, which wraps it in OrgData::inTransaction and
 * repeats it when a unique index refuses a name or login. Inside that transaction the post row and
 * then the status row are locked first; next come the checks for names, logins and free places
 * against what is stored, and only then are rows written and the caller's beforeCommit hook run.
 * Failed checks come back as an Outcome rather than an exception; in save, a duplicate that still
 * fails on the last attempt also becomes NameTaken or LoginTaken.
 */
#include "UserData.h"

#include "OrgData.h"
#include "PeopleData.h"

#include "core/Db.h"
#include "core/Session.h"

#include <QSet>

namespace UserData {

namespace {

// A department is the visible one of that name: a deleted namesake never
// stands in for it (and never makes the sub-select return two rows).
const QString kDepartmentByName = QStringLiteral("(select ID from DEPARTMENT where NAME=? and VISIBLE=1)");

// One named column of every row, as strings, in row order.
QStringList column(const Rows &rows, const QString &name) {
    QStringList out;
    out.reserve(rows.size());
    for (const Row r : rows)
        out << r.str(name);
    return out;
}

} // namespace

QList<Listed> users(const QString &department, const QString &post) {
    // Conditions are appended in the same order as their parameters, so the placeholders and
    // params stay aligned for any mix of department and post.
    QString sql = QStringLiteral("select ID, NAME from USERS where VISIBLE=1");
    QVariantList params;
    if (!department.isEmpty()) {
        sql += QStringLiteral(" and DEPARTMENT_ID=") + kDepartmentByName;
        params << department;
    }
    if (!post.isEmpty()) {
        // The post condition matches any POST row of that name, whatever its department or
        // visibility.
        sql += QStringLiteral(" and POST_ID in (select ID from POST where NAME=?)");
        params << post;
    }
    QList<Listed> out;
    const Rows rows = Db::select(sql, params);
    out.reserve(rows.size());
    for (const Row r : rows)
        out << Listed{r.toInt(QStringLiteral("ID")), r.str(QStringLiteral("NAME"))};
    return out;
}

Listing usersAndPostNames(const QString &department) {
    // The users (KIND 0) and the distinct post names (KIND 1) as one result:
    // a statement less to wait for when the window fills both.
    QString sql = QStringLiteral("select ID, NAME, 0 as KIND from USERS where VISIBLE=1");
    // The constant 0 in place of the ID lets distinct fold posts by name alone; the three columns
    // line up by position with the users select for union all.
    QString posts = QStringLiteral("select distinct 0, NAME, 1 from POST where VISIBLE=1");
    QVariantList params;
    if (!department.isEmpty()) {
        sql += QStringLiteral(" and DEPARTMENT_ID=") + kDepartmentByName;
        posts += QStringLiteral(" and DEPARTMENT_ID=") + kDepartmentByName;
        // The department goes in twice because each half of the union has its own placeholder, the
        // users half first.
        params << department << department;
    }
    Listing out;
    const Rows rows = Db::select(sql + QStringLiteral("\nunion all\n") + posts, params);
    // rows.size() counts both kinds, so it is an upper bound for the users.
    out.users.reserve(rows.size());
    for (const Row r : rows) {
        // KIND is the only way to tell the halves apart; post names keep the order the engine
        // returns.
        if (r.toInt(QStringLiteral("KIND")) == 1)
            out.postNames << r.str(QStringLiteral("NAME"));
        else
            out.users << Listed{r.toInt(QStringLiteral("ID")), r.str(QStringLiteral("NAME"))};
    }
    return out;
}

// The row stays in the table; every read here that demands VISIBLE=1 stops seeing it.
void hideUser(int id) {
    Db::exec(QStringLiteral("update USERS set VISIBLE=0 where ID=?"), {id});
}

std::optional<UserRow> userById(int id) {
    const Rows r =
        Db::select(QStringLiteral("select ID, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID from USERS "
                                  "where ID=? and VISIBLE=1"),
                   {id});
    // A hidden or unknown ID gives nullopt.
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
    // No VISIBLE condition: a hidden department's name is returned too.
    return Db::scalar(QStringLiteral("select NAME from DEPARTMENT where ID=?"), {id}).toString();
}

QString postName(int id) {
    return Db::scalar(QStringLiteral("select NAME from POST where ID=? and VISIBLE=1"), {id}).toString();
}

QString statusTitle(int id) {
    return Db::scalar(QStringLiteral("select TITLE from STATUS where ID=?"), {id}).toString();
}

QStringList departmentPosts(const QString &department) {
    // The appended VISIBLE=1 applies to POST, after the department sub-select.
    return column(Db::select(QStringLiteral("select distinct NAME from POST where DEPARTMENT_ID=") +
                                 kDepartmentByName + QStringLiteral("\nand VISIBLE=1"),
                             {department}),
                  QStringLiteral("NAME"));
}

QStringList statusTitles() {
    return column(Db::select(QStringLiteral("select TITLE from STATUS where VISIBLE=1")),
                  QStringLiteral("TITLE"));
}

namespace {

// The declared length of the name variables in the import's execute block; names are cut to it
// before binding.
constexpr int kMaxNameLength = 70;

// Locks the visible post (a second client taking a place on it waits for
// this transaction) and tells its POSTCOUNT and how many visible users hold
// it now; nullopt when it is gone.
struct Places {
    int count = 0;
    int held = 0;
};
std::optional<Places> lockPost(int postId) {
    // HELD is counted by a correlated sub-select in the same statement that locks the post row, so
    // the count and the lock come together.
    const Rows r =
        Db::select(QStringLiteral("select POSTCOUNT, (select count(*) from USERS where POST_ID=POST.ID "
                                  "and VISIBLE=1) as HELD from POST where ID=? and VISIBLE=1 with lock"),
                   {postId});
    if (r.isEmpty())
        return std::nullopt;
    return Places{r.first().toInt(QStringLiteral("POSTCOUNT")), r.first().toInt(QStringLiteral("HELD"))};
}

// The IDs of a department, its post and a status chosen by name; 0 for
// each that is not visible. One statement.
Target ids(const QString &department, const QString &post, const QString &status) {
    // Selecting from the one-row system table yields exactly one row even when every sub-select
    // finds nothing. The post is looked up within the department by repeating the department
    // sub-select, which is why the department is bound twice.
    const Rows r = Db::select(
        QStringLiteral("select (select ID from DEPARTMENT where NAME=? and VISIBLE=1) as D,\n"
                       "(select ID from POST where NAME=? and VISIBLE=1 and DEPARTMENT_ID=\n"
                       "(select ID from DEPARTMENT where NAME=? and VISIBLE=1)) as P,\n"
                       "(select ID from STATUS where TITLE=? and VISIBLE=1) as S from RDB$DATABASE"),
        {department, post, department, status});
    Target t;
    t.departmentId = r.first().toInt(QStringLiteral("D"));
    t.postId = r.first().toInt(QStringLiteral("P"));
    t.statusId = r.first().toInt(QStringLiteral("S"));
    return t;
}

// Locks the visible status, so that its deletion waits for this write.
bool lockStatus(int statusId) {
    // True only when the status is visible and now locked.
    return !Db::select(QStringLiteral("select ID from STATUS where ID=? and VISIBLE=1 with lock"), {statusId})
                .isEmpty();
}

Outcome duplicateOf(const DbError &e) {
    // Any duplicate not on the name index counts as a login duplicate.
    return OrgData::violates(e, "UQ_USERS_NAME") ? Outcome::NameTaken : Outcome::LoginTaken;
}

// Runs an import or save transaction again when a unique index refused a
// name or login that another client committed after this one looked: the
// next run sees it and answers with the duplicate message.
template <class F> auto retryDuplicates(F work) -> decltype(work()) {
    // Each attempt runs work afresh inside OrgData::inTransaction, so its checks see what was
    // committed meanwhile. A non-duplicate error, or a duplicate on attempt OrgData::kAttempts,
    // propagates.
    for (int attempt = 1;; ++attempt) {
        try {
            return OrgData::inTransaction(work);
        } catch (const DbError &e) {
            if (attempt >= OrgData::kAttempts || !OrgData::isDuplicate(e))
                throw;
        }
    }
}

} // namespace

Result save(const Request &r) {
    Result result;
    try {
        result = retryDuplicates([&] {
            Result res;
            res.userId = r.userId;
            // Names are resolved before any lock. The checks then run in a fixed order:
            // department, post, status, name, login, free place.
            const Target t = ids(r.department, r.post, r.status);
            if (t.departmentId == 0)
                return Result{Outcome::NoDepartment, r.userId};
            // A post ID of 0 (no visible post of that name in the department) gives NoPost without
            // locking anything.
            const std::optional<Places> places = t.postId ? lockPost(t.postId) : std::nullopt;
            if (!places)
                return Result{Outcome::NoPost, r.userId};
            // The status is locked after the post, the same order importBatch uses.
            if (t.statusId == 0 || !lockStatus(t.statusId))
                return Result{Outcome::NoStatus, r.userId};
            const int dep = t.departmentId;
            const int post = t.postId;
            const int status = t.statusId;
            // Name uniqueness is checked only when creating; an edit may keep or take a namesake's
            // name.
            if (r.userId == 0) {
                if (!Db::select(QStringLiteral("select NAME from USERS where NAME=? and VISIBLE=1"), {r.name})
                         .isEmpty())
                    return Result{Outcome::NameTaken, 0};
            }
            // Any other visible user with the login refuses it; the edited user keeps their own.
            for (const Row u :
                 Db::select(QStringLiteral("select ID from USERS where LOGIN=? and VISIBLE=1"), {r.login}))
                if (u.toInt(QStringLiteral("ID")) != r.userId)
                    return Result{Outcome::LoginTaken, r.userId};
            // A full post is fine for the user who already holds it.
            if (places->held >= places->count &&
                (r.userId == 0 ||
                 Db::scalar(QStringLiteral("select POST_ID from USERS where ID=?"), {r.userId}).toInt() !=
                     post))
                return Result{Outcome::PostFull, r.userId};
            OrgData::beforeWrite();
            // -1 binds a null: the insert coalesces it to 0, and the update keeps the stored flag.
            const QVariant mustChange = r.mustChange < 0 ? Db::nullInt() : QVariant(r.mustChange);
            if (r.userId == 0) {
                // Created users get UNIQUE_NAME 1 and the session user as CREATOR_ID.
                res.userId = Db::insertReturningId(
                    QStringLiteral(
                        "insert into USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, "
                        "CREATOR_ID, UNIQUE_NAME, MUST_CHANGE_PASSWORD)\n"
                        "VALUES (?, ?, ?, ?, ?, ?, ?, 1, coalesce(?, 0)) returning ID"),
                    {r.name, r.login, r.parole, dep, post, status, session().UserId, mustChange});
                // The hook gets the new ID and the status ID while the transaction is still open.
                if (r.beforeCommit)
                    r.beforeCommit(res.userId, status);
                return res;
            }
            // A name changed by editing may repeat another user's: it leaves
            // the index that holds created names unique.
            if (Db::execAffected(
                    QStringLiteral("update USERS\n"
                                   "set UNIQUE_NAME=iif(NAME=?, UNIQUE_NAME, 0), NAME=?, LOGIN=?, PAROLE=?, "
                                   "DEPARTMENT_ID=?, POST_ID=?, STATUS_ID=?, "
                                   "MUST_CHANGE_PASSWORD=coalesce(?, MUST_CHANGE_PASSWORD)\n"
                                   "where ID=? and VISIBLE=1"),
                    {r.name, r.name, r.login, r.parole, dep, post, status, mustChange, r.userId}) == 0)
                res.outcome = Outcome::Gone;
            else if (r.beforeCommit)
                r.beforeCommit(r.userId, status);
            // res keeps Saved unless the update touched no row, meaning the user was hidden
            // meanwhile: then it carries Gone and beforeCommit was skipped.
            return res;
        });
    } catch (const DbError &e) {
        // Only duplicates are turned into an outcome; any other DbError reaches the caller.
        if (!OrgData::isDuplicate(e))
            throw;
        return Result{duplicateOf(e), r.userId};
    }
    return result;
}

Outcome resolve(const QString &department, const QString &post, const QString &status, Target &t) {
    // t is filled even on failure, and the first missing name in the order department, post,
    // status is reported.
    t = ids(department, post, status);
    if (t.departmentId == 0)
        return Outcome::NoDepartment;
    if (t.postId == 0)
        return Outcome::NoPost;
    if (t.statusId == 0)
        return Outcome::NoStatus;
    return Outcome::Saved;
}

QList<Outcome> importBatch(const Target &t, const QList<NewUser> &lines,
                           const std::function<void(const NewUser &)> &beforeCommit, int linesPerStatement) {
    // An empty batch returns at once, without a transaction.
    if (lines.isEmpty())
        return {};
    // Lines go in runs of step: 300 lines with 125 give runs of 125, 125 and 50, hence three
    // checks and at most three inserts.
    const qsizetype step = qMax(1, linesPerStatement);
    return retryDuplicates([&] {
        QList<Outcome> out;
        const std::optional<Places> places = lockPost(t.postId);
        // The post and status are locked once for the whole batch. If the post is gone every line
        // gets NoPost, otherwise a missing status gives every line NoStatus, so out always has one
        // entry per line.
        if (!places || !lockStatus(t.statusId)) {
            for (qsizetype i = 0; i < lines.size(); ++i)
                out << (places ? Outcome::NoStatus : Outcome::NoPost);
            return out;
        }
        // Counted locally so that places taken by earlier accepted lines of the batch count
        // against POSTCOUNT.
        int holders = places->held;
        // Names and logins taken so far, by visible users or by earlier lines.
        QSet<QString> names;
        QSet<QString> logins;
        // The sets carry over between runs, so a later run also sees the names and logins of
        // earlier ones.
        for (qsizetype from = 0; from < lines.size(); from += step) {
            const QList<NewUser> part = lines.mid(from, step);

            // The names and logins of this part that visible users have already.
            QStringList marks;
            // All names are bound first, then all logins; both IN lists use the same count of
            // marks.
            QVariantList params;
            for (const NewUser &u : part) {
                marks << QStringLiteral("?");
                params << u.name;
            }
            for (const NewUser &u : part)
                params << u.login;
            const QString in = marks.join(QLatin1Char(','));
            for (const Row r :
                 Db::select(QStringLiteral("select NAME, LOGIN from USERS where VISIBLE=1 and (NAME in (") +
                                in + QStringLiteral(") or LOGIN in (") + in + QStringLiteral("))"),
                            params)) {
                // Both the name and the login of every matching row enter the sets through
                // compareKey, the same form the lines are looked up in.
                names.insert(PeopleData::compareKey(r.str(QStringLiteral("NAME"))));
                logins.insert(PeopleData::compareKey(r.str(QStringLiteral("LOGIN"))));
            }

            // All accepted lines of the part go in one statement.
            QStringList declare{QStringLiteral("P VARCHAR(128) = ?"), QStringLiteral("D INTEGER = ?"),
                                QStringLiteral("PO INTEGER = ?"), QStringLiteral("S INTEGER = ?"),
                                QStringLiteral("C INTEGER = ?"), QStringLiteral("M INTEGER = ?")};
            QStringList inserts;
            // These six values bind the six declared variables P, D, PO, S, C and M in order; each
            // accepted line then adds its N and L values.
            QVariantList values{t.parole, t.departmentId, t.postId, t.statusId, session().UserId, t.mustChange};
            for (const NewUser &u : part) {
                const QString nameKey = PeopleData::compareKey(u.name);
                const QString loginKey = PeopleData::compareKey(u.login);
                // Checks run in order name, login, free place. Example: POSTCOUNT 2 with 1 held
                // and three new lines gives Saved, PostFull, PostFull.
                if (names.contains(nameKey)) {
                    out << Outcome::NameTaken;
                } else if (logins.contains(loginKey)) {
                    out << Outcome::LoginTaken;
                } else if (holders >= places->count) {
                    out << Outcome::PostFull;
                } else {
                    out << Outcome::Saved;
                    // An accepted line's keys join the sets, so a later line of the batch
                    // repeating them becomes NameTaken or LoginTaken.
                    names.insert(nameKey);
                    logins.insert(loginKey);
                    ++holders;
                    // n counts accepted lines only, so the variables are numbered N0, L0, N1, L1
                    // without gaps.
                    const QString n = QString::number(inserts.size());
                    declare << QStringLiteral("N%1 VARCHAR(%2) = ?").arg(n).arg(kMaxNameLength)
                            << QStringLiteral("L%1 VARCHAR(%2) = ?").arg(n).arg(kMaxLoginLength);
                    values << u.name.left(kMaxNameLength) << u.login.left(kMaxLoginLength);
                    inserts << QStringLiteral(
                                   "insert into USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, "
                                   "STATUS_ID, CREATOR_ID, UNIQUE_NAME, MUST_CHANGE_PASSWORD) values (:N%1, "
                                   ":L%1, :P, :D, :PO, :S, :C, 1, :M);")
                                   .arg(n);
                }
            }
            OrgData::beforeWrite();
            // A run with no accepted line sends no statement.
            if (!inserts.isEmpty())
                Db::exec(QStringLiteral("execute block (") + declare.join(QStringLiteral(", ")) +
                             QStringLiteral(")\nas\nbegin\n") + inserts.join(QLatin1Char('\n')) +
                             QStringLiteral("\nend"),
                         values);
        }
        // The hook runs only after every run is written, in line order, and only for Saved lines.
        if (beforeCommit)
            for (qsizetype i = 0; i < lines.size(); ++i)
                if (out[i] == Outcome::Saved)
                    beforeCommit(lines[i]);
        // out[i] is the outcome of lines[i].
        return out;
    });
}

} // namespace UserData
