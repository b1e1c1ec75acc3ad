#pragma once
#include "ReportParamForm.h"

// Parameters of the mission report: a period and whose missions.
class TMissionReportForm : public ReportParamForm {
    Q_OBJECT
public:
    explicit TMissionReportForm(TGenMDIForm *main);
    // Opens another window of this kind under "MissionReportForm<n>".
    static TMissionReportForm *open(TGenMDIForm *main);
};
