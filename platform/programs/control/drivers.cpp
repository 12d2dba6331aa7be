// Finding the installed printer drivers.
#include "platform/programs/control/drivers.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>

#include "platform/kernel/files.h"
#include "platform/programs/control/profileio.h"

namespace control {

// Programs build the driver's file name in a 32-byte buffer with ".drv" appended.
constexpr size_t kMaxDriverName = 27;

// A directory that cannot be opened gives an empty list, the same as one without drivers.
std::vector<std::string> InstalledDrivers(const std::string& dir) {
    std::vector<std::string> out;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        // The ending is compared without case, and a file called just ".drv" is skipped because no
        // name would be left.
        if (n.size() <= 4 || !SameName(std::string_view(n).substr(n.size() - 4), ".drv")) continue;
        std::string base = n.substr(0, n.size() - 4);
        // 27 characters, 4 for ".drv" and the NUL fill the 32 bytes exactly.
        if (base.size() > kMaxDriverName || BadKeyName(base, "driver", kMaxDriverName)) continue;
        if (base.find_first_of(" :") != std::string::npos) continue;
        // File names on disk may differ in case alone. The first one that readdir returns is kept,
        // with its spelling.
        bool dup = false;
        for (auto& o : out) dup = dup || SameName(o, base);
        if (!dup) out.push_back(base);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        // The cast matters because tolower is undefined for negative char values.
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    });
    return out;
}

// readlink adds no NUL, so the string is built from the returned length. If the link cannot be
// read, the current directory stands in.
std::string ProgramDir() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    return kernel::DirName(std::string(buf, static_cast<size_t>(n)));
}

}  // namespace control
