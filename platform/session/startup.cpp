// The start-up path of a two-part executable: which entry runs, the task, the instance handle,
// the registry entry and hPrevInstance.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/display/settings.h"
#include "platform/gdi/fontconfig.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/resources.h"
#include "platform/session/programpath.h"
#include "platform/session/remote.h"
#include "platform/session/session.h"
#include "platform/user/task.h"
#include "win/kernel.h"

namespace session {
namespace {

constexpr int kSwShowNormal = 1;

int show_command() {
    // WinExec hands its show command to the program it starts
    const char* s = std::getenv("WIN_CMDSHOW");
    int cmd = kSwShowNormal;
    if (s) {
        char* end = nullptr;
        long v = std::strtol(s, &end, 10);
        if (end != s && *end == 0 && v >= 0 && v <= 10) cmd = static_cast<int>(v);
        unsetenv("WIN_CMDSHOW");
    }
    return cmd;
}

struct PreviousInstance {
    int count;
};

}  // namespace

std::string JoinArguments(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

int RunProgram(int argc, char** argv, WinMainProc win_main, DosMainProc dos_main) {
    const char* in_session = std::getenv("WIN_SESSION");
    if (!(in_session && *in_session) && dos_main) return dos_main(argc, argv);

    // Its windows' fonts, a printer's among them, need fontconfig's configuration, which takes
    // milliseconds to read: it is read beside the rest of the start-up.
    gdi::StartReadingFontConfig();
    GetCurrentTask();
    HINSTANCE inst = kernel::MainInstance();
    user::InitTask();
    LocalWindows* local = ConnectUser();
    // copies on different displays never see each other's windows, nor take each other's files
    std::string display = display::DisplayKey();

    std::string why;
    // the executable itself names the program, whatever name it was started by
    std::string exe = ProgramFile();
    if (exe.empty()) exe = argc > 0 ? argv[0] : "program";
    int earlier = StartInstance(ProgramName(exe), display, local, &why);
    if (earlier < 0) std::fprintf(stderr, "win: no instance registry (%s); running unregistered\n", why.c_str());
    HINSTANCE prev = 0;
    static PreviousInstance previous;
    if (earlier > 0) {
        previous.count = earlier;
        prev = kernel::AllocHandle(kernel::HandleKind::Other, &previous);
    }

    std::string line = JoinArguments(argc, argv);
    int status = win_main(inst, prev, line.data(), show_command());
    StopInstance();
    return status;
}

}  // namespace session
