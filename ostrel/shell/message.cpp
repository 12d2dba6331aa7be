/* SHOWMESSAGE: a string-table message, formatted, under the title "Print File", after a beep. */
#include "ostrel/shell/shell.h"

void SHOWMESSAGE(HWND hOwner, UINT wStyle, UINT wMessage, ...)
{
    char szFormat[256];
    char szText[256];
    /* wvsprintf writes up to 1024 bytes; format there and keep what fits the box's text. */
    char szWide[1025];
    va_list args;

    szFormat[0] = '\0';
    LoadString(hInstMain, wMessage, szFormat, sizeof szFormat);
    va_start(args, wMessage);
    wvsprintf(szWide, szFormat, args);
    va_end(args);
    lstrcpyn(szText, szWide, sizeof szText);

    szFormat[0] = '\0';
    LoadString(hInstMain, IDS_TITLE, szFormat, sizeof szFormat);
    MessageBeep(0);
    MessageBox(hOwner, szText, szFormat, wStyle);
}
