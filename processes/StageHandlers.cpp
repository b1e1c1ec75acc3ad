/*
 * Dispatches the document editor's stage buttons, by object name, to StageActions and
 * VersionActions. Each branch first gathers what its action needs: a remark through TRemarkForm, a
 * resolution through TConsiderRemarkForm, or a yes/no confirmation, and it returns without acting
 * on cancel. The branches that share a tail close the editor and refresh other windows when the
 * action goes through. When the result is Handled, they show kHandledMessage and hide the stage
 * buttons. Registration and restarts take their own paths, because the editor stays open after
 * registering and a restart stores the field values along with the new version.
 */
#include "StageHandlers.h"

#include "ProcessTab.h"
#include "StageActions.h"
#include "StageDialogs.h"
#include "VersionActions.h"
#include "cards/TDocNumberForm.h"
#include "core/Msg.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "documents/DocumentData.h"
#include "documents/TDocumentEdit.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace Processes {
namespace {

using StageActions::Objection;
using StageActions::Outcome;

// Shown afresh for each use; empty and with the caller's caption.
bool askRemark(TDocumentEdit *editor, bool toImprove, QString &text) {
    // The dialog lives on the stack, parented to the editor, so each call gets a fresh one.
    TRemarkForm d(editor);
    d.setCaption(toImprove ? QStringLiteral("Отправка на доработку") : QStringLiteral("Отправка замечаний"));
    // Only remarkType 2 relabels the memo as a resolution; any other value keeps "Замечания:".
    d.RemarkLabel->setText(editor->header().remarkType == 2 ? QStringLiteral("Резолюция:")
                                                            : QStringLiteral("Замечания:"));
    d.Remark->clear();
    // On cancel, text is left untouched and false tells the caller to do nothing.
    if (d.exec() != QDialog::Accepted)
        return false;
    text = d.text();
    return true;
}

// All nine pointers must be set. ShelveBtn is not in this list; the caller hides it on its own.
void hideStageButtons(TDocumentEdit *e) {
    for (QPushButton *b :
         {e->ConsiderToWorkBtn, e->ConsiderToArchiveBtn, e->AgreeBtn, e->NoAgreeBtn, e->RemarkAgreeBtn,
          e->SignatureBtn, e->NoSignatureBtn, e->RemarkSignatureBtn, e->ExaminationBtn})
        b->hide();
}

// "Вернуть в работу" and "Запустить": the new version with its files and the
// process started again from its first element.
void restartClick(TDocumentEdit *editor, bool returnToWork) {
    const QString confirm = QStringLiteral("Подтверждение");
    // Returning to work asks twice, first this general question and then possibly the file
    // warning; a new version skips this first question.
    if (returnToWork &&
        Msg::show(QMessageBox::Question, confirm,
                  QStringLiteral("Внимание! Вы действительно хотите вернуть документ в работу?"),
                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const QString question =
        returnToWork ? QStringLiteral("Вы действительно намерены вернуть документ в работу?")
                     : QStringLiteral("Вы действительно намерены запустить новую версию документа?");
    // Runs before firstFieldWithoutFiles, shownVersion and collectFields, which all read the
    // editor after this call.
    editor->ShowNewestVersion();
    // An empty name means no field lacks new files. Otherwise that field's name is quoted in the
    // question, and the user may still go on.
    const QString empty = editor->firstFieldWithoutFiles();
    if (!empty.isEmpty() && Msg::show(QMessageBox::Question, confirm,
                                      QStringLiteral("Внимание! В поле «") + empty +
                                          QStringLiteral("» не обнаружены новые версии файлов.\n") + question,
                                      QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;

    VersionActions::Request req;
    req.documentId = editor->documentId();
    req.userId = session().UserId;
    req.stateStep = editor->stageNumber();
    req.kind = returnToWork ? VersionActions::Kind::ReturnToWork : VersionActions::Kind::NewVersion;
    req.version = editor->newestVersion();
    // Taken once from the widgets; every attempt stores the same values.
    req.saveFields = [doc = req.documentId, version = editor->shownVersion(),
                      fields = editor->collectFields()] {
        // Inside the non-mutable lambda the captured list is const, so a copy is handed to
        // saveFieldValues.
        QList<DocumentData::Field> copy = fields;
        DocumentData::saveFieldValues(doc, copy, version);
    };
    const VersionActions::Result r = VersionActions::restart(req);
    // Any outcome but Done is reported as already handled; both restart buttons are hidden and the
    // editor stays open.
    if (r.outcome != VersionActions::Outcome::Done) {
        Msg::warning(StageActions::kHandledMessage, QStringLiteral("Сообщение"));
        editor->ReturnToWorkBtn->hide();
        editor->RunNewVersionBtn->hide();
        return;
    }
    editor->RefreshOtherWindows();
    editor->closeWindow();
}

// What a registration came to, told in the editor, which stays open.
void answerRegistration(TDocumentEdit *editor, const StageActions::Result &r) {
    // Done and Registered both apply r.number and refresh other windows, and Registered warns
    // first. Handled hides only RegisterBtn. NeedsNumber shows nothing here.
    switch (r.outcome) {
    case Outcome::Done:
        editor->RegistrationDone(r.number);
        editor->RefreshOtherWindows();
        break;
    case Outcome::Registered:
        Msg::warning(StageActions::kRegisteredMessage, QStringLiteral("Сообщение"));
        editor->RegistrationDone(r.number);
        editor->RefreshOtherWindows();
        break;
    case Outcome::Handled:
        Msg::warning(StageActions::kHandledMessage, QStringLiteral("Сообщение"));
        editor->RegisterBtn->hide();
        break;
    case Outcome::NeedsNumber:
        break;
    }
}

void registerClick(TGenMDIForm *main, TDocumentEdit *editor, const StageActions::Actor &a) {
    // The card's template numbers the document here; without a template, or
    // when it comes out empty, this only tells whether someone numbered the
    // document meanwhile, writes nothing, and the registrar types the number.
    const StageActions::Result r = StageActions::registerDocument(a);
    // Every outcome except NeedsNumber is finished by answerRegistration.
    if (r.outcome != Outcome::NeedsNumber) {
        answerRegistration(editor, r);
        return;
    }
    // Only when a number must be typed: the number form gets the document id, the editor's current
    // number, its window number and the status text.
    TDocNumberForm::open(main, a.documentId, editor->currentNumber(), editor->windowNumber(),
                         TDocNumberForm::Reply::Registration, editor->StatusPanel0->text());
}

} // namespace

void stageButtonClick(TGenMDIForm *main, TDocumentEdit *editor, const QString &button) {
    // Built once for all branches, including those that never use it.
    const StageActions::Actor a{editor->documentId(), session().UserId, editor->stageNumber()};
    if (button == QLatin1String("ProcessTab")) {
        ProcessTab::reload(editor);
        return;
    }
    if (button == QLatin1String("EditProcessLink")) {
        ProcessTab::editRunningElement(main, editor);
        return;
    }
    if (button == QLatin1String("OpenProcessLink")) {
        ProcessTab::openProcess(main, editor);
        return;
    }
    if (button == QLatin1String("ReturnToWorkBtn") || button == QLatin1String("RunNewVersionBtn")) {
        restartClick(editor, button == QLatin1String("ReturnToWorkBtn"));
        return;
    }
    if (button == QLatin1String("RegisterBtn")) {
        registerClick(main, editor, a);
        return;
    }
    if (button == QLatin1String("RegisterNumber")) {
        // Registers with the number now held by the editor, and reports the result like an
        // automatic registration.
        answerRegistration(editor, StageActions::registerDocument(a, editor->currentNumber()));
        return;
    }

    // Every branch below either sets r or returns before r is read.
    StageActions::Result r;
    if (button == QLatin1String("ConsiderToWorkBtn")) {
        // prepare empties the memo and reloads the choices; text is read only after acceptance.
        TConsiderRemarkForm d(editor);
        d.prepare();
        if (d.exec() != QDialog::Accepted)
            return;
        r = StageActions::considerToWork(a, d.text());
    } else if (button == QLatin1String("ConsiderToArchiveBtn")) {
        r = StageActions::considerToArchive(a);
    } else if (button == QLatin1String("AgreeBtn")) {
        r = StageActions::agree(a);
    } else if (button == QLatin1String("NoAgreeBtn") || button == QLatin1String("RemarkAgreeBtn")) {
        // NoAgreeBtn sends the document back for improvement; RemarkAgreeBtn only sends remarks.
        // Both use the same dialog.
        const bool toImprove = button == QLatin1String("NoAgreeBtn");
        QString text;
        if (!askRemark(editor, toImprove, text))
            return;
        r = StageActions::objectToAgreement(a, toImprove ? Objection::ToImprove : Objection::Remarks, text);
    } else if (button == QLatin1String("SignatureBtn")) {
        r = StageActions::sign(a);
    } else if (button == QLatin1String("NoSignatureBtn") || button == QLatin1String("RemarkSignatureBtn")) {
        const bool toImprove = button == QLatin1String("NoSignatureBtn");
        QString text;
        if (!askRemark(editor, toImprove, text))
            return;
        r = StageActions::objectToSigning(a, toImprove ? Objection::ToImprove : Objection::Remarks, text);
    } else if (button == QLatin1String("ExaminationBtn")) {
        r = StageActions::examine(a);
    } else if (button == QLatin1String("ShelveBtn")) {
        if (Msg::show(QMessageBox::Question, QStringLiteral("Отправка в архив"),
                      QStringLiteral("Вы действительно хотите отправить документ в архив?"),
                      QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        r = StageActions::shelve(a);
    } else {
        // An unknown button name does nothing.
        return;
    }

    // Only ShelveBtn is hidden by name, since hideStageButtons leaves it alone.
    if (r.outcome == Outcome::Handled) {
        Msg::warning(StageActions::kHandledMessage, QStringLiteral("Сообщение"));
        hideStageButtons(editor);
        if (button == QLatin1String("ShelveBtn"))
            editor->ShelveBtn->hide();
        return;
    }
    // Any outcome but Handled counts as done: other windows are refreshed and the editor closes.
    editor->RefreshOtherWindows();
    editor->closeWindow();
}

} // namespace Processes
