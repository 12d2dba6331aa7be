// The setup dialogs the drivers show from their own resources, and the spooler's own dialogs.
#pragma once

#include "platform/print/driver/pagesetup.h"
#include "platform/print/driver/ttysettings.h"

namespace print {

// PAGESETUP from `module`: paper, orientation, resolution, copies, pages per sheet and, where
// `two_sided` offers it, two-sided printing. False when cancelled.
bool RunPageSetupDialog(HWND owner, HINSTANCE module, PageSettings& s, bool two_sided);
// TTYSETUP from `module`: paper length and characters per inch, kept in the profile for `device`.
bool RunTtySetupDialog(HWND owner, HINSTANCE module, const char* device);

}  // namespace print
