/*
 * Element-type parameter window: the ElementTypes family with a scheme filter, and its picker and
 * table windows under the "ElemStatusReport" prefix. open creates each window and fills its scheme
 * list through load.
 */
#include "TElementStatusReportForm.h"

#include "core/TGenMDIForm.h"

TElementStatusReportForm::TElementStatusReportForm(TGenMDIForm *main)
    : ReportParamForm(main, {ReportData::Family::ElementTypes, QStringLiteral("ElemStatusReport"),
                             QStringLiteral("Отчет по элементам: "), Filter::Plan}) {
    resize(520, 300);
}

TElementStatusReportForm *TElementStatusReportForm::open(TGenMDIForm *main) {
    return main->openChild<TElementStatusReportForm>(
        main->MakeWindowName(QStringLiteral("ElementStatusReportForm")), 30,
        [](ReportParamForm *f) { f->load(); });
}
