/*
 * Process report parameter window: the Processes family with a scheme filter, and its picker and
 * table windows under the "ProcessReport" prefix. open creates each window and fills its scheme
 * list through load.
 */
#include "TProcessReportForm.h"

#include "core/TGenMDIForm.h"

TProcessReportForm::TProcessReportForm(TGenMDIForm *main)
    : ReportParamForm(main, {ReportData::Family::Processes, QStringLiteral("ProcessReport"),
                             QStringLiteral("Отчет по процессам: "), Filter::Plan}) {
    resize(560, 520);
}

TProcessReportForm *TProcessReportForm::open(TGenMDIForm *main) {
    return main->openChild<TProcessReportForm>(main->MakeWindowName(QStringLiteral("ProcessReportForm")), 30,
                                               [](ReportParamForm *f) { f->load(); });
}
