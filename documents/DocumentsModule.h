#pragma once
class TGenMDIForm;

namespace Documents {
// Wires this subsystem's windows to the main window's buttons and registers
// the operations other subsystems call through it.
void install(TGenMDIForm *main);
} // namespace Documents
