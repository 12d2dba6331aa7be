// Finding a program of the layer by a DOS-style name: case ignored, ".exe" optional on disk.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace session {

// Resolves a DOS-style path (either separator; relative to the current directory unless it
// starts with one): per component the exact name, else the one name that matches ignoring case.
std::optional<std::string> ResolveDosName(const std::string& name);

// Finds an executable program: a name with a directory part is resolved as a path; a bare name
// is looked for in each directory in turn. "X.EXE" also finds a file "x", and "x" a file "x.exe".
std::optional<std::string> FindProgram(const std::string& name, const std::vector<std::string>& dirs);

// The running executable's path ("" when unknown).
std::string ProgramFile();
// The directory of the running executable.
std::string ProgramDirectory();
// PATH split into directories.
std::vector<std::string> PathDirectories();

}  // namespace session
