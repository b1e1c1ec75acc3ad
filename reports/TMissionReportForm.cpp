/*
 * Mission report parameter window: the Missions family with no filter, under the "MissionReport"
 * prefix. The load passed to open finds no combo and does nothing.
 */
#include "TMissionReportForm.h"

#include "core/TGenMDIForm.h"

TMissionReportForm::TMissionReportForm(TGenMDIForm *main)
    : ReportParamForm(main, {ReportData::Family::Missions, QStringLiteral("MissionReport"),
                             QStringLiteral("Отчет по поручениям: "), Filter::None}) {
    resize(560, 520);
}

TMissionReportForm *TMissionReportForm::open(TGenMDIForm *main) {
    return main->openChild<TMissionReportForm>(main->MakeWindowName(QStringLiteral("MissionReportForm")), 30,
                                               [](ReportParamForm *f) { f->load(); });
}
