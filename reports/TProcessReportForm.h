#pragma once
#include "ReportParamForm.h"

// Parameters of the process report: a period, a scheme and whose processes.
class TProcessReportForm : public ReportParamForm {
    Q_OBJECT
public:
    explicit TProcessReportForm(TGenMDIForm *main);
    // Opens another window of this kind under "ProcessReportForm<n>".
    static TProcessReportForm *open(TGenMDIForm *main);
};
