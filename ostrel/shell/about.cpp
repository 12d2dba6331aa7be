/* ABOUTDLGPROC: the About box. */
#include "ostrel/look/look.h"
#include "ostrel/shell/shell.h"

// Drives the modal About box: WM_INITDIALOG resets the look's colors and centers the window, OK or
// Cancel ends it with result 0, and color, button-drawing and repaint messages go to the HOOK
// functions, which do nothing without their entry points.
BOOL ABOUTDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        HOOKRESETCOLORS();
        CENTERDIALOG(hDlg, 0);
        return TRUE;
    case WM_CTLCOLOR:
        return (BOOL)HOOKCTLCOLOR(hDlg, wParam, lParam);
    case WM_DRAWITEM:
        if (((const DRAWITEMSTRUCT FAR *)lParam)->CtlType == ODT_BUTTON)
            HOOKDRAWBMBUTTON((const DRAWITEMSTRUCT FAR *)lParam);
        return FALSE;
    case WM_COMMAND:
        if (wParam == IDOK || wParam == IDCANCEL) {
            EndDialog(hDlg, 0);
            return FALSE;
        }
        if (wParam == ID_CTLREPAINT)
            return HOOKCTLREPAINT(hDlg, wParam, lParam);
        return FALSE;
    }
    return FALSE;
}
