/* CENTERDIALOG: places a dialog on the screen or over its owner, and the pointer on its button. */
#include "ostrel/shell/shell.h"

// CENTERPOINT works out the top left corner from plain rectangles; CENTERDIALOG feeds it the
// measured windows, moves the dialog there, puts the pointer on a button and shows the dialog.
POINT CENTERPOINT(int cxScreen, int cyScreen, const RECT FAR *lprcDlg, const RECT FAR *lprcParent)
{
    int w = lprcDlg->right - lprcDlg->left;
    int h = lprcDlg->bottom - lprcDlg->top;
    POINT pt;
    if (lprcParent) {
        // A dialog 200 wide over an owner spanning 100 to 500 starts at 100 + (400 - 200) / 2 =
        // 200.
        pt.x = lprcParent->left + (lprcParent->right - lprcParent->left - w) / 2;
        pt.y = lprcParent->top + (lprcParent->bottom - lprcParent->top - h) / 2;
        if (pt.x + w > cxScreen)
            pt.x = cxScreen - w;
        if (pt.y + h > cyScreen)
            pt.y = cyScreen - h;
    } else {
        pt.x = (cxScreen - w) / 2;
        pt.y = (cyScreen - h) / 2;
    }
    // Clamped last, so that a dialog larger than the screen keeps its top left corner visible: 700
    // wide on 640 gives -30, then 0.
    if (pt.x < 0)
        pt.x = 0;
    if (pt.y < 0)
        pt.y = 0;
    return pt;
}

BOOL CENTERDIALOG(HWND hDlg, HWND hParent)
{
    RECT rcDlg, rcParent;
    GetWindowRect(hDlg, &rcDlg);
    if (hParent)
        GetWindowRect(hParent, &rcParent);
    POINT pt = CENTERPOINT(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), &rcDlg,
                           hParent ? &rcParent : NULL);
    MoveWindow(hDlg, pt.x, pt.y, rcDlg.right - rcDlg.left, rcDlg.bottom - rcDlg.top, TRUE);

    // Zero means that the dialog has no default button; otherwise the low word is its id.
    LRESULT lDef = SendMessage(hDlg, DM_GETDEFID, 0, 0);
    int id = lDef ? LOWORD(lDef) : IDOK;
    HWND hButton = GetDlgItem(hDlg, id);
    if (!hButton)
        hButton = GetDlgItem(hDlg, IDCANCEL);
    if (!hButton)
        hButton = GetDlgItem(hDlg, IDABORT);
    if (hButton) {
        RECT rc;
        GetWindowRect(hButton, &rc);
        SetCursorPos(rc.left + (rc.right - rc.left) / 2, rc.top + (rc.bottom - rc.top) / 2);
    }
    ShowWindow(hDlg, SW_SHOW);
    return TRUE;
}
