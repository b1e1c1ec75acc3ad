#pragma once
#include <QString>
#include <QStringList>

#include <functional>

// What a participant's stage button writes: the vote, the remark or
// resolution, the log entry, the closing of the cell, the step and element
// progression and, when the element is complete, the advancement of the
// process. Each action is one transaction, advancement included, so a vote
// never lands without what follows from it.
//
// Each action locks the running element of its stage first and re-reads it
// and the caller's own waiting row under that lock: of several clients acting
// at once, each sees the votes of those before it, the last one moves the
// route on, and whoever comes too late writes nothing and gets Handled.
namespace StageActions {

inline const QString kHandledMessage = QStringLiteral("Документ уже был обработан другим пользователем.");
inline const QString kRegisteredMessage =
    QStringLiteral("Документ уже был зарегистрирован другим пользователем.");

// Who acts on which document, and the stage the editor showed when the user
// acted: log and remark rows carry that stage.
struct Actor {
    int documentId = 0;
    int userId = 0;
    int stateStep = 0;
};

enum class Outcome {
    Done,       // written
    Handled,    // the element or the caller's waiting row is gone; nothing written
    Registered, // the document already has a number; nothing written
    NeedsNumber // the card does not issue numbers and none was given; nothing written
};

struct Result {
    Outcome outcome = Outcome::Handled;
    bool completed = false; // the element ended (and the process was moved on)
    QString number;         // registration: the number the document now has (or had)
};

// Why an agreement or signature is sent back.
enum class Objection {
    ToImprove, // "На доработку": the element freezes, the document goes back to its author
    Remarks    // "Замечания": counts as agreed or signed, the remark is kept
};

// Consideration: "В работу" with the resolution; "В архив" ends it and sends
// the document to the archive without moving the process on.
Result considerToWork(const Actor &a, const QString &resolution);
Result considerToArchive(const Actor &a);

// Agreement: "Согласовано", and "На доработку" / "Замечания" with their text.
Result agree(const Actor &a);
Result objectToAgreement(const Actor &a, Objection kind, const QString &text);

// Signing: "Подписано", and "На доработку" / "Замечания" with their text.
Result sign(const Actor &a);
Result objectToSigning(const Actor &a, Objection kind, const QString &text);

// Familiarisation: "Ознакомлен".
Result examine(const Actor &a);

// Registration. The document's card issues the number itself when it numbers
// documents and has a template; otherwise the registrar types it.
bool issuesNumber(int documentId);
// Gives the document its number (issued here, in the same request and
// transaction, when the card issues it; otherwise, or when the template
// comes out empty, typedNumber; NeedsNumber when that is empty too) and
// completes the registration element. A document that already has a number
// is refused with Registered and the number it has, so no two registrars
// both number it. Throws Numbering::NumberTooLong, having written nothing,
// when the issued number would not fit.
Result registerDocument(const Actor &a, const QString &typedNumber = QString());

// "Отменить": the document is cancelled and its process interrupted: every
// unfinished element is ended (missions cancelled) and the process finished.
// Handled when the document is already archived or cancelled.
Result shelve(const Actor &a);

// Interrupts a process inside the caller's transaction: open missions of its
// unfinished elements are archived, their running stage rows closed, and the
// process finished. The document is the caller's business.
void endProcess(int processId);

// A live edit of the members of a signing or familiarisation (type 4 or 6),
// inside the caller's transaction: locks the element as the votes do, runs
// the write, and when the element is running and nobody is left waiting,
// completes it and advances the process. True when it completed.
bool editRunningMembers(int type, int elementRow, const std::function<void()> &write);

// The visible values of the "Резолюции" reference list, offered with "В работу".
QStringList resolutionChoices();

// Remark text as stored and shown: plain text, escaped, lines kept.
QString remarkHtml(const QString &text);

} // namespace StageActions
