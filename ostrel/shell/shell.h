/* The application shell's program-wide values and routines. */
#ifndef OSTREL_SHELL_SHELL_H
#define OSTREL_SHELL_SHELL_H

#include <string.h>
#include <windows.h>

extern HINSTANCE hInstMain;   /* the program's instance */
extern HINSTANCE hLibrary;    /* PELLUM.DLL; below 32 when it could not be loaded */
extern char szFileName[151];  /* the command line at start, then the file to print */

/* Entry points of the look's hooks, made by WinMain for the whole run. */
extern FARPROC lpfnCtlColor;
extern FARPROC lpfnCtlRepaint;
extern FARPROC lpfnResetColors;
extern FARPROC lpfnDrawBmButton;

/* Routines become procedure instances and back; the casts pass through the one function type that
   converts to every other without complaint. */
#define TOFARPROC(f) ((FARPROC)(void (*)(void))(f))
#define FROMFARPROC(type, f) ((type)(void (*)(void))(f))

/* The print queue, as counted at its last refresh. */
extern int32_t lQueueCount;
extern int32_t lQueueCurrent;

/* Commands shared between the program's parts. */
#define ID_IGNORE 5
#define ID_ALL 8
#define ID_HANDOFF 50
#define ID_CLOSE 90
#define ID_NAMETOOLONG 91
#define IDM_ABOUT 5080

/* Controls of the main dialog. */
#define IDC_QUEUE 2000
#define IDC_ITEM 2078
#define IDC_COUNT 2079
#define IDC_INSTALLED 8005
#define IDC_FACE 8006
#define IDC_FONTS 8007
#define IDC_OPTIONS 8018
#define IDC_SETUP 8020
#define IDC_DEFAULT 8021
#define IDC_CONTROLPANEL 5011
#define IDC_ABOUT 5081

/* Message numbers of the string table. */
#define IDS_TITLE 3000
#define IDS_CANTOPEN 3002
#define IDS_CANTREAD 3003
#define IDS_NOFILE 3007
#define IDS_NOMEMORY 3015
#define IDS_CANTPRINT 3061
#define IDS_GENERALERROR 3062
#define IDS_USERABORT 3063
#define IDS_MANAGERABORT 3064
#define IDS_OUTOFDISK 3065
#define IDS_OUTOFMEMORY 3066
#define IDS_UNKNOWNERROR 3067
#define IDS_NAMETOOLONG 3069
#define IDS_NOROOM 3070

/* The longest file name the queue and szFileName take. */
#define MAX_FILENAME 149

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
BOOL MAINDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ABOUTDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

void UPDATEQUEUE(HWND hDlg);
/* Which entry is current after a refresh: the combo box's own, or the one that took the place of
   a deleted entry, or the last; 0 for an empty queue. */
int32_t QUEUECURRENT(int32_t lCount, int32_t lSelected, int32_t lPrevious);

void SHOWMESSAGE(HWND hOwner, UINT wStyle, UINT wMessage, ...);

BOOL CENTERDIALOG(HWND hDlg, HWND hParent);
/* The top-left corner CENTERDIALOG chooses; lprcParent NULL centres on the screen. */
POINT CENTERPOINT(int cxScreen, int cyScreen, const RECT FAR *lprcDlg, const RECT FAR *lprcParent);

/* Calls through the look's entry points; each does nothing while its entry point is missing. */
HBRUSH HOOKCTLCOLOR(HWND hDlg, WPARAM wParam, LPARAM lParam);
BOOL HOOKCTLREPAINT(HWND hDlg, WPARAM wParam, LPARAM lParam);
void HOOKRESETCOLORS(void);
void HOOKDRAWBMBUTTON(const DRAWITEMSTRUCT FAR *lpdis);

/* The page options dialog. */
#define IDC_HEADERTEXT 8023
#define IDC_LEFTMARGIN 8025
#define IDC_RIGHTMARGIN 8026
#define IDC_TOPMARGIN 8027
#define IDC_BOTTOMMARGIN 8028
#define IDC_EXPANDTABS 8034
#define IDC_TABSIZE 9035
#define IDC_LINESPERPAGE 8036

BOOL PAGEFORMATDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
/* 1 margins fit; 0 the two of one direction leave no room; -id of the first field at fault. */
int16_t CHECKMARGINS(HWND hDlg);
/* The same check over the texts of Left, Right, Top and Bottom. */
int16_t CHECKMARGINTEXTS(LPCSTR FAR *lplpText);

#endif
