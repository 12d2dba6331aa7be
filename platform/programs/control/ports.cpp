// [ports] entries: listing, checking what a value means, adding, changing and removing them.
#include "platform/programs/control/ports.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel/files.h"
#include "platform/programs/control/printers.h"

namespace control {
namespace {

// Lists, checks, describes and changes the [ports] entries, each a port name with a value that
// says where output goes. BadPortValue tells the kinds apart by prefix and passes the rest to the
// check for folders, files or queues; these return nullopt for a good value and the refusal text
// otherwise. SetPort writes only after the name and the value have passed, and RemovePort first
// looks through the printers for one that uses the port. Every lookup reads the profile again, so
// no list is kept between calls.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// The length is tested first, so a text shorter than the prefix never matches.
bool StartsNoCase(const std::string& s, const char* prefix) {
    std::string p = prefix;
    return s.size() >= p.size() && SameName(std::string_view(s).substr(0, p.size()), p);
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool IsDir(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
// False for a link whose target is gone, and also when a folder on the way may not be searched.
bool Exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// The nearest existing ancestor of a path that does not exist yet.
std::string ExistingAncestor(std::string p) {
    // Climbs one level at a time: for /a/b/c with only /a present it ends at /a. When DirName
    // gives the same path back there is nothing further up, and the loop must stop.
    while (!Exists(p)) {
        std::string up = kernel::DirName(p);
        if (up == p) break;
        p = up;
    }
    return p;
}

// A folder that does not exist yet is accepted if its nearest existing ancestor is a writable
// folder. Nothing is created here.
std::optional<std::string> BadFolder(const std::string& written) {
    std::string path = kernel::ExpandUserPath(written);
    if (path.empty()) return "The port has no folder after \"dir:\".";
    if (path[0] != '/') return "The folder \"" + written + "\" is not a full path (start it with / or ~).";
    if (Exists(path)) {
        if (!IsDir(path)) return "\"" + written + "\" is a file, not a folder.";
        // Making a file in a folder takes both write and search permission.
        if (::access(path.c_str(), W_OK | X_OK) != 0) return "The folder \"" + written + "\" cannot be written.";
        return std::nullopt;
    }
    std::string base = ExistingAncestor(path);
    if (!IsDir(base) || ::access(base.c_str(), W_OK | X_OK) != 0)
        return "The folder \"" + written + "\" does not exist and cannot be made.";
    return std::nullopt;
}

// Stricter than BadFolder about the way there: the file may be new, but its folder must exist.
std::optional<std::string> BadFile(const std::string& written) {
    std::string path = kernel::ExpandUserPath(written);
    if (path.empty()) return "The port has no file after \"file:\".";
    if (path[0] != '/') return "The file \"" + written + "\" is not a full path (start it with / or ~).";
    if (IsDir(path)) return "\"" + written + "\" is a folder, not a file.";
    std::string dir = kernel::DirName(path);
    if (!IsDir(dir)) return "The folder of \"" + written + "\" does not exist.";
    // An existing file needs write permission itself, while a new one needs it on the folder that
    // will hold it.
    if (Exists(path) ? ::access(path.c_str(), W_OK) != 0 : ::access(dir.c_str(), W_OK | X_OK) != 0)
        return "The file \"" + written + "\" cannot be written.";
    return std::nullopt;
}

// CUPS queue names: printable, no blanks, no '/', '#' or '\\', at most 127 bytes.
std::optional<std::string> BadQueue(const std::string& q) {
    if (q.size() > 127) return "The CUPS queue name is too long.";
    for (char c : q) {
        unsigned char u = static_cast<unsigned char>(c);
        // The comma and the equals sign are refused too. Bytes above 0x7F pass, so names in UTF-8
        // are possible.
        if (u <= 0x20 || u == 0x7F || c == '/' || c == '#' || c == '\\' || c == ',' || c == '=')
            return "\"" + q + "\" is not a CUPS queue name.";
    }
    return std::nullopt;
}

}  // namespace

std::vector<Port> ListPorts() {
    std::vector<Port> out;
    // A key whose value cannot be read is still listed, with an empty value.
    for (auto& k : ProfileKeys("ports")) out.push_back({k, ProfileValue("ports", k).value_or("")});
    return out;
}

// Case is ignored and the first match wins. `out` may be null to ask only whether the port exists,
// and stays untouched when it does not.
bool FindPort(const std::string& name, Port* out) {
    for (auto& p : ListPorts())
        if (SameName(p.name, name)) {
            if (out) *out = p;
            return true;
        }
    return false;
}

// " CUPS: laser " gives "laser". Both other kinds of port and "cups:" without a queue give
// nullopt, so that result alone does not mean the port has nothing to do with CUPS.
std::optional<std::string> CupsQueueOf(const std::string& value) {
    std::string v = Trim(value);
    if (!StartsNoCase(v, "cups:")) return std::nullopt;
    std::string q = Trim(v.substr(5));
    if (q.empty()) return std::nullopt;
    return q;
}

// nullopt means the value is usable. Folders and files are checked as they are now, so the answer
// can change later.
std::optional<std::string> BadPortValue(const std::string& value) {
    std::string v = Trim(value);
    if (v.empty()) return std::nullopt;  // asks for a file name at print time
    // An entry is one line of WIN.INI. Trim removes only spaces and tabs, so a break at either end
    // is found as well.
    if (v.find_first_of("\r\n") != std::string::npos) return "The port's value may not contain line breaks.";
    if (StartsNoCase(v, "dir:")) return BadFolder(Trim(v.substr(4)));
    if (StartsNoCase(v, "file:")) return BadFile(Trim(v.substr(5)));
    if (SameName(v, "cups")) return std::nullopt;
    if (StartsNoCase(v, "cups:")) {
        std::string q = Trim(v.substr(5));
        // "cups:" with no queue is allowed and means the default printer, just like "cups".
        return q.empty() ? std::nullopt : BadQueue(q);
    }
    return "\"" + v + "\" is not a kind of port. Use dir:FOLDER, file:PATH, cups, cups:QUEUE, or nothing "
           "to be asked for a file name.";
}

// Says what the value means without checking that the folder, file or queue exists.
std::string DescribePortValue(const std::string& value) {
    std::string v = Trim(value);
    if (v.empty()) return "asks for a file name";
    if (StartsNoCase(v, "dir:")) return "folder " + kernel::ExpandUserPath(Trim(v.substr(4)));
    if (StartsNoCase(v, "file:")) return "file " + kernel::ExpandUserPath(Trim(v.substr(5)));
    // The empty queue must be caught here, since CupsQueueOf returns nullopt for it and the value
    // would be called unusable.
    if (SameName(v, "cups") || (StartsNoCase(v, "cups:") && Trim(v.substr(5)).empty())) return "default CUPS printer";
    if (auto q = CupsQueueOf(v)) return "CUPS queue " + *q;
    return "unusable (" + v + ")";
}

Outcome SetPort(const std::string& name, const std::string& value) {
    if (auto bad = BadKeyName(name, "port name", kMaxPortName)) return Outcome::Refused(*bad);
    if (name.back() != ':') return Outcome::Refused("The port name \"" + name + "\" must end with \":\".");
    // The first colon must also be the last character: in "LPT1:" it is at 4 of 5 characters, but
    // in "A:B:" it is at 1.
    if (name.find(':') != name.size() - 1)
        return Outcome::Refused("The port name \"" + name + "\" may hold \":\" only at its end.");
    if (auto bad = BadPortValue(value)) return Outcome::Refused(*bad);
    Port existing;
    // Keeps the spelling already in the profile, so setting "lpt1:" changes an existing "LPT1:"
    // entry.
    std::string key = FindPort(name, &existing) ? existing.name : name;
    if (!ProfileWrite("ports", key, Trim(value).c_str())) return Outcome::Refused(kWriteFailed);
    return Outcome::Fine();
}

// Refuses while a printer is connected to the port, which would otherwise be left pointing at a
// missing entry.
Outcome RemovePort(const std::string& name) {
    Port port;
    if (!FindPort(name, &port)) return Outcome::Refused("There is no port \"" + name + "\".");
    for (auto& p : ListPrinters())
        if (SameName(p.port, port.name))
            return Outcome::Refused("The port " + port.name + " is used by the printer \"" + p.name +
                                    "\". Connect it to another port first.");
    // The null value removes the key, unlike the empty string that SetPort may write, which keeps
    // a port that asks for a file name.
    if (!ProfileWrite("ports", port.name, nullptr)) return Outcome::Refused(kWriteFailed);
    return Outcome::Fine();
}

}  // namespace control
