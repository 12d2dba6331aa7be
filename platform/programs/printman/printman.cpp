// The Print Manager: the jobs being spooled and delivered, and deleting one. Started from a shell,
// or with arguments, it works on the command line; otherwise it shows its window.
#include <windows.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/programs/printman/commandline.h"
#include "platform/programs/printman/window.h"
#include "win/dosentry.h"

namespace {

std::vector<std::string> SplitLine(const char* line) {
    std::vector<std::string> args;
    std::istringstream in(line ? line : "");
    std::string a;
    while (in >> a) args.push_back(a);
    return args;
}

}  // namespace

extern "C" int DosMain(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) args.push_back("--list");
    return printman::RunCommandLine(args, stdout, stderr);
}

int PASCAL WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmdline, int show) {
    std::vector<std::string> args = SplitLine(cmdline);
    if (args.empty()) return printman::RunWindow(inst);
    return printman::RunCommandLine(args, stdout, stderr);
}
