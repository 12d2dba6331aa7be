/* Three-dimensional frames: CTLREPAINT's choice of painter and the painters that draw a frame. */
#include "look/framegeom.h"
#include "look/look.h"

// Draws three-dimensional frames for dialog controls in answer to colour requests. CTLREPAINT
// unpacks the request, has CHOOSEFRAME pick a frame and calls the matching painter, which hands
// its frame code to PAINTFRAME. There MAKEFRAME turns the window's sizes into a list of lines, and
// PAINTFRAME strokes them in order with the stock white pen, the context's first pen or a shadow
// pen.
static void PAINTFRAME(HWND hDlg, int id, int nFrame)
{
    HWND hwnd;
    HDC hdc;
    RECT rcClient, rcWindow;
    FRAME frame;
    HPEN hpenOld, hpenShadow = 0, hpenWhite, hpenBlack;
    int i, j;

    hwnd = id ? GetDlgItem(hDlg, id) : hDlg;
    if (!hwnd)
        return;
    GetClientRect(hwnd, &rcClient);
    GetWindowRect(hwnd, &rcWindow);
    hdc = GetDC(hwnd);
    if (!hdc)
        return;
    // The client rectangle starts at 0,0, so its right and bottom are already sizes; the window
    // rectangle is in screen coordinates and needs the subtractions.
    MAKEFRAME(&frame, nFrame, rcClient.right, rcClient.bottom, rcWindow.right - rcWindow.left,
              rcWindow.bottom - rcWindow.top);

    hpenWhite = (HPEN)GetStockObject(WHITE_PEN);
    /* The context's own pen is the black one; keep it to draw with and to select back. */
    hpenOld = (HPEN)SelectObject(hdc, hpenWhite);
    hpenBlack = hpenOld;
    for (i = 0; i < frame.nLines; i++) {
        FRAMELINE FAR *lpLine = &frame.line[i];
        HPEN hpen;
        if (lpLine->nPen == FRAMEPEN_SHADOW) {
            if (!hpenShadow)
                hpenShadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
            hpen = hpenShadow;
        } else {
            hpen = lpLine->nPen == FRAMEPEN_WHITE ? hpenWhite : hpenBlack;
        }
        // If CreatePen failed, hpen is null and the line is drawn with the pen already selected.
        if (hpen)
            SelectObject(hdc, hpen);
        /* Drop the shadow pen as soon as another pen has replaced it. */
        if (hpenShadow && hpen != hpenShadow) {
            DeleteObject(hpenShadow);
            hpenShadow = 0;
        }
        MoveTo(hdc, lpLine->pt[0].x, lpLine->pt[0].y);
        // LineTo leaves out its end point, so the last point of a line stays unpainted. Three
        // points give two joined segments.
        for (j = 1; j < lpLine->nPoints; j++)
            LineTo(hdc, lpLine->pt[j].x, lpLine->pt[j].y);
    }
    // The shadow pen must be out of the context before it is deleted, so the first pen goes back
    // in now.
    SelectObject(hdc, hpenOld);
    if (hpenShadow)
        DeleteObject(hpenShadow);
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

// AnsiLower changes text in place, so both names are compared as local copies. The zero fill ends
// a class name cut at 31 characters.
BOOL ISLISTBOXCLASS(LPCSTR lpszClass)
{
    char szClass[32];
    char szListBox[8];
    int i;

    for (i = 0; i < 32; i++)
        szClass[i] = 0;
    for (i = 0; i < 31 && lpszClass[i]; i++)
        szClass[i] = lpszClass[i];
    lstrcpy(szListBox, "listbox");
    AnsiLower(szClass);
    AnsiLower(szListBox);
    return lstrcmp(szClass, szListBox) == 0;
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
        // An id of 0 makes PAINTFRAME draw on the dialog itself instead of the control.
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
