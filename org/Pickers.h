#pragma once
#include <QString>
#include <QStringList>

class TGenMDIForm;
class TSelectWorkerForm;
class TSelectWorkGroupForm;

// One-line openers of the employee and work-group pickers for each kind of
// caller: the family name, the reply kind and the scope that caller uses.
// Every opener that passes a scope re-reads the session's rights first, so a
// status changed meanwhile takes effect. caller is the caller's window number.
namespace Pickers {

// Mission editor: the worker (slots 6 name, 7 ID), MissionScope.
TSelectWorkerForm *missionWorker(TGenMDIForm *main, int caller);
// Mission editor: the work group (slot 8), WorkGroupScope.
TSelectWorkGroupForm *missionWorkGroup(TGenMDIForm *main, int caller, const QStringList &members);
// Mission search: the author (slots 9, 10), without a limit.
TSelectWorkerForm *missionSearchAuthor(TGenMDIForm *main, int caller);
// Mission search: the worker (slots 11, 12), MissionScope.
TSelectWorkerForm *missionSearchWorker(TGenMDIForm *main, int caller);
// Registrar of a running process (slots 41, 42), DocumentScope.
TSelectWorkerForm *registrar(TGenMDIForm *main, int caller);
// A route cell of a running process (slots 33 names, 34 column, 35 row),
// DocumentScope. The caption is editorCaption + ": Редактирование звена".
TSelectWorkGroupForm *routeCell(TGenMDIForm *main, int caller, const QStringList &members,
                                const QString &editorCaption, int column, int row);
// Participants of a running process (slot 36), DocumentScope. The caption is
// editorCaption + ": Редактирование списка".
TSelectWorkGroupForm *processMembers(TGenMDIForm *main, int caller, const QStringList &members,
                                     const QString &editorCaption);
// The user list of a report window (slot 50, "_empty_" when emptied),
// WorkGroupScope; family "<prefix>SelectUsersForm", caption as the report sets it.
TSelectWorkGroupForm *reportUsers(TGenMDIForm *main, int caller, const QStringList &members,
                                  const QString &caption, const QString &family);

} // namespace Pickers
