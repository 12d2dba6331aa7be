/* Control colouring: sets a control's display context up from the scheme before it paints. */
#include "ostrel/look/look.h"

DWORD CTLCOLOR(HWND hDlg, WPARAM wParam, LPARAM lParam)
{
    HDC hdc = (HDC)wParam;
    int nKind = (int)HIWORD(lParam);
    LOOKENTRY FAR *lpEntry;
    POINT pt;
    HBRUSH hbr;

    if (nKind < 0 || nKind > 6)
        return 0;
    lpEntry = &lookScheme.entry[nKind];

    /* Message boxes keep their background mode; the dialog paints its pattern opaquely. */
    if (nKind == CTLCOLOR_DLG)
        SetBkMode(hdc, OPAQUE);
    else if (nKind != CTLCOLOR_MSGBOX)
        SetBkMode(hdc, TRANSPARENT);
    SetBkColor(hdc, lpEntry->crBack);
    SetTextColor(hdc, lpEntry->crText);

    /* Every control's pattern is aligned to the dialog, so the pattern has no seams. */
    pt.x = 0;
    pt.y = 0;
    ClientToScreen(hDlg, &pt);
    hbr = lpEntry->hbrBack;
    if (hbr)
        UnrealizeObject(hbr);
    SetBrushOrg(hdc, pt.x, pt.y);

    /* Posted, not sent: the frame must be drawn after the control has finished painting. */
    PostMessage(hDlg, WM_COMMAND, ID_CTLREPAINT, lParam);
    return MAKELONG(hbr, 0);
}
