/* Calls into the look through the entry points that WinMain made. */
#include "ostrel/look/look.h"
#include "ostrel/shell/shell.h"

// Holds the look's entry points and forwards each HOOK call through the matching one; while that
// pointer is null the call does nothing, and a result, where there is one, is 0.
FARPROC lpfnCtlColor;
FARPROC lpfnCtlRepaint;
FARPROC lpfnResetColors;
FARPROC lpfnDrawBmButton;

HBRUSH HOOKCTLCOLOR(HWND hDlg, WPARAM wParam, LPARAM lParam)
{
    if (!lpfnCtlColor)
        return 0;
    // Only the low word of the result carries the brush handle.
    return (HBRUSH)LOWORD(FROMFARPROC(CTLCOLORPROC, lpfnCtlColor)(hDlg, wParam, lParam));
}

BOOL HOOKCTLREPAINT(HWND hDlg, WPARAM wParam, LPARAM lParam)
{
    if (!lpfnCtlRepaint)
        return FALSE;
    return FROMFARPROC(CTLREPAINTPROC, lpfnCtlRepaint)(hDlg, wParam, lParam);
}

void HOOKRESETCOLORS(void)
{
    if (lpfnResetColors)
        FROMFARPROC(RESETCOLORSPROC, lpfnResetColors)();
}

void HOOKDRAWBMBUTTON(const DRAWITEMSTRUCT FAR *lpdis)
{
    if (lpfnDrawBmButton)
        FROMFARPROC(DRAWBMBUTTONPROC, lpfnDrawBmButton)(lpdis);
}
