// The dialog manager's per-dialog state and the helpers shared by its files.
#pragma once

#include "platform/kernel/resources.h"
#include "platform/user/wnd.h"

namespace user {


DlgInfo* Dlg(HWND hwnd);
// Focus as the dialog manager moves it: an edit field gets its whole text selected.
void DlgSetFocus(HWND dlg, HWND ctl);
// The dialog's direct child that holds (or contains) the focus window, or 0.
HWND DlgChildOf(HWND dlg, HWND h);
HWND CreateDialogFromTemplate(HINSTANCE inst, const kernel::DialogTemplate& t, HWND owner, DLGPROC proc,
                              LPARAM init, bool modal);
int RunModalDialog(HWND dlg);
// A dialog window with no controls yet, its client area at `client` (screen coordinates).
HWND CreateDialogWindow(const std::string& caption, DWORD style, RECT client, HWND owner, HINSTANCE inst,
                        DLGPROC proc, bool modal, HFONT font, bool ownFont, int baseX, int baseY);
HFONT CreateDialogFontFor(const std::string& face, int points, int* baseX, int* baseY);

}  // namespace user
