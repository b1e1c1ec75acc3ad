#pragma once
class TGenMDIForm;

namespace Org {
// Wires the organisation windows to their side-menu buttons and registers
// the user information operation with the main window.
void install(TGenMDIForm *main);
} // namespace Org
