/*
 * Reads and changes the posts of a department and moves or hides the users who hold them. Reads
 * are single statements. create and rename run through OrgData::unlessDuplicate, so a race lost to
 * the unique index comes back as Duplicate. Each deletion step runs in one OrgData::inTransaction
 * and locks the post row first, so the whole step repeats when another client holds it. create,
 * rename and the hiding of a post call OrgData::beforeWrite just before writing.
 */
#include "PostData.h"

#include "OrgData.h"

#include "core/Db.h"

namespace PostData {

namespace {
// New names are cut to this many characters. Both the existence check and the write use the cut
// text, so a 120-character name is tested and stored as its first 100.
constexpr int kNameLength = 100;

// An invalid value, as for no row, gives 0.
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
    // 0 when the department has no visible post of that name.
    return intOrZero(Db::scalar(QStringLiteral("select POSTCOUNT from POST where DEPARTMENT_ID=?\n"
                                               "and NAME=? and VISIBLE=1"),
                                {departmentId, post}));
}

namespace {
bool exists(int departmentId, const QString &name) {
    return Db::scalar(QStringLiteral("select NAME from POST where DEPARTMENT_ID=? and NAME=? and VISIBLE=1"),
                      {departmentId, name.left(kNameLength)})
        .isValid();
}

} // namespace

Outcome create(int departmentId, const QString &name, int count) {
    return OrgData::unlessDuplicate<Outcome>(
        [&] {
            // Checked inside the transaction. A parallel insert that slips past this check is
            // still refused by the unique index and becomes Duplicate through unlessDuplicate.
            if (exists(departmentId, name))
                return Outcome::Duplicate;
            OrgData::beforeWrite();
            Db::exec(QStringLiteral("insert into POST (NAME, POSTCOUNT, DEPARTMENT_ID) VALUES (?, ?, ?)"),
                     {name.left(kNameLength), count, departmentId});
            return Outcome::Done;
        },
        Outcome::Duplicate);
}

Outcome rename(int departmentId, const QString &oldName, const QString &newName, int count) {
    return OrgData::unlessDuplicate<Outcome>(
        [&] {
            // An unchanged name skips the check, so changing only the count is not reported as a
            // duplicate of the post itself.
            if (newName != oldName && exists(departmentId, newName))
                return Outcome::Duplicate;
            OrgData::beforeWrite();
            const int n = Db::execAffected(
                QStringLiteral("update POST\n"
                               "set NAME=?, POSTCOUNT=? where DEPARTMENT_ID=? and NAME=? and VISIBLE=1"),
                {newName.left(kNameLength), count, departmentId, oldName});
            // No updated row means the old post was hidden or renamed after the dialog read it.
            return n == 0 ? Outcome::Gone : Outcome::Done;
        },
        Outcome::Duplicate);
}

QList<Holder> holders(int departmentId, const QString &post) {
    // Users of the visible post with that name in the department, in ID order. Hidden users are
    // left out.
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

namespace {

// One deletion step: locks the post, lets `handle` deal with one holder,
// then hides the post if nobody holds it now.
template <class F> Step deletionStep(int departmentId, const QString &post, F handle) {
    return OrgData::inTransaction([&] {
        Step step;
        // with lock holds the post for the rest of the transaction, so its holders cannot change
        // under another client while this step counts them.
        const int postId =
            Db::scalar(QStringLiteral("select ID from POST where DEPARTMENT_ID=? and NAME=? and "
                                      "VISIBLE=1 with lock"),
                       {departmentId, post})
                .toInt();
        // A missing or hidden post gives an invalid value, and toInt of that is 0, so the step
        // ends as Gone.
        if (postId == 0) {
            step.outcome = Outcome::Gone;
            return step;
        }
        step.outcome = handle(postId);
        // When the handler refuses, the post stays visible and the remaining holders are not read.
        if (step.outcome != Outcome::Done)
            return step;
        // Read after the handler's write, so the moved or hidden user is already absent. rest
        // tells the caller who is left.
        step.rest = holders(departmentId, post);
        // The post is hidden only once it is empty. A post with two holders takes two steps, and
        // the second step hides it.
        if (step.rest.isEmpty()) {
            OrgData::beforeWrite();
            Db::exec(QStringLiteral("update POST\nset VISIBLE=0 where ID=?"), {postId});
        }
        return step;
    });
}

} // namespace

Step moveHolder(int departmentId, const QString &post, int userId, const QString &targetPost) {
    return deletionStep(departmentId, post, [&](int postId) {
        // The target is locked and counted as it is now: it may have been
        // taken since the dialog listed it as free.
        const Rows target =
            Db::select(QStringLiteral("select ID, POSTCOUNT from POST where DEPARTMENT_ID=? and "
                                      "NAME=? and VISIBLE=1 with lock"),
                       {departmentId, targetPost});
        if (target.isEmpty())
            return Outcome::TargetGone;
        const int targetId = target.first().toInt(QStringLiteral("ID"));
        const int held =
            Db::scalar(QStringLiteral("select count(*) from USERS where POST_ID=? and VISIBLE=1"), {targetId})
                .toInt();
        // Full when the holders already reach the capacity: with POSTCOUNT 2, two holders give
        // TargetFull, while one holder lets the user move.
        if (held >= target.first().toInt(QStringLiteral("POSTCOUNT")))
            return Outcome::TargetFull;
        // The POST_ID condition limits the change to a user who still holds the post being
        // deleted.
        Db::exec(QStringLiteral("update USERS\nset POST_ID=? where ID=? and POST_ID=? and VISIBLE=1"),
                 {targetId, userId, postId});
        return Outcome::Done;
    });
}

Step hideHolder(int departmentId, const QString &post, int userId) {
    return deletionStep(departmentId, post, [&](int postId) {
        Db::exec(QStringLiteral("update USERS\nset VISIBLE=0 where ID=? and POST_ID=? and VISIBLE=1"),
                 {userId, postId});
        return Outcome::Done;
    });
}

Step hideIfFree(int departmentId, const QString &post) {
    // With no holder to handle, the post is hidden only if nobody holds it. Otherwise rest lists
    // the holders.
    return deletionStep(departmentId, post, [](int) { return Outcome::Done; });
}

QStringList pickerPosts(const QString &department) {
    // A join finds the department by its indexed name; an "in (select ...)"
    // would test every post.
    return names(
        Db::select(QStringLiteral("select P.NAME from POST P join DEPARTMENT D on D.ID=P.DEPARTMENT_ID "
                                  "where D.NAME=? and D.VISIBLE=1 and P.VISIBLE=1 order by P.NAME"),
                   {department}));
}

// 0 when the post or its department is not visible, or when no such pair exists.
int pickerPostId(const QString &department, const QString &post) {
    return intOrZero(
        Db::scalar(QStringLiteral("select P.ID from POST P join DEPARTMENT D on D.ID=P.DEPARTMENT_ID\n"
                                  "where P.NAME=? and P.VISIBLE=1 and D.NAME=? and D.VISIBLE=1"),
                   {post, department}));
}

// ID and name of each visible post of the visible department with that name, in ID order.
QList<Post> departmentPosts(const QString &department) {
    QList<Post> posts;
    const Rows rows = Db::select(QStringLiteral("select p.ID, p.NAME from POST p join DEPARTMENT d "
                                                "on d.ID=p.DEPARTMENT_ID where d.NAME=? and d.VISIBLE=1 "
                                                "and p.VISIBLE=1 order by p.ID"),
                                 {department});
    for (const Row r : rows)
        posts << Post{r.toInt(QStringLiteral("ID")), r.str(QStringLiteral("NAME"))};
    return posts;
}

} // namespace PostData
