// USER's start-up in a task: classes, input, the present-before-wait hook, colours, automation.
#include "user/task.h"

#include <cstdlib>

#include "kernel/eventloop.h"
#include "user/controls.h"
#include "user/wnd.h"

namespace user {
// The control classes come from a separate object library; a build without it still runs.
void RegisterSystemClasses() __attribute__((weak));

namespace {
bool started = false;
}

void EnsureInit() { InitTask(); }

void InitTask() {
    if (started) return;
    started = true;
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
}

}  // namespace user
