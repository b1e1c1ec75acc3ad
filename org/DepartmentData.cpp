#include "DepartmentData.h"

#include "core/Db.h"

#include <QList>
#include <QPair>
#include <QSet>

namespace DepartmentData {

int idByName(const QString &name) {
    return Db::scalar(QStringLiteral("select ID from DEPARTMENT where NAME=? and VISIBLE=1"), {name}).toInt();
}

bool nameTaken(const QString &name, int excludeId) {
    if (excludeId == 0)
        return !Db::select(QStringLiteral("select NAME from DEPARTMENT where NAME=? and VISIBLE=1"), {name})
                    .isEmpty();
    return !Db::select(QStringLiteral("select NAME from DEPARTMENT where NAME=? and VISIBLE=1 and ID<>?"),
                       {name, excludeId})
                .isEmpty();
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

namespace {

// Follows PARENT_ID upwards from a row until an abbreviation turns up.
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

} // namespace

QString inheritedFrom(const QString &departmentName) {
    const Rows r =
        Db::select(QStringLiteral("select ABBREVIATE, PARENT_ID from DEPARTMENT where NAME=? and VISIBLE=1"),
                   {departmentName});
    if (r.isEmpty())
        return {};
    return walkUp(r.first().str("ABBREVIATE"), r.first().toInt("PARENT_ID"), !r.first().isNull("PARENT_ID"));
}

QString inheritedFromParentOf(const QString &departmentName) {
    const Rows r =
        Db::select(QStringLiteral("select ABBREVIATE, PARENT_ID from DEPARTMENT where VISIBLE=1 and ID=\n"
                                  "(select PARENT_ID from DEPARTMENT where NAME=? and VISIBLE=1)"),
                   {departmentName});
    if (r.isEmpty())
        return {};
    return walkUp(r.first().str("ABBREVIATE"), r.first().toInt("PARENT_ID"), !r.first().isNull("PARENT_ID"));
}

void insert(const QString &name, const QString &abbreviate, int level, int parentId) {
    Db::exec(
        QStringLiteral("insert into DEPARTMENT (NAME, ABBREVIATE, N_LEVEL, PARENT_ID) VALUES (?, ?, ?, ?)"),
        {name.left(255), abbreviate.left(10), level, parentId});
}

void update(int id, const QString &name, const QString &abbreviate) {
    Db::exec(QStringLiteral("update DEPARTMENT set NAME=?, ABBREVIATE=? where ID=?"),
             {name.left(255), abbreviate.left(10), id});
}

void moveBranch(const QString &name, int level, int parentId, const QList<QPair<QString, int>> &descendants) {
    Transaction t;
    Db::exec(QStringLiteral("update DEPARTMENT set N_LEVEL=?, PARENT_ID=? where NAME=? and VISIBLE=1"),
             {level, parentId, name});
    for (const auto &[child, childLevel] : descendants)
        Db::exec(QStringLiteral("update DEPARTMENT set N_LEVEL=? where NAME=? and VISIBLE=1"),
                 {childLevel, child});
    t.commit();
}

void hide(const QString &name) {
    Db::exec(QStringLiteral("update DEPARTMENT set VISIBLE=0 where NAME=? and VISIBLE=1"), {name});
}

} // namespace DepartmentData
