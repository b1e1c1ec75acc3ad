#pragma once
#include <QString>

class TGenMDIForm;

// Entry points of the small document windows that the lists, the project list
// and the process wizard open; each returns without effect when its window
// cannot be opened.
namespace DocumentWindows {
// The card chooser that starts a new document.
void chooseCardForNewDocument(TGenMDIForm *main, bool fromProjectList);
// The properties of one document.
void showProperties(TGenMDIForm *main, int documentId);
// Calls reloadList() of the open window with this fixed name, if there is one
// and it has that operation; its failure is the other window's own.
void reloadList(TGenMDIForm *main, const QString &windowName);
} // namespace DocumentWindows
