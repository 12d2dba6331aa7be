/* The library's start-up routine: it holds only bitmaps, so there is nothing to set up. */
#include <windows.h>

extern "C" WINAPI_EXPORT int PASCAL LibMain(HINSTANCE hInstance, WORD wDataSeg, WORD cbHeapSize, LPSTR lpszCmdLine)
{
    return 1;
}
