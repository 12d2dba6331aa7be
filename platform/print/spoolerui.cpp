// The spooler's own messages to the user and its question for an output file name.
#include <cstdio>

#include "print/printerdevice.h"

namespace print {

void ReportSpoolerProblem(const std::string& text) { std::fprintf(stderr, "Print spooler: %s\n", text.c_str()); }

std::optional<std::string> AskOutputFileName(const std::string& driver, const std::string& document) { return std::nullopt; }

}  // namespace print
