// WIN.INI as text: pure functions that read and edit profile text (no files involved), and the
// built-in default profile served when there is no WIN.INI.
//
// Format: "[section]" lines open a section; "key=value" lines inside one are entries; lines that
// start with ';' are comments; anything else is ignored. Section and key names compare with case
// ignored; blanks around names and values are dropped, and so are quotes around a whole value.
// The first section of a name is the one used, and within it the first entry of a key.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kernel::profile {

std::optional<std::string> FindValue(std::string_view text, std::string_view section, std::string_view key);
// Key names of the section in file order, each once (case ignored); empty when there is none.
std::vector<std::string> KeyNames(std::string_view text, std::string_view section);
std::vector<std::string> SectionNames(std::string_view text);

// Returns text with the entry set: an existing entry is rewritten in place, a new one goes after
// the section's last entry, a new section at the end. A null value deletes the entry, a null key
// the whole section. Comments, blank lines and order stay as they were.
std::string SetValue(std::string_view text, std::string_view section, const char* key, const char* value);

// The profile a fresh machine starts with. Port values keep "~" for the home directory; the
// print layer expands it (see kernel::ExpandUserPath).
std::string_view DefaultProfile();

// WIN.INI's directory: $WINDIR, else ${XDG_CONFIG_HOME:-$HOME/.config}/ostrel.
std::string ProfileDirectory();
// The profile's current text: the file when it exists (resolved DOS-style), else the default.
// A WIN.INI that is not a plain file (a FIFO, a device, also behind a link), is too large or
// cannot be read is not used: the text is empty, and the reason is told once (see below).
// A leading UTF-8 byte order mark is not part of the text.
std::string CurrentText();

// Who else tells the user why WIN.INI is not used (USER shows a message box). The reason also
// goes to stderr and into the event log as {"type":"profile","text":...}.
void SetProblemHandler(std::function<void(const std::string& why)> handler);

}  // namespace kernel::profile
