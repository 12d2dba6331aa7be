// The queues the CUPS server reports.
#pragma once

#include <string>
#include <vector>

namespace print {

// The names of the server's destinations (instances left out); when the server cannot be asked,
// an empty list and the reason in *error (also when CUPS's client cannot be loaded).
std::vector<std::string> CupsQueues(std::string* error);

}  // namespace print
