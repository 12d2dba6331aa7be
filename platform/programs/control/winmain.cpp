// control.exe's entry: one Control Panel per session, its main dialog.
#include "platform/programs/control/dialogs.h"

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    if (hPrevInstance) {
        // A second start brings the running Control Panel forward instead.
        if (HWND running = FindWindow(nullptr, control::kTitle)) {
            ShowWindow(running, SW_SHOWNORMAL);
            SetActiveWindow(running);
            return 0;
        }
    }
    control::hInstControl = hInstance;
    control::RunDialog(0, "ControlPanel", control::MainDlgProc);
    return 0;
}
