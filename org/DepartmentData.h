#pragma once
#include <QString>

// The statements of the department structure window and its dialogs. A
// department is found by its name among the visible ones.
namespace DepartmentData {

// ID of the visible department of that name; 0 when there is none.
int idByName(const QString &name);
// Whether another visible department (not excludeId) already has that name.
bool nameTaken(const QString &name, int excludeId = 0);
// ID and abbreviation of the visible department of that name.
struct Dept {
    int id = 0;
    QString abbreviate;
};
Dept byName(const QString &name);

// The nearest non-empty abbreviation from the visible department of that
// name upwards; empty when no ancestor up to the root has one (the walk
// always ends, also on a broken chain that loops).
QString inheritedFrom(const QString &departmentName);
// Same, starting from the parent of the visible department of that name.
QString inheritedFromParentOf(const QString &departmentName);

void insert(const QString &name, const QString &abbreviate, int level, int parentId);
void update(int id, const QString &name, const QString &abbreviate);
// Hangs a branch under a new parent; levels are the new ones, in the order
// the branch is shown (the moved department first). One transaction.
void moveBranch(const QString &name, int level, int parentId, const QList<QPair<QString, int>> &descendants);
void hide(const QString &name);

} // namespace DepartmentData
