#pragma once

class TGenMDIForm;

// Entry points of the small document windows that the lists, the project list
// and the process wizard open; each returns without effect when its window
// cannot be opened.
namespace DocumentWindows {
// The card chooser that starts a new document.
void chooseCardForNewDocument(TGenMDIForm *main, bool fromProjectList);
// The properties of one document.
void showProperties(TGenMDIForm *main, int documentId);
} // namespace DocumentWindows
