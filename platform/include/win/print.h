/* Printing: escapes, DEVMODE, the driver setup entries and their modes. */
#ifndef WIN_PRINT_H
#define WIN_PRINT_H

#include "win/types.h"

WINAPI_BEGIN

/* ---- Escapes ---- */
#define NEWFRAME 1
#define ABORTDOC 2
#define NEXTBAND 3
#define SETCOLORTABLE 4
#define GETCOLORTABLE 5
#define FLUSHOUTPUT 6
#define DRAFTMODE 7
#define QUERYESCSUPPORT 8
#define SETABORTPROC 9
#define STARTDOC 10
#define ENDDOC 11
#define GETPHYSPAGESIZE 12
#define GETPRINTINGOFFSET 13
#define GETSCALINGFACTOR 14
#define SETCOPYCOUNT 17
#define GETTECHNOLOGY 20
#define GETPAIRKERNTABLE 257

#define SP_NOTREPORTED 0x4000
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)

/* inData: for SETABORTPROC the abort procedure itself (an ABORTPROC cast to a pointer);
   for STARTDOC the document name, count its length. */
WINAPI_EXPORT int Escape(HDC hdc, int escape, int count, LPCSTR inData, void FAR *outData);
WINAPI_EXPORT int SetAbortProc(HDC hdc, ABORTPROC proc);

/* ---- DEVMODE: the 32-byte device name first, then fields of this layer's drivers ---- */
#define CCHDEVICENAME 32
#define DM_SPECVERSION 0x0300

#define DM_ORIENTATION 0x0000001L
#define DM_PAPERSIZE 0x0000002L
#define DM_PAPERLENGTH 0x0000004L
#define DM_PAPERWIDTH 0x0000008L
#define DM_SCALE 0x0000010L
#define DM_NUP 0x0000040L /* dmNup and dmNupFrame */
#define DM_COPIES 0x0000100L
#define DM_DEFAULTSOURCE 0x0000200L
#define DM_PRINTQUALITY 0x0000400L
#define DM_COLOR 0x0000800L
#define DM_DUPLEX 0x0001000L

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMPAPER_LETTER 1
#define DMPAPER_LEGAL 5
#define DMPAPER_A4 9
#define DMDUP_SIMPLEX 1
#define DMDUP_VERTICAL 2   /* two-sided, turned over on the long edge */
#define DMDUP_HORIZONTAL 3 /* two-sided, turned over on the short edge */
#define DMRES_DRAFT (-1)
#define DMRES_LOW (-2)
#define DMRES_MEDIUM (-3)
#define DMRES_HIGH (-4)

typedef struct tagDEVMODE {
    char dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength; /* tenths of a millimetre */
    short dmPaperWidth;
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality; /* dots per inch when positive */
    short dmColor;
    short dmDuplex;
    short dmNup;      /* pages placed on each sheet: 1, 2 or 4 */
    short dmNupFrame; /* nonzero: a thin frame around each page on the sheet */
} DEVMODE, *LPDEVMODE;

/* ---- Driver setup entries ---- */
#define DM_UPDATE 1
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
#define DM_IN_BUFFER DM_MODIFY
#define DM_IN_PROMPT DM_PROMPT
#define DM_OUT_BUFFER DM_COPY
#define DM_OUT_DEFAULT DM_UPDATE

typedef int (*LPFNDEVMODE)(HWND owner, HINSTANCE module, LPDEVMODE out, LPCSTR device, LPCSTR port,
                           LPDEVMODE in, LPCSTR profile, WORD mode);
typedef void (*LPFNDEVICEMODE)(HWND owner, HINSTANCE module, LPCSTR device, LPCSTR port);

WINAPI_END

#endif
