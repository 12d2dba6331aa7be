// The Print Manager's command line: list the jobs of the spool directory, delete one.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace printman {

// Runs `--list`, `--delete ID` or `--help`; returns the exit status (2 for a usage error). `out`
// and `err` receive the listing and the complaints.
int RunCommandLine(const std::vector<std::string>& args, FILE* out, FILE* err);

}  // namespace printman
