// Open: a document handed to the desktop's default viewer, xdg-open run as a process of its own.
#pragma once

#include <windows.h>

#include <string>

namespace printman {

// Posted to the window given to OpenInViewer when an xdg-open it started has ended; wParam the
// token for ReportViewerEnd.
#define PM_VIEWERENDED (WM_USER + 40)

// Starts `xdg-open PATH` (no shell: the path is its one argument) and returns once it runs. When
// it cannot be started, a message box owned by `owner` says why at once; its end is posted to
// `notify` (a window that outlives `owner`) as PM_VIEWERENDED.
void OpenInViewer(HWND owner, HWND notify, const std::string& path);
// Says in a message box owned by `owner` why xdg-open failed, when it did.
void ReportViewerEnd(HWND owner, WPARAM token);

}  // namespace printman
