// Start-up of USER in a task: the system classes, the input sink, the present-before-wait hook and
// the automation server. Called by the program start-up code before WinMain.
#pragma once

namespace user {

// Registers the control classes, connects input of the display driver, installs the idle hook that
// presents dirty framebuffers and, when WIN_AUTOMATION names a socket path, starts the automation
// server. Safe to call more than once; every USER entry point that needs it calls it lazily.
void InitTask();

}  // namespace user
