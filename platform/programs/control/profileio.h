// Reading and writing WIN.INI through the profile API, and the checks every name written there passes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace control {

// What an edit did: ok, or the message the user is shown (nothing was changed then).
struct Outcome {
    bool ok = true;
    std::string message;
    static Outcome Fine() { return {}; }
    static Outcome Refused(std::string why) { return {false, std::move(why)}; }
};

// The key names of a section in file order.
std::vector<std::string> ProfileKeys(const char* section);
// A key's value; nullopt when the key is absent (an empty value is "").
std::optional<std::string> ProfileValue(const char* section, const std::string& key);
// WriteProfileString; a null value deletes the key.
bool ProfileWrite(const char* section, const std::string& key, const char* value);

// The value split at commas, blanks after each comma dropped (as readers of device strings do).
std::vector<std::string> SplitFields(std::string_view value);
std::string JoinFields(const std::vector<std::string>& fields);

bool SameName(std::string_view a, std::string_view b);

// Why `name` cannot be a key of the profile in the role `what` ("printer name", "port name"), or
// nullopt when it can. A key may not hold '=' or a line break, may not start with ';' or '[',
// and keeps no blanks at its ends (the profile would drop them). Commas are refused too: readers
// of device strings split at them. At most max_bytes bytes.
std::optional<std::string> BadKeyName(std::string_view name, const char* what, size_t max_bytes);

extern const char kWriteFailed[];

}  // namespace control
