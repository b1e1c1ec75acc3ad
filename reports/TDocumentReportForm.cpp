/*
 * Document report parameter window: the Documents family with a card filter, and its picker and
 * table windows named under the "DocumentReport" prefix. open creates each window and fills its
 * card list through load.
 */
#include "TDocumentReportForm.h"

#include "core/TGenMDIForm.h"

TDocumentReportForm::TDocumentReportForm(TGenMDIForm *main)
    : ReportParamForm(main, {ReportData::Family::Documents, QStringLiteral("DocumentReport"),
                             QStringLiteral("Отчет по документам: "), Filter::Card}) {
    resize(560, 520);
}

TDocumentReportForm *TDocumentReportForm::open(TGenMDIForm *main) {
    return main->openChild<TDocumentReportForm>(main->MakeWindowName(QStringLiteral("DocumentReportForm")),
                                                30, [](ReportParamForm *f) { f->load(); });
}
