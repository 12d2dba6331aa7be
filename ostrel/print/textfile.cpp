/* PRINTDISKFILE: one text file, page by page, with header, footer and printer errors reported. */
#include "ostrel/print/print.h"
#include "ostrel/shell/shell.h"

static LONG PLATFORMTABBEDTEXTOUT(HDC hdc, int x, int y, LPCSTR lp, int n, int nTabs, const int FAR *lpTabs,
                                  int nOrigin)
{
    return TabbedTextOut(hdc, x, y, lp, n, nTabs, lpTabs, nOrigin);
}

static int PLATFORMESCAPE(HDC hdc, int nEscape, int nCount, LPCSTR lpIn, void FAR *lpOut)
{
    return Escape(hdc, nEscape, nCount, lpIn, lpOut);
}

PRINTCALLS printCalls = {
    .lpfnTextOut = TextOut,
    .lpfnTabbedTextOut = PLATFORMTABBEDTEXTOUT,
    .lpfnEscape = PLATFORMESCAPE,
    .lpfnSelectObject = SelectObject,
    .lpfnSetBkMode = SetBkMode,
};

#define LINE_BYTES 512

UINT PRINTERRORMESSAGE(int16_t nStatus)
{
    switch (nStatus) {
    case SP_ERROR:
        return IDS_GENERALERROR;
    case SP_APPABORT:
        return IDS_USERABORT;
    case SP_USERABORT:
        return IDS_MANAGERABORT;
    case SP_OUTOFDISK:
        return IDS_OUTOFDISK;
    case SP_OUTOFMEMORY:
        return IDS_OUTOFMEMORY;
    }
    return IDS_UNKNOWNERROR;
}

/* Reads the next piece of text: a line with its line feed, or 511 characters of a longer one.
   Returns 1 for a piece, 0 at the end of the file, -1 on a read error. */
static int READLINE(TEXTFILE *f, LPSTR lpBuf)
{
    if (TextGets(lpBuf, LINE_BYTES, f))
        return 1;
    return TextError(f) ? -1 : 0;
}

/* The printed part of a piece ends at its first carriage return, line feed or NUL. None of these
   bytes occurs inside a character of more than one byte, so the bytes are searched directly; the
   piece always ends with a NUL within the buffer. */
static int PRINTEDLENGTH(LPCSTR lpBuf)
{
    int n = (int)strcspn(lpBuf, "\r\n");
    return n < LINE_BYTES - 1 ? n : LINE_BYTES - 1;
}

static void DRAWLINE(HDC hdc, int y, LPCSTR lpBuf)
{
    int n = PRINTEDLENGTH(lpBuf);
    if (n == 0)
        return;
    if (pageFormat.bExpandTabs) {
        int nTab = layout.nTabStop;
        printCalls.lpfnTabbedTextOut(hdc, layout.nLeftMargin, y, lpBuf, n, nTab > 0 ? 1 : 0,
                                     nTab > 0 ? &nTab : NULL, layout.nLeftMargin);
    } else {
        printCalls.lpfnTextOut(hdc, layout.nLeftMargin, y, lpBuf, n);
    }
}

/* Text is drawn without a background: a run's box would erase the ink of a line it touches. */
static void STARTPAGE(HDC hdc)
{
    printCalls.lpfnSetBkMode(hdc, TRANSPARENT);
    PRINTHEADER(hdc, 0);
}

int16_t PRINTDISKFILE(HDC hdc, LPCSTR lpFile)
{
    static char szLine[LINE_BYTES];
    PAGEPLACES places;
    int nRead;

    PLACELINES(&places);
    int y = places.nFirstY;
    printJob.nPage = 1;

    TEXTFILE *f = TextOpen(lpFile, "r");
    if (!f) {
        /* The document started for it would stay open on the printer and refuse every later one. */
        printCalls.lpfnEscape(hdc, ABORTDOC, 0, NULL, NULL);
        SHOWMESSAGE(GetActiveWindow(), MB_ICONEXCLAMATION, IDS_CANTOPEN, (LPSTR)szFileName);
        return 0;
    }

    /* A page is ended only once the next line is known to exist, so that no page carries only its
       header and footer (an empty file still gets its one page). */
    nRead = READLINE(f, szLine);
    for (;;) {
        int nLines = 0;
        STARTPAGE(hdc);
        while (nRead > 0 && y < places.nEndY) {
            DRAWLINE(hdc, y, szLine);
            y += layout.nLineHeight;
            nLines++;
            nRead = READLINE(f, szLine);
        }
        PRINTHEADER(hdc, 1);
        if (nRead <= 0)
            break;
        if (nLines == 0) {
            /* A page without room for a line would be followed by such pages for ever. */
            TextClose(f);
            printCalls.lpfnEscape(hdc, ABORTDOC, 0, NULL, NULL);
            SHOWMESSAGE(GetActiveWindow(), MB_ICONEXCLAMATION, IDS_NOROOM, (LPSTR)szFileName);
            return 0;
        }

        printJob.nPage++;
        y = places.nFirstY;
        printJob.nStatus = (int16_t)printCalls.lpfnEscape(hdc, NEWFRAME, 0, NULL, NULL);
        if (printJob.nStatus < 0)
            break;
        if (printJob.bAbort) {
            TextClose(f);
            printCalls.lpfnEscape(hdc, ENDDOC, 0, NULL, NULL);
            return 1;
        }
        printCalls.lpfnSelectObject(hdc, layout.hPrinterFont);
    }
    TextClose(f);

    if (printJob.nStatus < 0) {
        SHOWMESSAGE(GetActiveWindow(), MB_ICONEXCLAMATION, PRINTERRORMESSAGE(printJob.nStatus),
                    (LPSTR)szFileName);
        return 0;
    }
    if (nRead < 0) {
        /* Not the end of the file: the document is dropped rather than delivered cut short. */
        printCalls.lpfnEscape(hdc, ABORTDOC, 0, NULL, NULL);
        SHOWMESSAGE(GetActiveWindow(), MB_ICONEXCLAMATION, IDS_CANTREAD, (LPSTR)szFileName);
        return 0;
    }
    printCalls.lpfnEscape(hdc, NEWFRAME, 0, NULL, NULL);
    printCalls.lpfnEscape(hdc, ENDDOC, 0, NULL, NULL);
    return 1;
}
