/* Which face of the library a bitmap button shows in a given state. */
#ifndef OSTREL_LOOK_BMFACE_H
#define OSTREL_LOOK_BMFACE_H

#include <windows.h>

#define FACE_FOCUSED 100
#define FACE_PRESSED 200
#define FACE_DISABLED 300

/* Sets *lpnFace to the face id for the button's id and state; FALSE when the request asks for
   no drawing at all. */
BOOL CHOOSEFACE(UINT itemAction, UINT itemState, UINT nCtlID, UINT FAR *lpnFace);

#endif
