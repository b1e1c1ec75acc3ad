#pragma once
#include "TemplateData.h"

#include <QString>

class TGenMDIForm;

// Entry points of the process windows that the document editor's links and
// the summary open; each returns without effect when its window cannot be opened.
namespace ProcessWindows {
// The card of one process.
void showProcess(TGenMDIForm *main, int processId);

// The live editor of a process element's people (types 2 to 6), opened
// under the caller's family prefix: "Process" from the launch wizard,
// "ProcessState" from the document editor. The call's caption, status text,
// caller, reply kind and row come from the caller; the mode, the tool-bar
// caption of a registration and the route label are set here. False for
// the other types, which have no such editor.
bool openLiveEditor(TGenMDIForm *main, const QString &prefix, TemplateData::EditorCall call);
} // namespace ProcessWindows
