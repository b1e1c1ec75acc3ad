/*
 * Opens each kind of picker with the reply kind, scope, caption and family name its caller uses.
 * Every opener except missionSearchAuthor goes through fresh before it reads a scope field, so the
 * scope reflects the rights as reloaded at that moment. The author picker passes an empty scope
 * and reads no rights. The reply kind passed is the first slot the header lists for each opener.
 */
#include "Pickers.h"

#include "TSelectWorkGroupForm.h"
#include "TSelectWorkerForm.h"
#include "core/Session.h"

namespace Pickers {

namespace {
// Reloads the rights on every call, then returns the same session, so a caller can read a scope in
// one expression.
Session &fresh() {
    session().LoadRights();
    return session();
}
} // namespace

TSelectWorkerForm *missionWorker(TGenMDIForm *main, int caller) {
    const QString scope = fresh().MissionScope;
    return TSelectWorkerForm::open(main, caller, 6, scope, QStringLiteral("Поручение: Выбор сотрудника"),
                                   QStringLiteral("MissionSelectWorkerForm"));
}

TSelectWorkGroupForm *missionWorkGroup(TGenMDIForm *main, int caller, const QStringList &members) {
    const QString scope = fresh().WorkGroupScope;
    // Every work-group opener here passes an empty text right after the scope.
    return TSelectWorkGroupForm::open(main, caller, 8, scope, QString(), members,
                                      QStringLiteral("Поручение: Редактирование рабочей группы"),
                                      QStringLiteral("MissionSelectWorkGroupForm"));
}

TSelectWorkerForm *missionSearchAuthor(TGenMDIForm *main, int caller) {
    // Empty scope: the author may be any user, not one limited by the session's rights.
    return TSelectWorkerForm::open(main, caller, 9, QString(),
                                   QStringLiteral("Поиск поручения: Выбор сотрудника"),
                                   QStringLiteral("MissionSearchSelectWorkerForm"));
}

TSelectWorkerForm *missionSearchWorker(TGenMDIForm *main, int caller) {
    const QString scope = fresh().MissionScope;
    return TSelectWorkerForm::open(main, caller, 11, scope,
                                   QStringLiteral("Поиск поручения: Выбор сотрудника"),
                                   QStringLiteral("MissionSearchSelectWorkerForm"));
}

TSelectWorkerForm *registrar(TGenMDIForm *main, int caller) {
    const QString scope = fresh().DocumentScope;
    return TSelectWorkerForm::open(main, caller, 41, scope,
                                   QStringLiteral("Регистратор документа: Выбор сотрудника"),
                                   QStringLiteral("RegistratorSelectWorkerForm"));
}

TSelectWorkGroupForm *routeCell(TGenMDIForm *main, int caller, const QStringList &members,
                                const QString &editorCaption, int column, int row) {
    const QString scope = fresh().DocumentScope;
    // column and row are handed on so that the reply can name the edited cell, slots 34 and 35.
    return TSelectWorkGroupForm::open(main, caller, 33, scope, QString(), members,
                                      editorCaption + QStringLiteral(": Редактирование звена"),
                                      QStringLiteral("ProcessSelectWorkGroupForm"), column, row);
}

TSelectWorkGroupForm *processMembers(TGenMDIForm *main, int caller, const QStringList &members,
                                     const QString &editorCaption) {
    const QString scope = fresh().DocumentScope;
    return TSelectWorkGroupForm::open(main, caller, 36, scope, QString(), members,
                                      editorCaption + QStringLiteral(": Редактирование списка"),
                                      QStringLiteral("MemberSelectWorkGroupForm"));
}

TSelectWorkGroupForm *reportUsers(TGenMDIForm *main, int caller, const QStringList &members,
                                  const QString &caption, const QString &family) {
    const QString scope = fresh().WorkGroupScope;
    // Caption and family come from the report unchanged, so each report keeps its own family name.
    return TSelectWorkGroupForm::open(main, caller, 50, scope, QString(), members, caption, family);
}

} // namespace Pickers
