#pragma once
#include "ReportParamForm.h"

// Parameters of the document report: a period, a card and whose documents.
class TDocumentReportForm : public ReportParamForm {
    Q_OBJECT
public:
    explicit TDocumentReportForm(TGenMDIForm *main);
    // Opens another window of this kind under "DocumentReportForm<n>".
    static TDocumentReportForm *open(TGenMDIForm *main);
};
