/* Three-dimensional frames: CTLREPAINT's choice of painter and the painters that draw a frame. */
#include "ostrel/look/framegeom.h"
#include "ostrel/look/look.h"

// Draws three-dimensional frames around a dialog's controls after they have painted. CTLREPAINT
// unpacks the window and kind from lParam, lets CHOOSEFRAME pick a frame number, and passes the
// control's id to the painter for it. The painters differ only in the number they give PAINTFRAME,
// which measures the window, has MAKEFRAME build the polylines and draws them. An id of 0 means
// the dialog itself; without a window or display context nothing is drawn.
static void PAINTFRAME(HWND hDlg, int id, int nFrame)
{
    HWND hwnd;
    HDC hdc;
    RECT rcClient, rcWindow;
    FRAME frame;

    hwnd = id ? GetDlgItem(hDlg, id) : hDlg;
    if (!hwnd)
        return;
    GetClientRect(hwnd, &rcClient);
    GetWindowRect(hwnd, &rcWindow);
    hdc = GetDC(hwnd);
    if (!hdc)
        return;
    // A client rectangle starts at 0, 0, so its right and bottom are already sizes; the window
    // rectangle is in screen coordinates and needs the subtraction.
    MAKEFRAME(&frame, nFrame, rcClient.right, rcClient.bottom, rcWindow.right - rcWindow.left,
              rcWindow.bottom - rcWindow.top);
    DRAWFRAMELINES(hdc, &frame, GetSysColor(COLOR_BTNSHADOW));
    ReleaseDC(hwnd, hdc);
}

void SUNKENFRAME(HWND hDlg, int id)
{
    PAINTFRAME(hDlg, id, FRAME_SUNKEN);
}

void OUTERSUNKENFRAME(HWND hDlg, int id)
{
    PAINTFRAME(hDlg, id, FRAME_OUTERSUNKEN);
}

void RAISEDEDGE(HWND hDlg, int id)
{
    PAINTFRAME(hDlg, id, FRAME_RAISEDEDGE);
}

void SUNKENEDGE(HWND hDlg, int id)
{
    PAINTFRAME(hDlg, id, FRAME_SUNKENEDGE);
}

void LISTBOXFRAME(HWND hDlg, int id)
{
    PAINTFRAME(hDlg, id, FRAME_LISTBOX);
}

BOOL CTLREPAINT(HWND hDlg, WPARAM wParam, LPARAM lParam)
{
    HWND hwnd = (HWND)LOWORD(lParam);
    int nKind = (int)HIWORD(lParam);
    char szClass[32];
    BOOL bListBox = FALSE, bDialog;
    LONG lStyle = 0;
    int i, nFrame;

    if (nKind > 6)
        return TRUE;
    // Combo boxes ask for colours with the list box kind too, so only the class name tells them
    // apart.
    if (nKind == CTLCOLOR_LISTBOX) {
        for (i = 0; i < 32; i++)
            szClass[i] = 0;
        GetClassName(hwnd, szClass, 32);
        bListBox = ISLISTBOXCLASS(szClass);
    }
    if (nKind == CTLCOLOR_LISTBOX || nKind == CTLCOLOR_STATIC)
        lStyle = GetWindowLong(hwnd, GWL_STYLE);
    nFrame = CHOOSEFRAME(nKind, bListBox, lStyle, &bDialog);
    switch (nFrame) {
    case FRAME_SUNKEN:
        SUNKENFRAME(hDlg, GetDlgCtrlID(hwnd));
        break;
    case FRAME_OUTERSUNKEN:
        OUTERSUNKENFRAME(hDlg, GetDlgCtrlID(hwnd));
        break;
    case FRAME_RAISEDEDGE:
        RAISEDEDGE(hDlg, bDialog ? 0 : GetDlgCtrlID(hwnd));
        break;
    case FRAME_SUNKENEDGE:
        SUNKENEDGE(hDlg, GetDlgCtrlID(hwnd));
        break;
    case FRAME_LISTBOX:
        LISTBOXFRAME(hDlg, GetDlgCtrlID(hwnd));
        break;
    }
    return TRUE;
}
