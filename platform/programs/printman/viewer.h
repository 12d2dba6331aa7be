// The View window: a job's pages as pictures, one at a time, fitted to the window as it is sized.
#pragma once

#include <windows.h>

#include "platform/print/spool/spooldir.h"
#include "platform/programs/printman/document.h"

namespace printman {

#define IDC_PREVPAGE 200
#define IDC_NEXTPAGE 201
#define IDC_OPENDOC 202
#define IDC_PAGENO 203
#define IDC_PAGE 204

// The class of the page area, registered once before the first View window.
void RegisterViewClass(HINSTANCE inst);
// Shows the pages of the job's document (one View can show them: CanView) in a window of its
// own, owned by `owner`, which also hears of the ends of Open (PM_VIEWERENDED). 0 when the window
// cannot be made.
HWND OpenViewWindow(HINSTANCE inst, HWND owner, const print::JobRecord& job, JobDocument doc);
// The View window that `hwnd` is or lies in, or 0.
HWND ViewWindowOf(HWND hwnd);
// PgUp, PgDn, Home and End pressed anywhere in a View window turn its pages; true when the
// message was one of those.
bool ViewWindowKey(const MSG& msg);
// Closes every View window.
void CloseViewWindows();

}  // namespace printman
