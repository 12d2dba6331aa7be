// USER's start-up in a task: classes, input, the present-before-wait hook, colours, automation.
#include "platform/user/task.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kernel/eventloop.h"
#include "platform/kernel/profile.h"
#include "platform/user/controls.h"
#include "platform/user/wnd.h"

namespace user {
namespace {
bool started = false;
std::vector<std::string> untold;  // why WIN.INI is not used, for a box at the next wait
bool telling = false;

// Shown once the program first waits for input: a program that never does (a command line)
// has said it on stderr, and a box never stands in the way of a window being made.
void TellProfileProblems() {
    if (untold.empty() || telling) return;
    telling = true;
    std::vector<std::string> now;
    now.swap(untold);
    for (const std::string& why : now) MessageBox(0, why.c_str(), "WIN.INI", MB_ICONEXCLAMATION | MB_OK);
    telling = false;
}
}  // namespace

void EnsureInit() { InitTask(); }

void InitTask() {
    if (started) return;
    started = true;
    kernel::profile::SetProblemHandler([](const std::string& why) { untold.push_back(why); });
    RegisterDialogClass();
    RegisterMenuClass();
    RegisterSystemClasses();
    LoadColorsFromProfile();
    display::SetInputSink([](const display::InputEvent& e) { QueueInput(e); });
    kernel::AddIdleHook([] {
        PresentAll();
        AutomationIdle();
        TellProfileProblems();
    });
    if (const char* path = std::getenv("WIN_AUTOMATION"); path && *path) StartAutomation(path);
}

}  // namespace user
