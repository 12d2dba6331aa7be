// USER's start-up in a task: classes, input, the present-before-wait hook, colours, automation.
#include "user/task.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/eventloop.h"
#include "kernel/profile.h"
#include "user/controls.h"
#include "user/wnd.h"

namespace user {
// The control classes come from a separate object library; a build without it still runs.
void RegisterSystemClasses() __attribute__((weak));

namespace {
bool started = false;
bool ready = false;                 // input and automation are there: a box can be answered
std::vector<std::string> untold;    // profile problems found before that

void TellProfileProblem(const std::string& why) {
    if (!ready) {
        untold.push_back(why);
        return;
    }
    MessageBox(0, why.c_str(), "WIN.INI", MB_ICONEXCLAMATION | MB_OK);
}
}  // namespace

void EnsureInit() { InitTask(); }

void InitTask() {
    if (started) return;
    started = true;
    kernel::profile::SetProblemHandler(TellProfileProblem);
    RegisterDialogClass();
    RegisterMenuClass();
    if (&RegisterSystemClasses) RegisterSystemClasses();
    LoadColorsFromProfile();
    display::SetInputSink([](const display::InputEvent& e) { QueueInput(e); });
    kernel::AddIdleHook([] {
        PresentAll();
        AutomationIdle();
    });
    if (const char* path = std::getenv("WIN_AUTOMATION"); path && *path) StartAutomation(path);
    ready = true;
    std::vector<std::string> now;
    now.swap(untold);
    for (const std::string& why : now) TellProfileProblem(why);
}

}  // namespace user
