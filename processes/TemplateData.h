#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include "RouteGrid.h"

// Who takes part in an element: the template of a scheme element (posts) and
// the live rows of a running process element (users).
namespace TemplateData {

enum class Mode { Template, Live };

// Reply kinds: the slot an editor answers in and what it writes there.
constexpr int kPlanRefreshKind = 17;     // scheme editor: "ToPlanRefresh"
constexpr int kWizardRowKind = 37;       // launch wizard: its grid row
constexpr int kDocumentRefreshKind = 46; // document editor: "NeedRefresh"
// The text written for a reply kind; the row number for the wizard.
QString replyText(int replyKind, int row);

// Everything a caller hands a template editor before showing it.
struct EditorCall {
    Mode mode = Mode::Template;
    int id = 0;   // PLAN_ELEMENT.ID, or the live row (CONSIDER.ID, AGREE.ID, ...)
    int type = 0; // element type
    int caller = 0;
    int replyKind = kPlanRefreshKind;
    int row = 0;        // the wizard's grid row
    QString caption;    // window caption
    QString statusText; // status bar
    QString heading;    // tool-bar caption; by type and mode when empty
    QString label;      // route label; by mode when empty
};
// Tool-bar caption of an editor by element type and mode.
QString headingFor(int type, Mode mode);

struct Person {
    int id = 0;
    QString name;
};

// --- routes (types 2 and 3)
QList<RouteGrid::Stored> loadRoute(Mode mode, int type, int id);
// Template: supersedes the stored route with the grid when changed, and
// marks the element ready in any case. One transaction.
void saveTemplateRoute(int elementId, const RouteGrid &grid, bool changed);
// Live: supersedes the route with the grid, names resolved to the visible
// users who bear them; every vote starts again (step 1 waits, later steps
// not reached). One transaction.
void saveLiveRoute(int type, int id, const RouteGrid &grid);

// --- participants (types 4 and 6)
QList<Person> loadMembers(Mode mode, int type, int id);
// Reconciles the stored rows with the identifiers: rows of others are
// superseded, a returning one is revived with its vote, new ones inserted.
// Template: post IDs, and the element is marked ready. One transaction.
void saveMembers(Mode mode, int type, int id, const QList<int> &ids);
// The visible users bearing these names, in the order of the names.
QList<int> usersByNames(const QStringList &names);

// --- registrar (type 5)
// The stored registrar (post or user); id 0 when there is none.
Person loadRegistrar(Mode mode, int id);
void saveRegistrar(Mode mode, int id, int registrarId);

} // namespace TemplateData
