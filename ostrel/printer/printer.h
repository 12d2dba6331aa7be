/* The current printer (discovery, device context) and the record of printer fonts. */
#ifndef OSTREL_PRINTER_PRINTER_H
#define OSTREL_PRINTER_PRINTER_H

#include <string.h>
#include <windows.h>

/* The current printer. szDevice holds "device,driver,port" split in place: the buffer starts with
   the device name, pszDriver and pszPort point behind the terminators written over the commas. */
typedef struct tagPRINTERINFO {
    char szDevice[151];
    LPSTR pszDriver;
    LPSTR pszPort;
    char szChosen[151];     /* the printer picked in the Installed list: a key of [devices] */
    char szPorts[151];      /* the printer's [PrinterPorts] value, split at every comma */
    LPSTR pszPortsPort;     /* its first port, or NULL */
    int16_t bUseDefault;    /* take the system default printer at the next GETPRINTERDC */
    int16_t nLevel;         /* 0 no DC, 1 no setup entry, 2 DEVICEMODE, 3 ExtDeviceMode */
    HDC hdcPrinter;
    HLOCAL hDevMode;        /* kept DEVMODE block of the driver's setup; starts with the device name */
} PRINTERINFO;

extern PRINTERINFO printerInfo;

#define MAX_FACES 200
#define MAX_SIZES 200

/* Printer faces and sizes found by enumeration, and the font attributes in force. */
typedef struct tagFONTCHOICE {
    char szFaces[MAX_FACES][32];
    BYTE bFaceCharSet[MAX_FACES];
    BYTE bFacePitchFamily[MAX_FACES];
    BYTE bFaceQuality[MAX_FACES];
    int32_t lFaceCount;
    int16_t nSizeHeight[MAX_SIZES];
    int16_t nSizeWidth[MAX_SIZES];
    int32_t lSizeCount;
    int32_t lFace;
    int32_t lSize;
    char szFace[32];
    int16_t nWeight;
    BYTE bItalic;
    BYTE bUnderline;
    BYTE bStrikeOut;
    BYTE bQuality;
    BYTE bPitchFamily;
    BYTE bPitch;
    BYTE bCharSet;
    int16_t bNoFontChosen;
} FONTCHOICE;

extern FONTCHOICE fontChoice;

/* Main dialog fields that GETPRINTERDC fills. */
#define IDC_DRIVER 8002
#define IDC_LEVEL 8003
#define IDC_STATUS 8004
#define IDC_DEVICE 8047
#define IDC_PORT 8048

#define IDS_NODC 3068

HDC GETPRINTERDC(HWND hDlg);
/* A new device context of the current printer with the kept settings; the one held so far stays
   (and is returned) when none can be made. */
HDC REOPENPRINTERDC(void);

/* Splits "device,driver,port" in place; FALSE when a field is missing or empty. */
BOOL SPLITDEVICE(LPSTR lpDevice, LPSTR FAR *lplpDriver, LPSTR FAR *lplpPort);
/* Splits a [PrinterPorts] value at every comma; returns its first port or NULL. */
LPSTR SPLITPORTS(LPSTR lpPorts);
/* A port is active when it names a real port, as in LPT1:. */
BOOL ISPORTACTIVE(LPCSTR lpPort);
/* Joins a [devices] key and its value; FALSE when the result would not fit 150 characters. */
BOOL JOINDEVICE(LPSTR lpOut, LPCSTR lpChosen, LPCSTR lpValue);
/* Drops the kept DEVMODE when it belongs to another device (exact comparison). */
void CHECKDEVMODE(LPCSTR lpDevice);
/* 1, 2 or 3 from the setup entries that the loaded driver module exports. */
int16_t DRIVERLEVEL(LPCSTR lpDriver);

/* The font dialog and its enumeration of the printer's faces and sizes. */
#define IDC_FACES 8008
#define IDC_HEIGHTS 31
#define IDC_ITALIC 8009
#define IDC_UNDERLINE 8010
#define IDC_STRIKEOUT 8011
#define IDC_PROOF 8012
#define IDC_DRAFT 8013
#define IDC_QUALITYDEFAULT 8014
#define IDC_VARIABLE 8015
#define IDC_FIXED 8016
#define IDC_PITCHDEFAULT 8017

BOOL FONTDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
/* lData's low word: 0 collects faces, 1 sizes; 0 returned stops the enumeration. */
int ENUMFUNC(const LOGFONT *lpLogFont, const TEXTMETRIC *lpMetrics, int nFontType, LPARAM lData);
void LOADFACES(HWND hDlg);
void LOADSIZES(HWND hDlg, LONG lIndex);

/* Runs the current driver's setup dialog, owned by hDlg; a confirmed result becomes hDevMode.
   TRUE when the driver's settings may have changed (so that a new device context is due). */
BOOL GETPRINTERINITDATA(HWND hDlg);
/* The driver's file name ("NAME.drv") into 32 bytes; FALSE for a name the program never loads
   (longer than 27 characters, or naming a path). */
BOOL DRIVERFILENAME(LPSTR lpOut, LPCSTR lpDriver);

#endif
