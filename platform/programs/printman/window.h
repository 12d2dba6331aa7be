// The Print Manager's window: the job list, the selected job in full, Delete, Refresh, and View
// and Open for a job's document.
#pragma once

#include <windows.h>

namespace printman {

#define IDC_JOBS 100
#define IDC_DELETE 101
#define IDC_REFRESH 102
#define IDC_DETAILS 103
#define IDC_VIEW 104
#define IDC_OPEN 105

// Runs the window until it is closed; the program's exit status.
int RunWindow(HINSTANCE inst);

}  // namespace printman
