#include "DepartmentData.h"

#include "OrgData.h"

#include "core/Db.h"
#include "core/Session.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>

namespace DepartmentData {

namespace {

constexpr int kIdsPerStatement = 500; // Firebird takes at most 1500 values in one "in" list

bool nameTaken(const QString &name, int excludeId) {
    return !Db::select(QStringLiteral("select NAME from DEPARTMENT where NAME=? and VISIBLE=1 and ID<>?"),
                       {name.left(255), excludeId})
                .isEmpty();
}

// Follows PARENT_ID upwards from a row until an abbreviation turns up; the
// walk ends at the root, and also on a broken chain that loops.
QString walkUp(QString abbreviate, int parentId, bool hasParent) {
    QSet<int> seen;
    while (abbreviate.isEmpty() && hasParent && !seen.contains(parentId)) {
        seen.insert(parentId);
        const Rows r = Db::select(
            QStringLiteral("select ABBREVIATE, PARENT_ID from DEPARTMENT where ID=? and VISIBLE=1"),
            {parentId});
        if (r.isEmpty())
            break;
        abbreviate = r.first().str("ABBREVIATE");
        hasParent = !r.first().isNull("PARENT_ID");
        parentId = r.first().toInt("PARENT_ID");
    }
    return abbreviate;
}

// The visible tree as stored: level and parent of every department.
struct Node {
    int id = 0;
    int level = 0;
    int parentId = 0;
    bool hasParent = false;
};
struct StoredTree {
    QHash<int, Node> byId;
    QHash<QString, int> idByName;
    QMultiHash<int, int> children;
};

StoredTree readTree() {
    StoredTree t;
    const Rows rows =
        Db::select(QStringLiteral("select ID, NAME, N_LEVEL, PARENT_ID from DEPARTMENT where VISIBLE=1"));
    for (const Row r : rows) {
        Node n{r.toInt("ID"), r.toInt("N_LEVEL"), r.toInt("PARENT_ID"), !r.isNull("PARENT_ID")};
        t.byId.insert(n.id, n);
        t.idByName.insert(r.str("NAME"), n.id);
        if (n.hasParent)
            t.children.insert(n.parentId, n.id);
    }
    return t;
}

// The branch under a department, each with the level it must have when the
// department itself stands at `level`.
QMap<int, int> branchLevels(const StoredTree &t, int rootId, int level) {
    QMap<int, int> levels;
    QList<QPair<int, int>> queue{{rootId, level}};
    QSet<int> seen{rootId};
    while (!queue.isEmpty()) {
        const auto [id, l] = queue.takeFirst();
        for (auto it = t.children.constFind(id); it != t.children.constEnd() && it.key() == id; ++it) {
            if (seen.contains(it.value()))
                continue; // a loop in broken data
            seen.insert(it.value());
            levels.insert(it.value(), l + 1);
            queue.append({it.value(), l + 1});
        }
    }
    return levels;
}

// Sets the levels that differ from the stored ones, one statement per level.
// Returns how many rows were out of line.
int writeLevels(const StoredTree &t, const QMap<int, int> &levels, bool all) {
    QMap<int, QList<int>> byLevel;
    int wrong = 0;
    for (auto it = levels.constBegin(); it != levels.constEnd(); ++it) {
        const bool differs = t.byId.value(it.key()).level != it.value();
        wrong += differs ? 1 : 0;
        if (differs || all)
            byLevel[it.value()] << it.key();
    }
    for (auto it = byLevel.constBegin(); it != byLevel.constEnd(); ++it) {
        const QList<int> &ids = it.value();
        for (int from = 0; from < ids.size(); from += kIdsPerStatement) {
            QStringList texts;
            for (int i = from; i < qMin(from + kIdsPerStatement, int(ids.size())); ++i)
                texts << QString::number(ids.at(i));
            Db::exec(QStringLiteral("update DEPARTMENT set N_LEVEL=? where ID in (") +
                         texts.join(QLatin1Char(',')) + QLatin1Char(')'),
                     {it.key()});
        }
    }
    return wrong;
}

} // namespace

int idByName(const QString &name) {
    return Db::scalar(QStringLiteral("select ID from DEPARTMENT where NAME=? and VISIBLE=1"), {name}).toInt();
}

Dept byName(const QString &name) {
    Dept d;
    const Rows r = Db::select(
        QStringLiteral("select ID, ABBREVIATE from DEPARTMENT where NAME=? and VISIBLE=1"), {name});
    if (!r.isEmpty()) {
        d.id = r.first().toInt("ID");
        d.abbreviate = r.first().str("ABBREVIATE");
    }
    return d;
}

Outcome create(const QString &name, const QString &abbreviate, const QString &parentName) {
    Outcome result;
    try {
        result = OrgData::inTransaction([&] {
            if (nameTaken(name, 0))
                return Outcome::Duplicate;
            // The parent is locked: a move or a deletion of it waits for this
            // insert, and its level cannot change under it.
            const Rows parent = Db::select(QStringLiteral("select ID, N_LEVEL, ABBREVIATE, PARENT_ID from "
                                                          "DEPARTMENT where NAME=? and VISIBLE=1 with lock"),
                                           {parentName});
            if (parent.isEmpty())
                return Outcome::Gone;
            const Row p = parent.first();
            const QString abbr = abbreviate.isEmpty() ? walkUp(p.str("ABBREVIATE"), p.toInt("PARENT_ID"),
                                                               !p.isNull("PARENT_ID"))
                                                      : abbreviate;
            OrgData::beforeWrite();
            Db::exec(QStringLiteral(
                         "insert into DEPARTMENT (NAME, ABBREVIATE, N_LEVEL, PARENT_ID) VALUES (?, ?, ?, ?)"),
                     {name.left(255), abbr.left(10), p.toInt("N_LEVEL") + 1, p.toInt("ID")});
            return Outcome::Done;
        });
    } catch (const DbError &e) {
        if (!OrgData::isDuplicate(e))
            throw;
        return Outcome::Duplicate;
    }
    if (result == Outcome::Done)
        Session::rightsChanged();
    return result;
}

Outcome update(int id, const QString &oldName, const QString &name, const QString &abbreviate) {
    try {
        return OrgData::inTransaction([&] {
            if (nameTaken(name, id))
                return Outcome::Duplicate;
            QString abbr = abbreviate;
            if (abbr.isEmpty()) {
                const Rows r = Db::select(
                    QStringLiteral("select ABBREVIATE, PARENT_ID from DEPARTMENT where VISIBLE=1 and ID=\n"
                                   "(select PARENT_ID from DEPARTMENT where NAME=? and VISIBLE=1)"),
                    {oldName});
                if (!r.isEmpty())
                    abbr = walkUp(r.first().str("ABBREVIATE"), r.first().toInt("PARENT_ID"),
                                  !r.first().isNull("PARENT_ID"));
            }
            OrgData::beforeWrite();
            const int n = Db::execAffected(
                QStringLiteral("update DEPARTMENT set NAME=?, ABBREVIATE=? where ID=? and VISIBLE=1"),
                {name.left(255), abbr.left(10), id});
            return n == 0 ? Outcome::Gone : Outcome::Done;
        });
    } catch (const DbError &e) {
        if (!OrgData::isDuplicate(e))
            throw;
        return Outcome::Duplicate;
    }
}

Outcome moveBranch(const QString &name, const QString &targetName) {
    const Outcome result = OrgData::inTransaction([&] {
        StoredTree t = readTree();
        const int movedId = t.idByName.value(name);
        const int targetId = t.idByName.value(targetName);
        if (!movedId || !targetId || !t.byId.value(movedId).hasParent)
            return Outcome::Gone;
        if (movedId == targetId)
            return Outcome::Done;
        const int level = t.byId.value(targetId).level + 1;
        if (branchLevels(t, movedId, level).contains(targetId))
            return Outcome::IntoOwnBranch;
        // The target is locked so that it cannot be deleted under the move.
        if (!OrgData::lockRow("DEPARTMENT", targetId))
            return Outcome::Gone;
        OrgData::beforeWrite();
        if (Db::execAffected(
                QStringLiteral("update DEPARTMENT set N_LEVEL=?, PARENT_ID=? where ID=? and VISIBLE=1"),
                {level, targetId, movedId}) == 0)
            return Outcome::Gone;
        // Every row of the branch is written, so a child being created under
        // one of them waits for this move and then takes the new level.
        writeLevels(t, branchLevels(t, movedId, level), true);
        // A child committed between the read and the writes above is set right
        // by one more look; from here on the branch is locked.
        for (int round = 0; round < 3; ++round) {
            t = readTree();
            if (writeLevels(t, branchLevels(t, movedId, level), false) == 0)
                break;
        }
        return Outcome::Done;
    });
    if (result == Outcome::Done)
        Session::rightsChanged();
    return result;
}

Outcome hide(const QString &name) {
    const Outcome result = OrgData::inTransaction([&] {
        const int id =
            Db::scalar(QStringLiteral("select ID from DEPARTMENT where NAME=? and VISIBLE=1 with lock"),
                       {name})
                .toInt();
        if (id == 0)
            return Outcome::Gone;
        if (Db::scalar(QStringLiteral("select count(*) from DEPARTMENT where PARENT_ID=? and VISIBLE=1"),
                       {id})
                .toInt() > 0)
            return Outcome::HasChildren;
        OrgData::beforeWrite();
        Db::exec(QStringLiteral("update DEPARTMENT set VISIBLE=0 where ID=?"), {id});
        return Outcome::Done;
    });
    if (result == Outcome::Done)
        Session::rightsChanged();
    return result;
}

} // namespace DepartmentData
