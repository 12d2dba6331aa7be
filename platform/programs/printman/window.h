// The Print Manager's window: the job list, the selected job in full, Delete and Refresh.
#pragma once

#include <windows.h>

namespace printman {

#define IDC_JOBS 100
#define IDC_DELETE 101
#define IDC_REFRESH 102
#define IDC_DETAILS 103

// Runs the window as a modal dialog until it is closed; the program's exit status.
int RunWindow(HINSTANCE inst);

}  // namespace printman
