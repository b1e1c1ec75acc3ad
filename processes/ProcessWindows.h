#pragma once

class TGenMDIForm;

// Entry points of the process windows that the document editor's links and
// the summary open; each returns without effect when its window cannot be opened.
namespace ProcessWindows {
// The card of one process.
void showProcess(TGenMDIForm *main, int processId);
} // namespace ProcessWindows
