// A printer driver's own setup dialog, whose confirmed settings become the system's for the printer.
#pragma once

#include <windows.h>

#include "platform/programs/control/printers.h"

namespace control {

// Runs the driver's ExtDeviceMode with DM_UPDATE (the driver stores the settings), or for an
// older driver its DEVICEMODE. Cancelling is fine and changes nothing.
Outcome RunDriverSetup(HWND owner, const Printer& printer);

}  // namespace control
