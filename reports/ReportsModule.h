#pragma once
class TGenMDIForm;

namespace Reports {
// Wires the five report windows to the main window's report buttons.
void install(TGenMDIForm *main);
} // namespace Reports
