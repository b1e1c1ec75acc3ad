#pragma once
#include "ReportParamForm.h"

// Parameters of the document status report: a card and whose documents, as they stand now.
class TDocumentStatusReportForm : public ReportParamForm {
    Q_OBJECT
public:
    explicit TDocumentStatusReportForm(TGenMDIForm *main);
    // Opens another window of this kind under "DocumentStatusReportForm<n>".
    static TDocumentStatusReportForm *open(TGenMDIForm *main);
};
