/*
 * Connects the documents subsystem to the main window. install() stores callbacks and button
 * actions on it, each capturing the main window. The new-elements callback builds its list from
 * the unread missions and documents of the session's user. Each element carries a key made of its
 * ID and state, a kind caption, a title and an action that opens it.
 */
#include "DocumentsModule.h"

#include "DocumentWindows.h"
#include "TDocumentEdit.h"
#include "TDocumentForm.h"
#include "TDocumentProjectManagerForm.h"
#include "TTotalTableForm.h"
#include "TotalTableData.h"
#include "core/LiveUpdates.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"

namespace Documents {
namespace {

QString documentKind(const TotalTable::Item &it) {
    // A returned document is announced as returned whatever its stage; statuses outside 1..6 fall
    // back to a plain caption.
    if (it.returned)
        return QStringLiteral("На доработку");
    switch (it.status) {
    case 1:
        return QStringLiteral("На рассмотрение");
    case 2:
        return QStringLiteral("На согласование");
    case 3:
        return QStringLiteral("На подпись");
    case 4:
        return QStringLiteral("На регистрацию");
    case 5:
        return QStringLiteral("На ознакомление");
    case 6:
        return QStringLiteral("На исполнение");
    }
    return QStringLiteral("Документ");
}

QString missionKind(const TotalTable::Item &it, int me) {
    // Checked in order: someone else's mission at status 0 or 1 is new, the user's own at status 3
    // is returned, anything else is a message.
    if (it.creatorId != me && it.status <= 1)
        return QStringLiteral("Новое поручение");
    if (it.creatorId == me && it.status == 3)
        return QStringLiteral("Поручение возвращено");
    return QStringLiteral("Сообщение по поручению");
}

// What the summary of new elements holds, as elements worth announcing: the
// user's own documents moving on are the user's own doing.
QList<NewElement> newElements(TGenMDIForm *main) {
    const int me = session().UserId;
    QList<NewElement> out;
    for (const TotalTable::Item &it : TotalTable::missions(me)) {
        if (!it.unread)
            continue;
        // The ID is copied out so the open action captures a plain value rather than a reference
        // into the temporary list.
        const int id = it.id;
        // The key changes with the status, so the same mission is keyed "M5:1" at one status and
        // "M5:2" at the next.
        out << NewElement{QStringLiteral("M%1:%2").arg(id).arg(it.status), missionKind(it, me), it.title,
                          [main, id] { main->OpenMission(id); }};
    }
    for (const TotalTable::Item &it : TotalTable::documents(me)) {
        if (!it.unread || it.creatorId == me)
            continue;
        const int id = it.id;
        // The returned flag is part of the key as 0 or 1, so a return at the same status gives a
        // new key.
        out << NewElement{QStringLiteral("D%1:%2:%3").arg(id).arg(it.status).arg(int(it.returned)),
                          documentKind(it), it.documentName, [main, id] { main->OpenDocument(id); }};
    }
    return out;
}

} // namespace

void install(TGenMDIForm *main) {
    main->onOpenNewDocument = [main](int cardId, bool fromProjectList) {
        TDocumentEdit::openNew(main, cardId, fromProjectList);
    };
    main->onOpenDocument = [main](int documentId, bool openMission) {
        TDocumentEdit::open(main, documentId, openMission);
    };
    main->setButtonAction(QStringLiteral("NewDocumentBtn"),
                          [main] { DocumentWindows::chooseCardForNewDocument(main, false); });
    main->setButtonAction(QStringLiteral("DocumentProjectManagerBtn"),
                          [main] { TDocumentProjectManagerForm::open(main); });
    main->onRefreshSummaries = [main] { TTotalTableForm::refreshSummaries(main); };
    main->onNewElements = [main] { return newElements(main); };
    main->onOpenNewElements = [main] { TTotalTableForm::open(main, true); };
    main->setButtonAction(QStringLiteral("AllNewElementsBtn"), [main] { TTotalTableForm::open(main, true); });
    main->setButtonAction(QStringLiteral("AllMyElementsBtn"), [main] { TTotalTableForm::open(main, false); });
    // Each list button gets its own copy of the entry kind.
    const auto lists = [main](QString button, TDocumentForm::Entry entry) {
        main->setButtonAction(button, [main, entry] { TDocumentForm::showFor(main, entry); });
    };
    lists(QStringLiteral("DocumentBtn"), TDocumentForm::Entry::ByDocuments);
    lists(QStringLiteral("DocumentsByTypeBtn"), TDocumentForm::Entry::ByType);
    lists(QStringLiteral("DocumentArchiveBtn"), TDocumentForm::Entry::Archive);
    lists(QStringLiteral("DocumentSearchBtn"), TDocumentForm::Entry::Search);
}
} // namespace Documents
