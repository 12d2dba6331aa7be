// The win command: runs a program of the layer inside a session.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/settings.h"
#include "platform/session/programpath.h"

namespace {

// %1$s is the name win was started by (ostrel-win where it is installed).
const char kUsage[] =
    "usage: %1$s PROGRAM [ARGUMENTS...]\n"
    "       %1$s -h | --help | --version\n"
    "\n"
    "Runs PROGRAM, a program of the Windows layer (ostrel, control.exe, printman ...), in a session\n"
    "and ends with its exit status. PROGRAM is found DOS-style (letter case ignored, .exe optional)\n"
    "in the current directory, beside %1$s, then along PATH; the ARGUMENTS, joined by single blanks,\n"
    "are its command line. Its windows open on the desktop named by DISPLAY; without a desktop it\n"
    "does not start unless WIN_DISPLAY=headless asks for windows in memory only.\n"
    "\n"
    "Environment:\n"
    "  DISPLAY              the X display of the desktop\n"
    "  WIN_DISPLAY          sdl (the desktop, the default) or headless\n"
    "  WIN_SCREEN           WIDTHxHEIGHT of the headless screen (default 1024x768)\n"
    "  WINDIR               the directory of WIN.INI (default ${XDG_CONFIG_HOME:-~/.config}/ostrel)\n"
    "  WIN_CODEPAGE         1252 for Windows-1252 text; UTF-8 otherwise\n"
    "  WIN_SYSTEM_DIR       where drivers and the layer's programs are found (default: beside the layer's libraries)\n"
    "  WIN_SEND_TIMEOUT_MS  how long a message to another program may take (default 5000)\n"
    "  WIN_AUTOMATION       a Unix socket path on which the program answers automation requests\n"
    "  WIN_EVENTLOG         a file to which the layer appends its events as JSON lines\n"
    "  OST_SPOOL_DIR        the spool directory\n";

}  // namespace

// Checks the options and the display settings, finds the program's file, then replaces this
// process with it through execv, so main does not return when the start succeeds. Bad usage or
// settings end with 2, a program that is not found with 127 and one that cannot be started with
// 126, as in a shell.
int main(int argc, char** argv) {
    // The name it was started by, so that an installed ostrel-win speaks as ostrel-win.
    const char* self = argc > 0 && argv[0][0] ? argv[0] : "win";
    // Only the last path component is kept: /usr/bin/ostrel-win speaks as ostrel-win. A name that
    // ends in a slash stays whole, since nothing would be left of it.
    if (const char* slash = std::strrchr(self, '/'); slash && slash[1]) self = slash + 1;
    int first = 1;
    if (argc > 1 && argv[1][0] == '-') {
        std::string opt = argv[1];
        if (opt == "-h" || opt == "--help") {
            std::printf(kUsage, self);
            return 0;
        }
        if (opt == "--version") {
            std::printf("%s (Ostrel) %s\n", self, OST_VERSION);
            return 0;
        }
        // A bare -- ends the options, so a program whose name starts with a dash can still be
        // given after it.
        if (opt != "--") {
            std::fprintf(stderr, "%s: unknown option %s\n\n", self, opt.c_str());
            std::fprintf(stderr, kUsage, self);
            return 2;
        }
        first = 2;
    }
    // Catches both a call without arguments and one that stops after --, so argv[first] exists
    // below.
    if (argc <= first) {
        std::fprintf(stderr, kUsage, self);
        return 2;
    }
    // Settings that cannot work are refused before the program starts, not found out halfway.
    std::string why;
    if (!display::ReadSettings(&why)) {
        std::fprintf(stderr, "%s: %s\n", self, why.c_str());
        return 2;
    }
    std::string name = argv[first];
    char cwd[4096];
    std::vector<std::string> dirs;
    // When getcwd fails, because the directory was removed or its path does not fit the buffer,
    // the search just goes on without the current directory.
    if (getcwd(cwd, sizeof cwd)) dirs.push_back(cwd);
    dirs.push_back(session::ProgramDirectory());
    for (auto& d : session::PathDirectories()) dirs.push_back(d);

    auto path = session::FindProgram(name, dirs);
    if (!path) {
        std::fprintf(stderr, "%s: %s: no such program\n", self, name.c_str());
        return 127;
    }
    // RunProgram in the started program looks for this variable: without it a program that has a
    // DosMain would run that instead of its Windows entry. It must be set before execv, which
    // hands on the current environment.
    if (setenv("WIN_SESSION", "1", 1) != 0) {
        std::fprintf(stderr, "%s: %s: cannot start: %s\n", self, name.c_str(), std::strerror(errno));
        return 126;
    }
    // The array holds pointers into path and argv, so both must stay unchanged until execv; the
    // null pointer marks its end. The program sees the path that was found as its argv[0], not the
    // name as typed.
    std::vector<char*> args;
    args.push_back(path->data());
    for (int i = first + 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    // the program replaces win, so its exit status is win's
    execv(path->c_str(), args.data());
    // Reached only when execv failed, with errno still telling why.
    std::fprintf(stderr, "%s: %s: cannot start: %s\n", self, path->c_str(), std::strerror(errno));
    return 126;
}
