// The installed printer drivers: the NAME.DRV modules of the layer's program directory.
#pragma once

#include <string>
#include <vector>

namespace control {

// Driver names (file names without ".DRV", as spelled on disk), sorted, each once with case
// ignored. Names a device string could not carry are left out.
std::vector<std::string> InstalledDrivers(const std::string& dir);

// The directory this program runs from.
std::string ProgramDir();

}  // namespace control
