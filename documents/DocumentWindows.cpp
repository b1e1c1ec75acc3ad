/*
 * Thin entry points that open the card chooser or the properties form, or ask another open window
 * to reload.
 */
#include "DocumentWindows.h"

#include "TDocumentPropertiesForm.h"
#include "TSelectDocumentCardForm.h"
#include "core/TGenMDIForm.h"

#include <QMetaObject>

namespace DocumentWindows {

void chooseCardForNewDocument(TGenMDIForm *main, bool fromProjectList) {
    TSelectDocumentCardForm::open(main, fromProjectList);
}

void showProperties(TGenMDIForm *main, int documentId) {
    TDocumentPropertiesForm::open(main, documentId);
}

void reloadList(TGenMDIForm *main, const QString &windowName) {
    TChildForm *w = main->findChildWindow(windowName);
    // Checked first so a window without reloadList() is left alone; any exception from the call is
    // swallowed.
    if (!w || w->metaObject()->indexOfMethod("reloadList()") < 0)
        return;
    try {
        QMetaObject::invokeMethod(w, "reloadList");
    } catch (...) {
    }
}

} // namespace DocumentWindows
