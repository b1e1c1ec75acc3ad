/*
 * Registers one action for each of the five report buttons on the main window, each opening a new
 * parameter window of its family. The lambdas capture the main window's pointer, so the actions
 * rely on it as long as the buttons can be pressed.
 */
#include "ReportsModule.h"

#include "TDocumentReportForm.h"
#include "TDocumentStatusReportForm.h"
#include "TElementStatusReportForm.h"
#include "TMissionReportForm.h"
#include "TProcessReportForm.h"
#include "core/TGenMDIForm.h"

namespace Reports {

void install(TGenMDIForm *main) {
    main->setButtonAction(QStringLiteral("MissionReportBtn"), [main] { TMissionReportForm::open(main); });
    main->setButtonAction(QStringLiteral("DocumentReportBtn"), [main] { TDocumentReportForm::open(main); });
    main->setButtonAction(QStringLiteral("StatusReportBtn"),
                          [main] { TDocumentStatusReportForm::open(main); });
    main->setButtonAction(QStringLiteral("ProcessReportBtn"), [main] { TProcessReportForm::open(main); });
    main->setButtonAction(QStringLiteral("ElementReportBtn"),
                          [main] { TElementStatusReportForm::open(main); });
}

} // namespace Reports
