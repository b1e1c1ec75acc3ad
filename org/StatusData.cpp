#include "StatusData.h"

#include "core/Db.h"

#include <QHash>
#include <QSet>

namespace StatusData {

namespace {
// Firebird takes at most 1500 values in one "in" list.
constexpr int kIdsPerStatement = 500;

// Runs "<head> where ID in (...)" over the IDs in slices.
void execForIds(const QString &head, const QVariantList &params, const QList<int> &ids) {
    for (int from = 0; from < ids.size(); from += kIdsPerStatement) {
        QStringList texts;
        for (int i = from; i < qMin(from + kIdsPerStatement, int(ids.size())); ++i)
            texts << QString::number(ids.at(i));
        Db::exec(head + QStringLiteral(" where ID in (") + texts.join(QLatin1Char(',')) + QLatin1Char(')'),
                 params);
    }
}

void hideVisible(const QString &title) {
    Db::exec(QStringLiteral("update STATUS set VISIBLE=0 where TITLE=? and VISIBLE=1"), {title});
}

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

QStringList visibleTitles() {
    QStringList titles;
    for (const Row r : Db::select(QStringLiteral("select TITLE from STATUS where VISIBLE=1 order by ID")))
        titles << r.str(QStringLiteral("TITLE"));
    return titles;
}

int idByTitle(const QString &title) {
    return Db::scalar(QStringLiteral("select ID from STATUS where TITLE=? and VISIBLE=1"), {title}).toInt();
}

bool titleExists(const QString &title) {
    return Db::scalar(QStringLiteral("select TITLE from STATUS where TITLE=? and VISIBLE=1"), {title})
        .isValid();
}

int create(const QString &title) {
    return Db::insertReturningId(QStringLiteral("insert into STATUS (TITLE) values (?) returning ID"),
                                 {title});
}

void rename(const QString &oldTitle, const QString &newTitle) {
    Db::exec(QStringLiteral("update STATUS set TITLE=? where TITLE=? and VISIBLE=1"), {newTitle, oldTitle});
}

void hide(const QString &title) {
    Db::exec(QStringLiteral("update STATUS set VISIBLE=0 where TITLE=?"), {title});
}

QList<int> holders(const QString &title) {
    QList<int> ids;
    const Rows rows =
        Db::select(QStringLiteral("select ID from USERS where STATUS_ID in (select ID from STATUS "
                                  "where TITLE=? and VISIBLE=1) and VISIBLE=1 order by ID"),
                   {title});
    for (const Row r : rows)
        ids << r.toInt(QStringLiteral("ID"));
    return ids;
}

void reassignHoldersAndHide(const QList<int> &userIds, int newStatusId, const QString &title) {
    Transaction t;
    execForIds(QStringLiteral("update USERS set STATUS_ID=?"), {newStatusId}, userIds);
    hideVisible(title);
    t.commit();
}

void hideHoldersAndStatus(const QList<int> &userIds, const QString &title) {
    Transaction t;
    execForIds(QStringLiteral("update USERS set VISIBLE=0"), {}, userIds);
    hideVisible(title);
    t.commit();
}

QStringList categoryTitles() {
    QStringList titles;
    for (const Row r : Db::select(QStringLiteral("select TITLE from RIGHT_GROUP")))
        titles << r.str(QStringLiteral("TITLE"));
    return titles;
}

Category category(const QString &title) {
    Category c;
    const Rows group =
        Db::select(QStringLiteral("select ID, ACCESS_TYPE from RIGHT_GROUP where TITLE=?"), {title});
    if (group.isEmpty())
        return c;
    c.found = true;
    const int groupId = group.first().toInt(QStringLiteral("ID"));
    c.accessType = group.first().toInt(QStringLiteral("ACCESS_TYPE")) == 3 ? 3 : 1;

    // Headings and rights in one select each, grouped here.
    const Rows subgroups = Db::select(
        QStringLiteral("select ID, TITLE from RIGHT_SUBGROUP where RIGHT_GROUP_ID=? order by ID"), {groupId});
    const Rows rights = Db::select(QStringLiteral("select TITLE, KEYWORD, RIGHT_SUBGROUP_ID from RIGHT_LIST "
                                                  "where RIGHT_SUBGROUP_ID in (select ID from RIGHT_SUBGROUP "
                                                  "where RIGHT_GROUP_ID=?) order by ID"),
                                   {groupId});
    QHash<int, QList<RightItem>> bySubgroup;
    for (const Row r : rights)
        bySubgroup[r.toInt(QStringLiteral("RIGHT_SUBGROUP_ID"))]
            << RightItem{r.str(QStringLiteral("KEYWORD")), r.str(QStringLiteral("TITLE"))};
    for (const Row s : subgroups) {
        Subgroup sub;
        sub.title = s.str(QStringLiteral("TITLE"));
        sub.rights = bySubgroup.value(s.toInt(QStringLiteral("ID")));
        if (sub.rights.isEmpty()) {
            // The headings up to here are kept, but the category is not shown.
            c.emptySubgroup = true;
            break;
        }
        c.subgroups << sub;
    }
    return c;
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

void save(int statusId, const QList<AccessRow> &rows) {
    QSet<QString> stored;
    for (const Row r : Db::select(QStringLiteral("select KEYWORD from ACCESS where STATUS_ID=?"), {statusId}))
        stored.insert(r.str(QStringLiteral("KEYWORD")));
    for (const AccessRow &a : rows) {
        const QVariant read = a.flags.read ? 1 : 0;
        const QVariant write = a.flags.write ? 1 : 0;
        const QVariant del = a.flags.del ? 1 : 0;
        if (stored.contains(a.keyword)) {
            Db::exec(QStringLiteral("update ACCESS set TO_READ=?, TO_WRITE=?, TO_DELETE=? "
                                    "where STATUS_ID=? and KEYWORD=?"),
                     {read, write, del, statusId, a.keyword});
        } else {
            Db::exec(QStringLiteral("insert into ACCESS (STATUS_ID, KEYWORD, TO_READ, TO_WRITE, TO_DELETE) "
                                    "values (?, ?, ?, ?, ?)"),
                     {statusId, a.keyword, read, write, del});
            stored.insert(a.keyword);
        }
    }
}

} // namespace StatusData
