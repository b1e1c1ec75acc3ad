#pragma once
class TGenMDIForm;

namespace Processes {
// Wires this subsystem's windows to the main window's buttons and registers
// the operations other subsystems call through it.
void install(TGenMDIForm *main);
} // namespace Processes
