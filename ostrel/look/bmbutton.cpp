/* Bitmap buttons: each owner-drawn push button painted whole from a face of the library. */
#include "ostrel/look/bmface.h"
#include "ostrel/look/look.h"
#include "ostrel/shell/shell.h"

int DRAWBMBUTTON(const DRAWITEMSTRUCT FAR *lpdis)
{
    UINT nFace;

    if (CHOOSEFACE(lpdis->itemAction, lpdis->itemState, lpdis->CtlID, &nFace))
        DRAWBITMAP(lpdis->hwndItem, lpdis->hDC, MAKEINTRESOURCE(nFace));
    return 0;
}

void DRAWBITMAP(HWND hwnd, HDC hdc, LPCSTR bitmap)
{
    RECT rc;
    HDC hdcMem;
    HBITMAP hbm, hbmOld;
    BITMAP bm;
    POINT pt[2];
    int x, y, cx, cy;

    GetClientRect(hwnd, &rc);
    x = rc.left;
    y = rc.top;
    cx = rc.right - rc.left;
    cy = rc.bottom - rc.top;

    hdcMem = CreateCompatibleDC(hdc);
    /* Faces are loaded per paint and never kept, so a missing one costs one beep per paint. */
    hbm = (hLibrary >= 32) ? LoadBitmap(hLibrary, bitmap) : 0;
    if (!hbm) {
        MessageBeep(0);
        if (hdcMem)
            DeleteDC(hdcMem);
        return;
    }
    if (!hdcMem) {
        DeleteObject(hbm);
        return;
    }
    hbmOld = (HBITMAP)SelectObject(hdcMem, hbm);
    SetMapMode(hdcMem, GetMapMode(hdc));
    GetObject(hbm, sizeof(BITMAP), &bm);
    /* A size, not a place: convert both corners, so that an origin of the context cancels out. */
    pt[0].x = 0;
    pt[0].y = 0;
    pt[1].x = bm.bmWidth;
    pt[1].y = bm.bmHeight;
    DPtoLP(hdc, pt, 2);
    StretchBlt(hdc, x, y, cx, cy, hdcMem, 0, 0, pt[1].x - pt[0].x, pt[1].y - pt[0].y, SRCCOPY);
    SelectObject(hdcMem, hbmOld);
    DeleteObject(hbm);
    DeleteDC(hdcMem);
}
