// DOS-style file names for every file the layer opens, and small path helpers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kernel {

// The real path of an existing file or directory named DOS-style: a name that exists as given is
// taken as it is (a Linux name may hold a `\`); otherwise `\` and `/` both separate, the exact
// name is taken when it exists, and else each component must match exactly one entry of its
// directory with case ignored. nullopt when nothing (or more than one thing) matches.
std::optional<std::string> ResolveDosName(std::string_view name);

// For a file about to be created: the directories are resolved as above, the last component is
// the unique existing entry matching it with case ignored, else kept as written.
std::optional<std::string> ResolveDosNameForCreate(std::string_view name);

// "~" or "~/..." at the start becomes $HOME; anything else is returned unchanged.
std::string ExpandUserPath(std::string_view path);

// The directory part of a path ("." when it has none) and the last component.
std::string DirName(std::string_view path);
std::string BaseName(std::string_view path);

// Equal with case ignored in the ANSI code page.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace kernel
