/* Face choice of the bitmap buttons: control id plus an offset for the state. */
#include "ostrel/look/bmface.h"

BOOL CHOOSEFACE(UINT itemAction, UINT itemState, UINT nCtlID, UINT FAR *lpnFace)
{
    if (!(itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS)))
        return FALSE;
    /* Pressed wins over everything; a disabled button never shows the focus. */
    if (itemState & ODS_SELECTED)
        *lpnFace = nCtlID + FACE_PRESSED;
    else if (itemState & ODS_DISABLED)
        *lpnFace = nCtlID + FACE_DISABLED;
    else if (itemState & ODS_FOCUS)
        *lpnFace = nCtlID + FACE_FOCUSED;
    else
        *lpnFace = nCtlID;
    return TRUE;
}
