#pragma once
#include "ReportParamForm.h"

// Parameters of the element-type report: a scheme and whose running processes, as they stand now.
class TElementStatusReportForm : public ReportParamForm {
    Q_OBJECT
public:
    explicit TElementStatusReportForm(TGenMDIForm *main);
    // Opens another window of this kind under "ElementStatusReportForm<n>".
    static TElementStatusReportForm *open(TGenMDIForm *main);
};
