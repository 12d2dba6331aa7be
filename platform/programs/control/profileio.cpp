// WIN.INI access for the Control Panel over GetProfileString/WriteProfileString.
#include "platform/programs/control/profileio.h"

#include <windows.h>

#include "platform/kernel/files.h"

namespace control {

// Turns the profile API into calls on strings, optionals and lists of keys. Both readers go
// through ReadRaw, which enlarges its buffer until the answer fits: ProfileValue for one key,
// ProfileKeys for the names in a section. SplitFields and JoinFields take comma-separated values
// apart and build them, and BadKeyName is the check for a name before it becomes a key. Nothing is
// cached, so each read asks the API again.
const char kWriteFailed[] = "WIN.INI could not be written; nothing was changed.";

namespace {

// GetProfileString cuts at the buffer: read again with a larger one until the answer fits.
std::string ReadRaw(const char* section, const char* key, const char* def, bool list) {
    // Sizes run 1024, 4096, 16384 and so on; at 64 MiB the answer is taken as it is, which ends
    // the loop.
    for (size_t size = 1024;; size *= 4) {
        std::string buf(size, '\0');
        int n = GetProfileString(section, key, def, buf.data(), static_cast<int>(size));
        // A cut value returns size - 1 and a cut key list size - 2, because the list ends in two
        // null characters: 1023 and 1022 for the first buffer. An answer of just that length looks
        // the same and is read again.
        size_t cut = list ? size - 2 : size - 1;
        if (static_cast<size_t>(n) < cut || size >= (64u << 20)) {
            buf.resize(static_cast<size_t>(n > 0 ? n : 0));
            return buf;
        }
    }
}

}  // namespace

std::vector<std::string> ProfileKeys(const char* section) {
    // A null key asks for all key names of the section, separated by null characters.
    std::string raw = ReadRaw(section, nullptr, "", true);
    std::vector<std::string> keys;
    size_t at = 0;
    while (at < raw.size()) {
        size_t end = raw.find('\0', at);
        // The last name may have no null behind it, as ReadRaw trims the buffer to the returned
        // length.
        if (end == std::string::npos) end = raw.size();
        if (end > at) keys.emplace_back(raw, at, end - at);
        at = end + 1;
    }
    return keys;
}

std::optional<std::string> ProfileValue(const char* section, const std::string& key) {
    // A default no value can have tells a missing key from an empty one.
    static const char kMissing[] = "\x01\x02";
    std::string v = ReadRaw(section, key.c_str(), kMissing, false);
    if (v == kMissing) return std::nullopt;
    return v;
}

bool ProfileWrite(const char* section, const std::string& key, const char* value) {
    return WriteProfileString(section, key.c_str(), value) != FALSE;
}

std::vector<std::string> SplitFields(std::string_view value) {
    std::vector<std::string> out;
    size_t at = 0;
    // "PSCRIPT, LPT1:" gives "PSCRIPT" and "LPT1:", "A," gives "A" and "", and an empty value
    // gives one empty field. Callers rely on there being a first field. Blanks before a comma are
    // kept.
    for (;;) {
        size_t comma = value.find(',', at);
        out.emplace_back(value.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        if (comma == std::string_view::npos) break;
        at = comma + 1;
        while (at < value.size() && value[at] == ' ') ++at;
    }
    return out;
}

std::string JoinFields(const std::vector<std::string>& fields) {
    std::string s;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) s += ',';
        s += fields[i];
    }
    return s;
}

bool SameName(std::string_view a, std::string_view b) { return kernel::SameNameIgnoringCase(a, b); }

std::optional<std::string> BadKeyName(std::string_view name, const char* what, size_t max_bytes) {
    std::string w = what;
    if (name.empty()) return "The " + w + " is empty.";
    if (name.size() > max_bytes)
        return "The " + w + " \"" + std::string(name) + "\" is too long (at most " + std::to_string(max_bytes) +
               " characters).";
    if (name.front() == ' ' || name.back() == ' ' || name.front() == '\t' || name.back() == '\t')
        return "The " + w + " \"" + std::string(name) + "\" may not begin or end with a blank.";
    for (char c : name) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters without this conversion.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return "The " + w + " may not contain control characters.";
        if (c == ',' || c == '=')
            return "The " + w + " \"" + std::string(name) + "\" may not contain \"" + std::string(1, c) + "\".";
    }
    // front() needs a name that is not empty, which the first check ensures.
    if (name.front() == ';' || name.front() == '[')
        return "The " + w + " \"" + std::string(name) + "\" may not begin with \"" + std::string(1, name.front()) +
               "\".";
    return std::nullopt;
}

}  // namespace control
