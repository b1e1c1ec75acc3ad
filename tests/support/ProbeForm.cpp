/*
 * Implements the test probe window: it opens as a named child of the main window and, whenever
 * replies are read, copies every non-empty reply slot into received, keyed by slot number.
 */
#include "ProbeForm.h"

#include "core/TGenMDIForm.h"

namespace TestSupport {

ProbeForm::ProbeForm(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(QStringLiteral("Проба"));
    resize(300, 200);
}

ProbeForm *ProbeForm::open(TGenMDIForm *main, const QString &name) {
    auto *f = main->createChild<ProbeForm>(name, 5);
    if (f)
        main->showChild(f);
    return f;
}

void ProbeForm::ReadReplies() {
    for (int slot = 1; slot <= TGenMDIForm::kReplySlots; ++slot) {
        const QString v = takeReply(slot);
        if (!v.isEmpty())
            received.insert(slot, v);
    }
}

} // namespace TestSupport
