// Inside the spooler: the spool folder as last checked, and the names of a job's files in it.
#pragma once

#include <string>

namespace print::spool {

// The spool folder, checked as SpoolDirectory() does when it was not checked before (or has
// gone since); empty, with the reason in *why, when it cannot be used.
std::string Folder(std::string* why = nullptr);
// DIR/ID.SUFFIX, e.g. the record DIR/12.job.
std::string JobFile(const std::string& dir, int id, const char* suffix);
// DIR/ID.spl for part 0, DIR/ID.spl.N for part N-1.
std::string DataFile(const std::string& dir, int id, int part);

}  // namespace print::spool
