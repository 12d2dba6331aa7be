/* Drawing a frame's polylines into a display context with the white, shadow and black pens. */
#include "ostrel/look/framegeom.h"

void DRAWFRAMELINES(HDC hdc, const FRAME FAR *lpFrame, COLORREF crShadow)
{
    HPEN hpenOld, hpenShadow = 0, hpenWhite, hpenBlack;
    int i, j;

    hpenWhite = (HPEN)GetStockObject(WHITE_PEN);
    /* The context's own pen is the black one; keep it to draw with and to select back. */
    hpenOld = (HPEN)SelectObject(hdc, hpenWhite);
    hpenBlack = hpenOld;
    for (i = 0; i < lpFrame->nLines; i++) {
        const FRAMELINE FAR *lpLine = &lpFrame->line[i];
        HPEN hpen;
        if (lpLine->nPen == FRAMEPEN_SHADOW) {
            if (!hpenShadow)
                hpenShadow = CreatePen(PS_SOLID, 1, crShadow);
            hpen = hpenShadow;
        } else {
            hpen = lpLine->nPen == FRAMEPEN_WHITE ? hpenWhite : hpenBlack;
        }
        if (hpen)
            SelectObject(hdc, hpen);
        /* Drop the shadow pen as soon as another pen has replaced it. */
        if (hpenShadow && hpen != hpenShadow) {
            DeleteObject(hpenShadow);
            hpenShadow = 0;
        }
        MoveTo(hdc, lpLine->pt[0].x, lpLine->pt[0].y);
        for (j = 1; j < lpLine->nPoints; j++)
            LineTo(hdc, lpLine->pt[j].x, lpLine->pt[j].y);
    }
    SelectObject(hdc, hpenOld);
    if (hpenShadow)
        DeleteObject(hpenShadow);
}
