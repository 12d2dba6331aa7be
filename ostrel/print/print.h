/* The print engine: page format, page layout, header and footer, text files, print jobs. */
#ifndef OSTREL_PRINT_PRINT_H
#define OSTREL_PRINT_PRINT_H

#include <string.h>
#include <time.h>
#include <windows.h>

/* What the user sets for a page. The six texts are also addressed by index (0 header ... 5 bottom). */
typedef struct tagPAGEFORMAT {
    union {
        char szText[6][150];
        struct {
            char szHeader[150];
            char szFooter[150];
            char szLeft[150];   /* margins in inches, written with the locale's separator */
            char szRight[150];
            char szTop[150];
            char szBottom[150];
        };
    };
    int16_t bExpandTabs;
    int16_t nTabSize;
    char szDecimal[4];
} PAGEFORMAT;

extern PAGEFORMAT pageFormat;

#define TEXT_HEADER 0
#define TEXT_FOOTER 1
#define TEXT_LEFT 2
#define TEXT_BOTTOM 5

/* The page geometry of the current printer in device units, and the printer font. */
typedef struct tagLAYOUT {
    int16_t nHorzRes;
    int16_t nVertRes;
    int16_t nLogPixelsX;
    int16_t nLogPixelsY;
    int16_t nHalfInch;
    int16_t nLeftMargin;
    int16_t nRightMargin;
    int16_t nTopMargin;
    int16_t nBottomMargin;
    int16_t nLineHeight;
    int16_t nCharWidth;
    int16_t nExtLeading;
    int16_t nTabStop;
    int16_t nLinesPerPage;
    int16_t nCharsPerLine;
    HFONT hPrinterFont;
} LAYOUT;

extern LAYOUT layout;

/* The running print job; its handles are 0 between jobs. */
typedef struct tagPRINTJOB {
    HGLOBAL hLineBuf;   /* nCharsPerLine + 2 zero bytes for the header and footer line */
    uint16_t nPage;
    int16_t nStatus;    /* result of the last document start or page end; negative: printer error */
    int16_t bAbort;
    HWND hwndAbort;
    FARPROC lpfnAbortDlg;
    FARPROC lpfnAbortProc;
} PRINTJOB;

extern PRINTJOB printJob;

/* Start texts of the page format in the string table, and the header code letters. */
#define IDS_HEADER 301
#define IDS_CODES 3020

/* What SETUPPAGE measures on the printer device context. */
typedef struct tagPAGEMEASURE {
    TEXTMETRIC tm;      /* of the device context's current font */
    int nHorzRes;
    int nVertRes;
    int nLogPixelsX;
    int nLogPixelsY;
    int nBlankWidth;    /* width of one blank in that font */
} PAGEMEASURE;

int16_t INCHESTODEVICE(LPCSTR lpText, int16_t nDotsPerInch);
void READINTL(void);
void SETUPPAGE(HDC hdc);
/* SETUPPAGE's arithmetic: fills LAYOUT (all but the font) and the font attributes to request. */
void COMPUTELAYOUT(const PAGEMEASURE FAR *lpm);
/* Where a page of the current layout puts its lines, tops in device units. The body starts no
   higher than below the header line and stops above the footer line, and every line lies in the
   printable area, so that no line is drawn over another or cut off. */
typedef struct tagPAGEPLACES {
    int nHeaderY;   /* the header line */
    int nFooterY;   /* the footer line */
    int nFirstY;    /* the first text line */
    int nEndY;      /* a text line starts above this */
} PAGEPLACES;

void PLACELINES(PAGEPLACES FAR *lpPlaces);
/* Whether the layout can place a text line on a page at all. */
BOOL CANPRINT(void);

/* The clock of the header and footer codes; tests put a fixed one here. */
typedef void (*CLOCKPROC)(struct tm FAR *lptm);
extern CLOCKPROC lpfnClock;

/* Expands a header or footer template into lpLine (nCharsPerLine characters); returns its length. */
int16_t FORMATHEADER(LPCSTR lpTemplate, LPSTR lpLine);
void PRINTHEADER(HDC hdc, int16_t nWhich);

/* The device calls of printing, so that tests can record pages without a printer. */
typedef struct tagPRINTCALLS {
    BOOL (*lpfnTextOut)(HDC, int, int, LPCSTR, int);
    LONG (*lpfnTabbedTextOut)(HDC, int, int, LPCSTR, int, int, const int FAR *, int);
    int (*lpfnEscape)(HDC, int, int, LPCSTR, void FAR *);
    HGDIOBJ (*lpfnSelectObject)(HDC, HGDIOBJ);
    int (*lpfnSetBkMode)(HDC, int);
} PRINTCALLS;

extern PRINTCALLS printCalls;

int16_t PRINTDISKFILE(HDC hdc, LPCSTR lpFile);
/* The message for a printer error of a page end. */
UINT PRINTERRORMESSAGE(int16_t nStatus);

int16_t SETPRFILE(HWND hDlg, HINSTANCE hInst, LPSTR lpFile, int16_t bAll);
HWND CREATEABORTDB(HWND hDlg, HDC hdc);
BOOL PRINTABORTPROC(HDC hdc, int nCode);
BOOL ABORTDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

#endif
