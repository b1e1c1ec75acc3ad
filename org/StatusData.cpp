/*
 * Reads and changes authority statuses, who holds them, the rights catalogue and the ACCESS rows
 * of a status. Statuses are looked up by visible title. Check-then-write operations run inside
 * OrgData::unlessDuplicate or OrgData::inTransaction, and OrgData::beforeWrite is called before
 * the writes. All three deletions share one template: it locks the status row by title, runs a
 * per-case callback on the holders, and then hides the status in the same transaction. The
 * catalogue is one ordered join folded into categories, headings and rights, plus two categories
 * built from scheme and card rows. save merges one editor's changes into what is stored under a
 * row lock, then calls Session::rightsChanged.
 */
#include "StatusData.h"

#include "OrgData.h"

#include "core/Db.h"
#include "core/Session.h"

#include <QHash>
#include <QSet>

namespace StatusData {

namespace {
// Builds a category of access type 1 with a single heading. Each row's ID gets the prefix to form
// a keyword, so prefix "Plan" and ID 7 give "Plan7", and titleColumn supplies the title. found is
// set even when the query returns no rows; the heading then has an empty rights list.
Category generated(const QString &sql, const QString &heading, const QString &prefix,
                   const QString &titleColumn) {
    Category c;
    c.found = true;
    c.accessType = 1;
    Subgroup s;
    s.title = heading;
    for (const Row r : Db::select(sql))
        s.rights << RightItem{prefix + QString::number(r.toInt(QStringLiteral("ID"))), r.str(titleColumn)};
    c.subgroups << s;
    return c;
}
} // namespace

// Hidden statuses are left out, and titles come in ID order rather than by name.
QStringList visibleTitles() {
    QStringList titles;
    for (const Row r : Db::select(QStringLiteral("select TITLE from STATUS where VISIBLE=1 order by ID")))
        titles << r.str(QStringLiteral("TITLE"));
    return titles;
}

int idByTitle(const QString &title) {
    // Only visible rows match, so a hidden status with the same title never supplies its ID.
    return Db::scalar(QStringLiteral("select ID from STATUS where TITLE=? and VISIBLE=1"), {title}).toInt();
}

namespace {
bool titleExists(const QString &title) {
    // A valid scalar means a visible row with that title was read.
    return Db::scalar(QStringLiteral("select TITLE from STATUS where TITLE=? and VISIBLE=1"), {title})
        .isValid();
}

// Locks the visible status of that title; 0 when there is none.
int lockByTitle(const QString &title) {
    // The lock lasts until the surrounding transaction ends, so this only holds the row when
    // called inside one, as deletion does.
    return Db::scalar(QStringLiteral("select ID from STATUS where TITLE=? and VISIBLE=1 with lock"), {title})
        .toInt();
}
} // namespace

Outcome create(const QString &title) {
    // The title check gives a plain Duplicate. Outcome::Duplicate is also the fallback result
    // handed to unlessDuplicate.
    return OrgData::unlessDuplicate<Outcome>(
        [&] {
            if (titleExists(title))
                return Outcome::Duplicate;
            OrgData::beforeWrite();
            Db::exec(QStringLiteral("insert into STATUS (TITLE) values (?)"), {title});
            return Outcome::Done;
        },
        Outcome::Duplicate);
}

Outcome rename(const QString &oldTitle, const QString &newTitle) {
    return OrgData::unlessDuplicate<Outcome>(
        [&] {
            // Renaming a status to its own title finds that title among visible rows and returns
            // Duplicate.
            if (titleExists(newTitle))
                return Outcome::Duplicate;
            OrgData::beforeWrite();
            // If the old title no longer names a visible status, zero rows change and the result
            // is Gone.
            return Db::execAffected(QStringLiteral("update STATUS set TITLE=? where TITLE=? and VISIBLE=1"),
                                    {newTitle, oldTitle}) == 0
                       ? Outcome::Gone
                       : Outcome::Done;
        },
        Outcome::Duplicate);
}

QList<int> holders(const QString &title) {
    QList<int> ids;
    // Both the status and its users must be visible. A status that is gone yields an empty list.
    const Rows rows =
        Db::select(QStringLiteral("select ID from USERS where STATUS_ID in (select ID from STATUS "
                                  "where TITLE=? and VISIBLE=1) and VISIBLE=1 order by ID"),
                   {title});
    for (const Row r : rows)
        ids << r.toInt(QStringLiteral("ID"));
    return ids;
}

namespace {
// Locks the status, lets `handle` deal with its holders as stored now, then
// hides it. The user editor locks the status it gives, so nobody is given
// it between the two.
template <class F> Outcome deletion(const QString &title, F handle) {
    // Lock, callback and hiding share one transaction. Any callback result other than Done returns
    // before the status is hidden.
    return OrgData::inTransaction([&] {
        const int id = lockByTitle(title);
        // Gone when the title no longer names a visible status, for instance after a rename or
        // deletion elsewhere.
        if (id == 0)
            return Outcome::Gone;
        const Outcome handled = handle(id);
        if (handled != Outcome::Done)
            return handled;
        OrgData::beforeWrite();
        Db::exec(QStringLiteral("update STATUS set VISIBLE=0 where ID=?"), {id});
        return Outcome::Done;
    });
}
} // namespace

Outcome hideIfFree(const QString &title) {
    // Only a visible user counts as a holder. A hidden user still pointing at the status does not
    // stop the hiding. If a holder is found the result is HasHolders and the status stays.
    return deletion(title, [](int id) {
        return Db::select(QStringLiteral("select first 1 ID from USERS where STATUS_ID=? and VISIBLE=1"),
                          {id})
                       .isEmpty()
                   ? Outcome::Done
                   : Outcome::HasHolders;
    });
}

Outcome reassignHoldersAndHide(const QString &title, const QString &newTitle) {
    return deletion(title, [&](int id) {
        // The target is locked as well, so it cannot be hidden while holders move onto it. A
        // target equal to the status being deleted is reported as TargetGone.
        const int target = lockByTitle(newTitle);
        if (target == 0 || target == id)
            return Outcome::TargetGone;
        // Only visible users move; hidden users keep the old STATUS_ID.
        Db::exec(QStringLiteral("update USERS set STATUS_ID=? where STATUS_ID=? and VISIBLE=1"),
                 {target, id});
        return Outcome::Done;
    });
}

Outcome hideHoldersAndStatus(const QString &title) {
    return deletion(title, [](int id) {
        // Every visible holder is hidden before the status itself, in the same transaction.
        Db::exec(QStringLiteral("update USERS set VISIBLE=0 where STATUS_ID=? and VISIBLE=1"), {id});
        return Outcome::Done;
    });
}

Catalogue catalogue() {
    Catalogue c;
    // Categories without headings and headings without rights come along
    // through the outer joins.
    const Rows rows = Db::select(QStringLiteral(
        "select g.ID as GID, g.TITLE as GTITLE, g.ACCESS_TYPE, s.ID as SID, s.TITLE as STITLE,\n"
        "l.TITLE as LTITLE, l.KEYWORD\n"
        "from RIGHT_GROUP g left join RIGHT_SUBGROUP s on s.RIGHT_GROUP_ID=g.ID\n"
        "left join RIGHT_LIST l on l.RIGHT_SUBGROUP_ID=s.ID\n"
        "order by g.ID, s.ID, l.ID"));
    // -1 marks "no group yet". The isEmpty test below still opens a category for the very first
    // row.
    int group = -1;
    int subgroup = -1;
    bool closed = false; // a heading without rights ended what is shown of the category
    for (const Row r : rows) {
        if (r.toInt(QStringLiteral("GID")) != group || c.categories.isEmpty()) {
            group = r.toInt(QStringLiteral("GID"));
            subgroup = -1;
            closed = false;
            Category cat;
            cat.found = true;
            // Any access type other than 3 is stored as 1.
            cat.accessType = r.toInt(QStringLiteral("ACCESS_TYPE")) == 3 ? 3 : 1;
            c.categories << cat;
            c.titles << r.str(QStringLiteral("GTITLE"));
        }
        Category &cat = c.categories.last();
        // A null SID is a category with no headings at all. Once closed, the rest of that
        // category's rows are skipped.
        if (r.isNull(QStringLiteral("SID")) || closed)
            continue;
        if (r.toInt(QStringLiteral("SID")) != subgroup) {
            subgroup = r.toInt(QStringLiteral("SID"));
            // A heading with neither keyword nor title has no rights. Given headings A (right r1),
            // B (no rights) and C (right r2), the result keeps A with r1, sets emptySubgroup, and
            // drops C.
            if (r.isNull(QStringLiteral("KEYWORD")) && r.isNull(QStringLiteral("LTITLE"))) {
                // The headings up to here are kept, but the category is not shown.
                cat.emptySubgroup = true;
                closed = true;
                continue;
            }
            cat.subgroups << Subgroup{r.str(QStringLiteral("STITLE")), {}};
        }
        // Each row that gets this far appends one right to the heading that was opened last.
        cat.subgroups.last().rights << RightItem{r.str(QStringLiteral("KEYWORD")),
                                                 r.str(QStringLiteral("LTITLE"))};
    }
    return c;
}

Category Catalogue::category(const QString &title) const {
    // titles and categories are appended together, so their indices match. With duplicate titles,
    // indexOf picks the first. A default Category has found false.
    const qsizetype at = titles.indexOf(title);
    return at < 0 ? Category{} : categories.at(at);
}

Category schemes() {
    return generated(QStringLiteral("select ID, TITLE from PLAN_LIST where VISIBLE=1 order by ID"),
                     QStringLiteral("Запуск процессов по схемам"), QStringLiteral("Plan"),
                     QStringLiteral("TITLE"));
}

Category cards() {
    return generated(QStringLiteral("select ID, NAME from DOCUMENT_CARD where VISIBLE=1 order by ID"),
                     QStringLiteral("Создание документов по карточкам"), QStringLiteral("DocCard"),
                     QStringLiteral("NAME"));
}

QList<AccessRow> accessRows(int statusId) {
    // A flag is true only when the stored value is exactly 1.
    QList<AccessRow> rows;
    const Rows r = Db::select(QStringLiteral("select KEYWORD, TO_READ, TO_WRITE, TO_DELETE from ACCESS "
                                             "where STATUS_ID=? order by ID"),
                              {statusId});
    for (const Row a : r)
        rows << AccessRow{a.str(QStringLiteral("KEYWORD")), Flags{a.toInt(QStringLiteral("TO_READ")) == 1,
                                                                  a.toInt(QStringLiteral("TO_WRITE")) == 1,
                                                                  a.toInt(QStringLiteral("TO_DELETE")) == 1}};
    return rows;
}

namespace {
// How the database compares keywords: trailing blanks do not count.
QString keyOf(const QString &keyword) {
    // Only trailing spaces are dropped, so "Plan7  " gives "Plan7". Leading blanks and other
    // whitespace stay.
    qsizetype n = keyword.size();
    while (n > 0 && keyword.at(n - 1) == QLatin1Char(' '))
        --n;
    return keyword.left(n);
}
} // namespace

void save(int statusId, const QList<AccessRow> &loaded, const QList<AccessRow> &edited) {
    // before holds the flags as the editor loaded them, keyed the way the database compares
    // keywords.
    QHash<QString, Flags> before;
    for (const AccessRow &a : loaded)
        before.insert(keyOf(a.keyword), a.flags);
    OrgData::inTransaction([&] {
        // Editors of one status save one after the other, each on what the
        // other stored.
        OrgData::lockRow("STATUS", statusId, false);
        // Reading after the lock means stored already contains what any editor who saved first
        // committed.
        QHash<QString, Flags> stored;
        for (const AccessRow &a : accessRows(statusId))
            stored.insert(keyOf(a.keyword), a.flags);
        OrgData::beforeWrite();
        for (const AccessRow &a : edited) {
            const QString key = keyOf(a.keyword);
            const auto now = stored.constFind(key);
            // With no stored row, the edited flags are inserted. The key is recorded so that a
            // later edited keyword differing only in trailing blanks updates that row instead of
            // inserting a second one.
            if (now == stored.constEnd()) {
                Db::exec(
                    QStringLiteral("insert into ACCESS (STATUS_ID, KEYWORD, TO_READ, TO_WRITE, TO_DELETE) "
                                   "values (?, ?, ?, ?, ?)"),
                    {statusId, a.keyword, a.flags.read ? 1 : 0, a.flags.write ? 1 : 0, a.flags.del ? 1 : 0});
                stored.insert(key, a.flags);
                continue;
            }
            // A keyword that is absent from loaded gets all-false flags here, so any flag the
            // editor set counts as a change.
            const Flags was = before.value(key);
            // Only the flags this editor changed override what is stored. For example, loaded read
            // 1 write 0, stored read 1 write 1, edited read 0 write 0: the target becomes read 0
            // write 1.
            Flags target = *now;
            if (a.flags.read != was.read)
                target.read = a.flags.read;
            if (a.flags.write != was.write)
                target.write = a.flags.write;
            if (a.flags.del != was.del)
                target.del = a.flags.del;
            // Nothing differs from the stored row, so no update is sent. Keywords missing from
            // edited are never deleted.
            if (target.read == now->read && target.write == now->write && target.del == now->del)
                continue;
            Db::exec(QStringLiteral("update ACCESS set TO_READ=?, TO_WRITE=?, TO_DELETE=? "
                                    "where STATUS_ID=? and KEYWORD=?"),
                     {target.read ? 1 : 0, target.write ? 1 : 0, target.del ? 1 : 0, statusId, a.keyword});
            // Keeping stored current makes a repeated key compare against the value just written.
            stored.insert(key, target);
        }
    });
    // Called after every save, even one that wrote nothing.
    Session::rightsChanged();
}

} // namespace StatusData
