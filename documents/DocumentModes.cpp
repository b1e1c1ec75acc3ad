/*
 * Maps a document's status number, the return-to-improve flag and the user's part into editor text
 * and a button layout. buttons() first fills the stage buttons for statuses 1 to 5 and counts the
 * slots they take. It then places the creator's shelve and new-version buttons in the kSlots
 * positions after them. isClosed feeds both that step and isEditable.
 */
#include "DocumentModes.h"

namespace DocumentModes {

QString stageCaption(int status, bool returnToImprove) {
    const QString back = returnToImprove ? QStringLiteral("На доработке — ") : QString();
    switch (status) {
    case 1:
        return QStringLiteral("Рассмотрение документа");
    case 2:
        return back + QStringLiteral("Согласование документа");
    case 3:
        return back + QStringLiteral("Подписание документа");
    case 4:
        return QStringLiteral("Регистрация документа");
    case 5:
        // The "c" is a Latin letter in this caption.
        return QStringLiteral("Ознакомление c документом");
    case 6:
        return QStringLiteral("Исполнение документа");
    case 7:
        return QStringLiteral("Архив документа");
    case -1:
        return QStringLiteral("Отмененный документ");
    }
    // Status 0, a project, and any number outside -1..7 get an empty caption.
    return {};
}

int stageNumber(int status) {
    // Out-of-range statuses are written as 0, the same as a project.
    return status >= -1 && status <= 7 ? status : 0;
}

bool isClosed(int status) {
    return status == 7 || status == -1;
}

bool isEditable(int status, bool creator) {
    return creator && status != 4 && !isClosed(status);
}

Buttons buttons(int status, bool returnToImprove, bool creator, bool pending) {
    Buttons b;
    switch (status) {
    case 1:
        if (!creator || pending) {
            b.stage = {QStringLiteral("ConsiderToWorkBtn"), QStringLiteral("ConsiderToArchiveBtn")};
            b.taken = 2;
        }
        break;
    case 2:
        if (creator && returnToImprove) {
            b.stage = {QStringLiteral("ReturnToWorkBtn")};
            b.taken = 1;
        } else if (!returnToImprove && (!creator || pending)) {
            b.stage = {QStringLiteral("AgreeBtn"), QStringLiteral("NoAgreeBtn"),
                       QStringLiteral("RemarkAgreeBtn")};
            b.taken = 3;
        }
        break;
    case 3:
        if (creator && returnToImprove) {
            b.stage = {QStringLiteral("ReturnToWorkBtn")};
            b.taken = 1;
        } else if (!returnToImprove && (!creator || pending)) {
            b.stage = {QStringLiteral("SignatureBtn"), QStringLiteral("NoSignatureBtn")};
            b.taken = 2;
        }
        break;
    case 4:
        if (!creator || pending)
            b.stage = {QStringLiteral("RegisterBtn")};
        // At registration a non-creator's stage button takes no slot, since no creator buttons
        // follow it; only a pending creator's button counts.
        b.taken = creator && pending ? 1 : 0;
        break;
    case 5:
        if (!creator || pending)
            b.stage = {QStringLiteral("ExaminationBtn")};
        b.taken = creator && pending ? 1 : 0;
        break;
    default:
        break;
    }
    if (creator && !isClosed(status)) {
        b.ok = status != 4;
        b.shelve = true;
        // taken is at most 3, so kSlots[taken + 1] stays within its five entries; e.g. a pending
        // creator in agreement gets taken 3, shelve at 392 and new version at 520.
        b.shelveLeft = kSlots[b.taken];
        if (!returnToImprove) {
            b.newVersion = true;
            b.newVersionLeft = kSlots[b.taken + 1];
        }
    }
    return b;
}

} // namespace DocumentModes
