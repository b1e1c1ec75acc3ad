/*
 * Holds the one session of the program: the logged-in user, the rights table of the user's status
 * and three department scopes. logIn copies the user's row and calls LoadRights. LoadRights reads
 * the rights counter and rereads ACCESS only when that counter or the user's place in the tree has
 * changed. It then builds the scope conditions through computeScope and scopeCondition.
 * rightsChanged advances the counter, so every session rereads on its next LoadRights.
 */
#include "Session.h"

#include "Db.h"

#include <algorithm>

namespace {
// Keyword positions -1 to 500 shifted by one; the vectors never shrink below this.
constexpr int kMinSlots = 502; // positions -1 ... 500
}

Session &session() {
    static Session s;
    return s;
}

Session::Session() : CanRead(kMinSlots, false), CanWrite(kMinSlots, false), CanDelete(kMinSlots, false) {}

int Session::keywordIndex(const QString &k) const {
    for (int i = 0; i < Keywords.size(); ++i)
        if (Keywords.at(i).compare(k, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A keyword not found gives index -1, which is slot 0; that slot is always false. A slot past the
// end also reads as false.
bool Session::flag(const std::vector<bool> &v, const QString &k) const {
    const size_t slot = size_t(keywordIndex(k) + 1);
    return slot < v.size() && v[slot];
}

void Session::logIn(const Row &user) {
    UserId = user.toInt(QStringLiteral("ID"));
    UserName = user.str(QStringLiteral("NAME"));
    StatusId = QString::number(user.toInt(QStringLiteral("STATUS_ID")));
    DepartmentId = QString::number(user.toInt(QStringLiteral("DEPARTMENT_ID")));
    // A NULL PARENT_ID marks the root department and is kept as an empty string.
    ParentDepartmentId = user.isNull(QStringLiteral("PARENT_ID"))
                             ? QString()
                             : QString::number(user.toInt(QStringLiteral("PARENT_ID")));
    Level = QString::number(user.toInt(QStringLiteral("N_LEVEL")));
    // Rights are loaded before LoggedIn is set, so a failed reading leaves the session logged out.
    LoadRights();
    LoggedIn = true;
}

QString scopeCondition(const QList<int> &ids) {
    QStringList texts;
    for (int id : ids)
        texts << QString::number(id);
    // The sort is on text, not numbers: 12 comes before 7. An empty list gives an empty string.
    std::sort(texts.begin(), texts.end());
    QStringList parts;
    for (const QString &t : texts)
        parts << QStringLiteral("ID=") + t;
    return parts.join(QLatin1String(" or "));
}

void Session::rightsChanged() {
    // The generator is increased by 1; reading it with step 0 elsewhere compares against this
    // value.
    Db::scalar(QStringLiteral("select gen_id(G_RIGHTS_VERSION, 1) from RDB$DATABASE"));
}

QString Session::rightsVersionColumn() {
    return QStringLiteral("gen_id(G_RIGHTS_VERSION, 0)");
}

void Session::LoadRights() {
    LoadRights(
        Db::scalar(QStringLiteral("select ") + rightsVersionColumn() + QStringLiteral(" from RDB$DATABASE"))
            .toLongLong());
}

void Session::LoadRights(qint64 version) {
    const QString forWhom = StatusId + QLatin1Char('/') + DepartmentId + QLatin1Char('/') + Level +
                            QLatin1Char('/') + ParentDepartmentId;
    // The cache key is the counter plus status, department, level and parent; any change among
    // them forces a reread.
    if (version == m_rightsVersion && forWhom == m_rightsFor)
        return;
    // If a query below throws, the version stays -1, so the next call rereads instead of keeping
    // partial rights.
    m_rightsVersion = -1; // until the reading below is complete
    Keywords.clear();
    const Rows rows = Db::select(QStringLiteral("select KEYWORD, TO_READ, TO_WRITE, TO_DELETE from ACCESS "
                                                "where STATUS_ID=? order by ID"),
                                 {StatusId.toInt()});
    // There is always at least one slot per row plus slot 0, so a status with 600 keywords gets
    // 601 slots.
    const size_t nslots = std::max<size_t>(kMinSlots, size_t(rows.size()) + 1);
    CanRead.assign(nslots, false);
    CanWrite.assign(nslots, false);
    CanDelete.assign(nslots, false);
    for (const Row r : rows) {
        Keywords << r.str(QStringLiteral("KEYWORD"));
        // A keyword listed twice is decided by its later row.
        const size_t p = size_t(keywordIndex(Keywords.last()) + 1);
        CanRead[p] = r.toInt(QStringLiteral("TO_READ")) == 1;
        CanWrite[p] = r.toInt(QStringLiteral("TO_WRITE")) == 1;
        CanDelete[p] = r.toInt(QStringLiteral("TO_DELETE")) == 1;
    }
    MissionScope = computeScope(QStringLiteral("MissionTo"), QStringLiteral("All"));
    WorkGroupScope = computeScope(QStringLiteral("MissionWorkGroupFrom"), QStringLiteral("All"));
    DocumentScope = computeScope(QStringLiteral("DocumentTo"), QStringLiteral("All"));
    m_rightsVersion = version;
    m_rightsFor = forWhom;
}

// Returns an empty string when the family's All right is held. Otherwise it returns an OR of
// department IDs from each right held; add drops duplicates.
QString Session::computeScope(const QString &family, const QString &allSuffix) const {
    if (canRead(family + allSuffix))
        return {};
    QList<int> s;
    auto add = [&s](int id) {
        if (!s.contains(id))
            s << id;
    };
    const int dep = DepartmentId.toInt();
    const int level = Level.toInt();
    if (canRead(family + QStringLiteral("OwnDepartment")))
        add(dep);
    // Siblings: visible departments with the same parent and level, other than the user's own.
    if (canRead(family + QStringLiteral("OwnLevel")) && !ParentDepartmentId.isEmpty()) {
        const Rows r = Db::select(QStringLiteral("select ID from DEPARTMENT where PARENT_ID=? and N_LEVEL=? "
                                                 "and ID<>? and VISIBLE=1"),
                                  {ParentDepartmentId.toInt(), level, dep});
        for (const Row row : r)
            add(row.toInt(QStringLiteral("ID")));
    }
    // Descendants. Rows come in increasing level, so a department's parent is already in p when
    // the department is read; each match joins p and the scope.
    if (canRead(family + QStringLiteral("LowLevel"))) {
        QList<int> p{dep};
        const Rows r = Db::select(QStringLiteral("select ID, PARENT_ID from DEPARTMENT where N_LEVEL>? "
                                                 "and VISIBLE=1 order by N_LEVEL"),
                                  {level});
        for (const Row row : r)
            if (p.contains(row.toInt(QStringLiteral("PARENT_ID")))) {
                p << row.toInt(QStringLiteral("ID"));
                add(row.toInt(QStringLiteral("ID")));
            }
    }
    // Ancestors. Walking up in decreasing level, each department found in p adds its own parent to
    // p, so only the chain above the user's department is collected.
    if (canRead(family + QStringLiteral("HighLevel")) && !ParentDepartmentId.isEmpty()) {
        QList<int> p{ParentDepartmentId.toInt()};
        const Rows r = Db::select(QStringLiteral("select ID, PARENT_ID from DEPARTMENT where N_LEVEL<? "
                                                 "and VISIBLE=1 order by N_LEVEL desc"),
                                  {level});
        for (const Row row : r)
            if (p.contains(row.toInt(QStringLiteral("ID")))) {
                p << row.toInt(QStringLiteral("PARENT_ID"));
                add(row.toInt(QStringLiteral("ID")));
            }
    }
    return scopeCondition(s);
}
