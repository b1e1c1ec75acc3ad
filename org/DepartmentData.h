#pragma once
#include <QString>

// The statements of the department structure window and its dialogs. A
// department is found by its name among the visible ones. Every change is
// decided on the tree as stored when it is written, not as a dialog showed it.
namespace DepartmentData {

// ID of the visible department of that name; 0 when there is none.
int idByName(const QString &name);
// ID and abbreviation of the visible department of that name.
struct Dept {
    int id = 0;
    QString abbreviate;
};
Dept byName(const QString &name);

enum class Outcome {
    Done,
    Duplicate,    // another visible department has the name
    Gone,         // the department (or the parent, or the target) is no longer there
    HasChildren,  // deletion: it has visible children
    IntoOwnBranch // move: the target lies in the moved branch
};

// A new department under the visible one named parentName, one level below
// it as stored. An empty abbreviation is inherited from the nearest ancestor
// that has one.
Outcome create(const QString &name, const QString &abbreviate, const QString &parentName);
// Renames the department and sets its abbreviation (inherited when empty).
Outcome update(int id, const QString &oldName, const QString &name, const QString &abbreviate);
// Hangs the department with its whole stored branch under the target; the
// levels of the branch follow the target's stored level. Moving a
// department onto itself changes nothing (Done).
Outcome moveBranch(const QString &name, const QString &targetName);
// Hides a department that has no visible children.
Outcome hide(const QString &name);

} // namespace DepartmentData
