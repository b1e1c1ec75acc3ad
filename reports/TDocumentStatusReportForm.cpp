/*
 * Document status parameter window: the DocumentStatuses family with a card filter, and its picker
 * and table windows under the "DocStatusReport" prefix. It is a smaller window, and open fills its
 * card list through load.
 */
#include "TDocumentStatusReportForm.h"

#include "core/TGenMDIForm.h"

TDocumentStatusReportForm::TDocumentStatusReportForm(TGenMDIForm *main)
    : ReportParamForm(main, {ReportData::Family::DocumentStatuses, QStringLiteral("DocStatusReport"),
                             QStringLiteral("Отчет по документам: "), Filter::Card}) {
    resize(520, 300);
}

TDocumentStatusReportForm *TDocumentStatusReportForm::open(TGenMDIForm *main) {
    return main->openChild<TDocumentStatusReportForm>(
        main->MakeWindowName(QStringLiteral("DocumentStatusReportForm")), 30,
        [](ReportParamForm *f) { f->load(); });
}
