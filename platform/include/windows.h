/* The Windows 3.x API of this platform layer: the one header programs and drivers include. */
#ifndef WINDOWS_H
#define WINDOWS_H

#include "win/types.h"
#include "win/kernel.h"
#include "win/gdi.h"
#include "win/user.h"
#include "win/print.h"

WINAPI_BEGIN
/* A program's Windows entry. Started outside a session, the program's DOS entry runs instead, when it
   has one (see win/dosentry.h). */
int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
WINAPI_END

#endif
