#include "StageHandlers.h"

#include "StageActions.h"
#include "StageDialogs.h"
#include "core/Msg.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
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
    TRemarkForm d(editor);
    d.setCaption(toImprove ? QStringLiteral("Отправка на доработку") : QStringLiteral("Отправка замечаний"));
    d.RemarkLabel->setText(editor->header().remarkType == 2 ? QStringLiteral("Резолюция:")
                                                            : QStringLiteral("Замечания:"));
    d.Remark->clear();
    if (d.exec() != QDialog::Accepted)
        return false;
    text = d.text();
    return true;
}

void hideStageButtons(TDocumentEdit *e) {
    for (QPushButton *b :
         {e->ConsiderToWorkBtn, e->ConsiderToArchiveBtn, e->AgreeBtn, e->NoAgreeBtn, e->RemarkAgreeBtn,
          e->SignatureBtn, e->NoSignatureBtn, e->RemarkSignatureBtn, e->ExaminationBtn})
        b->hide();
}

} // namespace

void stageButtonClick(TGenMDIForm *main, TDocumentEdit *editor, const QString &button) {
    const StageActions::Actor a{editor->documentId(), session().UserId, editor->stageNumber()};
    StageActions::Result r;
    if (button == QLatin1String("ConsiderToWorkBtn")) {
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
        return;
    }

    if (r.outcome == Outcome::Handled) {
        Msg::warning(StageActions::kHandledMessage, QStringLiteral("Сообщение"));
        hideStageButtons(editor);
        if (button == QLatin1String("ShelveBtn"))
            editor->ShelveBtn->hide();
        return;
    }
    main->RefreshSummaries();
    editor->closeWindow();
}

} // namespace Processes
