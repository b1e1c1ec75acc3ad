#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class Row;

// Characters a login may have (the length of its column).
inline constexpr int kMaxLoginLength = 20;

// Who is logged in, where the user stands in the department tree, the rights
// of the user's authority status and the department scopes derived from them.
struct Session {
    int UserId = 0;
    QString UserName;
    // Integer identifiers kept as decimal text, as other windows splice them.
    QString StatusId;
    QString Level;
    QString DepartmentId;
    QString ParentDepartmentId; // empty for the root department
    QStringList Keywords;
    // Indexed by keyword position + 1; entry 0 stands for "not listed" and is
    // always false. They grow past 502 entries when a status lists more
    // keywords than that, so no right is ever lost.
    std::vector<bool> CanRead, CanWrite, CanDelete;
    QString MissionScope;
    QString WorkGroupScope;
    QString DocumentScope;
    bool LoggedIn = false;

    Session();
    // Position of the first keyword equal to k ignoring case, or -1.
    int keywordIndex(const QString &k) const;
    bool canRead(const QString &k) const { return flag(CanRead, k); }
    bool canWrite(const QString &k) const { return flag(CanWrite, k); }
    bool canDelete(const QString &k) const { return flag(CanDelete, k); }

    // Re-reads the rights of StatusId and recomputes the three scopes, when
    // anything they derive from may have changed since the last reading (one
    // statement tells); otherwise keeps them.
    void LoadRights();
    // The same with the counter as the caller has just read it along with
    // other rows (rightsVersionColumn()), which saves the statement.
    void LoadRights(qint64 version);
    // A select's column that reads the counter LoadRights compares.
    static QString rightsVersionColumn();
    // Tells every session that rights, statuses, users or the tree changed;
    // called after the change is committed.
    static void rightsChanged();
    // Logs the user of a row in: ID, NAME, STATUS_ID, DEPARTMENT_ID of USERS
    // with PARENT_ID and N_LEVEL of the user's department; then LoadRights.
    void logIn(const Row &user);

private:
    // What the rights were read for: the counter and the user's place.
    qint64 m_rightsVersion = -1;
    QString m_rightsFor;

    bool flag(const std::vector<bool> &v, const QString &k) const;
    QString computeScope(const QString &family, const QString &allSuffix) const;
};

Session &session();

// "ID=12 or ID=7": the IDs in the ascending order of their decimal text.
QString scopeCondition(const QList<int> &ids);
