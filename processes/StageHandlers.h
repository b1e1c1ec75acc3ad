#pragma once
#include <QString>

class TGenMDIForm;
class TDocumentEdit;

namespace Processes {

// A stage button of the document editor: asks what the action needs (the
// remark, the resolution, the confirmation), carries it out and answers the
// user: the editor closes after an action that was done; a late one is
// reported and the stage's buttons disappear.
void stageButtonClick(TGenMDIForm *main, TDocumentEdit *editor, const QString &button);

} // namespace Processes
