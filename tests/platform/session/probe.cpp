// A small program of the layer for the session tests: reports how it was started, then exits
// with a given status or stays registered until told to stop.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/kernel/eventloop.h"
#include "win/dosentry.h"

namespace {

void report(const std::string& line) {
    const char* out = std::getenv("PROBE_OUT");
    if (!out) return;
    if (FILE* f = std::fopen(out, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

}  // namespace

extern "C" int DosMain(int argc, char** argv) {
    report("dos argc=" + std::to_string(argc));
    return 9;
}

int PASCAL WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmdline, int show) {
    std::string cmd = cmdline ? cmdline : "";
    report("win pid=" + std::to_string(getpid()) + " prev=" + std::to_string(prev != 0) +
           " show=" + std::to_string(show) + " cmd=[" + cmd + "]");
    if (cmd.rfind("exit ", 0) == 0) return std::atoi(cmd.c_str() + 5);
    if (cmd == "stay") {
        // serves the session until PROBE_STOP exists
        const char* stop = std::getenv("PROBE_STOP");
        while (stop && access(stop, F_OK) != 0) kernel::WaitForEvents(20);
    }
    return 0;
}
