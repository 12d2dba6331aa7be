// Port values and delivered file names.
#include "platform/print/spool/ports.h"

#include <cstdlib>
#include <cstring>

#include "platform/kernel/files.h"
#include "win/kernel.h"

namespace print {
namespace {

// Only `s` is folded, and only its ASCII letters, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = s[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

// Only an empty or blank value means Ask; one that matches no form leaves `kind` at the default
// Destination gives it.
Destination ParsePortValue(std::string_view value) {
    Destination d;
    value = Trim(value);
    if (value.empty()) {
        d.kind = Destination::Kind::Ask;
    } else if (StartsWithNoCase(value, "dir:")) {
        d.path = kernel::ExpandUserPath(Trim(value.substr(4)));
        // A bare "dir:" has no path to use, so it keeps the default kind and does not turn into
        // Ask.
        if (!d.path.empty()) d.kind = Destination::Kind::Dir;
    } else if (StartsWithNoCase(value, "file:")) {
        d.path = kernel::ExpandUserPath(Trim(value.substr(5)));
        if (!d.path.empty()) d.kind = Destination::Kind::File;
    } else if (StartsWithNoCase(value, "cups")) {
        // "cups" alone gives a Cups destination with an empty queue, "cups: Office" gives queue
        // "Office", and "cupsfoo" is no CUPS port at all.
        std::string_view rest = value.substr(4);
        if (rest.empty()) {
            d.kind = Destination::Kind::Cups;
        } else if (rest[0] == ':') {
            d.queue = std::string(Trim(rest.substr(1)));
            d.kind = Destination::Kind::Cups;
        }
    }
    return d;
}

std::optional<std::string> PortValue(const std::string& port) {
    if (port.empty()) return std::nullopt;
    // A default that no value can have tells a missing key from an empty value.
    static const char kMissing[] = "\x01";
    char buf[1024];
    GetProfileString("ports", port.c_str(), kMissing, buf, sizeof buf);
    if (std::strcmp(buf, kMissing) == 0) return std::nullopt;
    return std::string(buf);
}

bool IsCupsPort(const std::string& port) {
    std::optional<std::string> value = PortValue(port);
    return value && ParsePortValue(*value).kind == Destination::Kind::Cups;
}

int TransmissionRetrySeconds(const std::string& device) {
    constexpr int kDefault = 45;
    if (device.empty()) return kDefault;
    char buf[256];
    GetProfileString("PrinterPorts", device.c_str(), "", buf, sizeof buf);
    std::string_view v = buf;
    // Drops three comma-separated fields to reach the fourth: "winspool,LPT1:,15,90" leaves "90".
    // An entry with fewer than three commas gets the default.
    for (int field = 0; field < 3; ++field) {
        size_t comma = v.find(',');
        if (comma == std::string_view::npos) return kDefault;
        v.remove_prefix(comma + 1);
    }
    v = Trim(v.substr(0, v.find(',')));
    // Five digits at most keep atoi within int; a sign, a decimal point or a letter also falls
    // back to the default.
    if (v.empty() || v.size() > 5 || v.find_first_not_of("0123456789") != std::string_view::npos) return kDefault;
    int seconds = std::atoi(std::string(v).c_str());
    // "0" becomes 1, so the result is at least one second.
    return seconds < 1 ? 1 : seconds;
}

// Works in order: last path component, control characters, extension, outer dots and spaces,
// length. "C:\docs\report.v2.doc" becomes "report.v2".
std::string DocumentBaseName(std::string_view document) {
    size_t cut = document.find_last_of("/\\");
    std::string_view part = cut == std::string_view::npos ? document : document.substr(cut + 1);
    std::string name;
    for (char c : part) {
        unsigned char u = static_cast<unsigned char>(c);
        name += (u < 0x20 || u == 0x7F) ? '_' : c;
    }
    size_t dot = name.find_last_of('.');
    // A dot in first place starts no extension: ".profile" keeps its text here and loses just the
    // dot below.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    size_t lead = name.find_first_not_of(". ");
    name.erase(0, lead == std::string::npos ? name.size() : lead);
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    constexpr size_t kMaxBytes = 200;
    if (name.size() > kMaxBytes) {
        // name[n] is the first byte to be cut; while it continues a character, the cut moves back.
        // A three-byte character at bytes 199 to 201 is dropped whole, leaving 199 bytes.
        size_t n = kMaxBytes;
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;  // whole UTF-8 characters
        name.erase(n);
    }
    // Titles such as ".." or "docs/" have nothing left by now, and a file still needs a name.
    if (name.empty()) name = "document";
    return name;
}

// Builds the name without looking at the disk. Base "report", n 2, part "-3" and ext "png" give
// "report (2)-3.png"; n 1 adds no number.
std::string CandidateName(const std::string& folder, const std::string& base, int n, const std::string& part,
                          const std::string& ext) {
    std::string name = base;
    if (n > 1) name += " (" + std::to_string(n) + ")";
    name += part;
    if (!ext.empty()) name += "." + ext;
    return folder + "/" + name;
}

}  // namespace print
