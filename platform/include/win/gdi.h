/* GDI: device contexts, drawing objects, raster drawing, text and fonts, bitmaps. */
#ifndef WIN_GDI_H
#define WIN_GDI_H

#include "win/types.h"

/* Declares the C interface through which programs draw: a program obtains an HDC, selects pens,
   brushes, fonts and bitmaps into it, sets its attributes and then calls the drawing and text
   functions. The structures describe objects to be created or receive data about existing ones.
   Some constants are plain choices, such as the mapping modes, and others are bits to combine,
   such as the text alignment and the raster capabilities. Several calls return two numbers packed
   into one 32-bit value by MAKELONG, such as a width and a height. */
WINAPI_BEGIN

/* ---- Stock objects ---- */
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16

/* ---- Pens, brushes ---- */
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3

typedef struct tagLOGPEN {
    /* The raster devices draw the dashed and dotted styles only with a pen one pixel wide; wider
       pens come out solid. */
    UINT lopnStyle;
    /* A POINT by its type, but only x carries the width; y is not used. */
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN, *LPLOGPEN;

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    int lbHatch;
} LOGBRUSH, *LPLOGBRUSH;

/* ---- Fonts ---- */
#define LF_FACESIZE 32

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2

/* Pitch sits in the low bits and the family in the high four, so one byte holds both: FIXED_PITCH
   | FF_MODERN is 0x31. */
#define DEFAULT_PITCH 0
/* A set low bit asks for fixed pitch here, whereas in tmPitchAndFamily it reports variable pitch,
   so the two bytes cannot be compared directly. */
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

typedef struct tagLOGFONT {
    /* A positive height asks for the whole cell, a negative one for the characters without the
       internal leading, and 0 for a default size. */
    int lfHeight;
    /* 0 lets the width follow from the height. */
    int lfWidth;
    /* In tenths of a degree: 900 is a quarter turn. */
    int lfEscapement;
    int lfOrientation;
    int lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
} LOGFONT, *LPLOGFONT;

typedef struct tagTEXTMETRIC {
    /* The height of the cell, ascent plus descent. Text aligned to the bottom is moved up by this
       much, and text aligned to the baseline by tmAscent. */
    int tmHeight;
    int tmAscent;
    int tmDescent;
    /* Internal leading is already part of tmHeight; external leading is not and has to be added
       between lines. */
    int tmInternalLeading;
    int tmExternalLeading;
    /* Eight of these make the default distance between tab stops. */
    int tmAveCharWidth;
    int tmMaxCharWidth;
    int tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily; /* low bit set: variable pitch, as Windows reports it */
    BYTE tmCharSet;
    int tmOverhang;
    int tmDigitizedAspectX;
    int tmDigitizedAspectY;
} TEXTMETRIC, *LPTEXTMETRIC;

/* The callback of EnumFonts: LOGFONT, TEXTMETRIC, font type, the caller's data. */
typedef int (*FONTENUMPROC)(const LOGFONT *, const TEXTMETRIC *, int, LPARAM);
typedef FONTENUMPROC OLDFONTENUMPROC;

/* ---- Bitmaps ---- */
typedef struct tagBITMAP {
    int bmType;
    int bmWidth;
    int bmHeight;
    int bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    void *bmBits;
} BITMAP, *LPBITMAP;

#pragma pack(push, 1)
/* Packed because it mirrors the header in a BMP file: the DWORD bfSize follows directly at offset
   2, which makes 14 bytes. With natural alignment it would be 16, and a header read straight from
   a file would land in the wrong fields. */
typedef struct tagBITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
} BITMAPFILEHEADER;
#pragma pack(pop)

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    /* Positive for a bitmap whose first row in memory is the bottom one. */
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    /* 0 stands for the full table of the bit depth, such as 256 entries at 8 bits. */
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER;

/* Blue comes first in memory, the reverse of a COLORREF, whose lowest byte is red. */
typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    /* Stands for a table of varying length: the caller allocates room for all its colours behind
       the header, so sizeof(BITMAPINFO) counts just one of them. */
    RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO;

#define BI_RGB 0
#define CBM_INIT 0x04L
#define DIB_RGB_COLORS 0

/* ---- Raster operations ---- */
#define SRCCOPY 0x00CC0020UL
/* Bits 16 to 23 are the truth table of the operation and follow from pattern 0xF0, source 0xCC and
   destination 0xAA: SRCPAINT is 0xCC | 0xAA = 0xEE, SRCAND 0xCC & 0xAA = 0x88 and PATINVERT 0xF0 ^
   0xAA = 0x5A. */
#define SRCPAINT 0x00EE0086UL
#define SRCAND 0x008800C6UL
#define SRCINVERT 0x00660046UL
#define NOTSRCCOPY 0x00330008UL
#define PATCOPY 0x00F00021UL
#define PATINVERT 0x005A0049UL
#define DSTINVERT 0x00550009UL
#define BLACKNESS 0x00000042UL
#define WHITENESS 0x00FF0062UL

/* Each code is one more than a truth table of pen 1100 and destination 1010 in binary: R2_XORPEN
   is 0110 + 1 = 7 and R2_COPYPEN is 1100 + 1 = 13. The values must keep this order. */
#define R2_BLACK 1
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOP 11
#define R2_COPYPEN 13
#define R2_WHITE 16

/* ---- DC attributes ---- */
#define TRANSPARENT 1
#define OPAQUE 2

/* What StretchBlt does with the rows and columns a shrink drops. */
#define BLACKONWHITE 1 /* AND them into the kept ones: black survives */
#define WHITEONBLACK 2 /* OR them: white survives */
#define COLORONCOLOR 3 /* drop them */
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR

/* One logical unit is one pixel, so widths need no scaling. */
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

/* Three independent fields share this word: bit 0 for the current position, bits 1 and 2 for the
   horizontal and bits 3 and 4 for the vertical alignment. The names worth 0 cannot be tested with
   &, and TA_CENTER and TA_BASELINE need all their bits compared, since each includes the bit of a
   neighbour. */
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

/* Both options work on the rectangle given to ExtTextOut and have no effect when it is null. */
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

/* ---- Device capabilities ---- */
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
/* Pixels per logical inch, used to turn point sizes into heights: 10 points at 96 are 10 * 96 /
   72, about 13 pixels. */
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108

/* Answers to the TECHNOLOGY query. They share the DT_ prefix with the DrawText formats below but
   not their meaning: DT_RASDISPLAY and DT_CENTER are both 1. */
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define DT_CHARSTREAM 4

/* Bits of the RASTERCAPS answer, to be tested with &. */
#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_STRETCHBLT 0x0800

/* ---- Regions (clipping) ---- */
#define ERROR 0
/* Results of the clipping calls: nothing left, a single rectangle, or more than one. Cutting a
   hole from the middle of a rectangle leaves a complex region. */
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

/* ---- Device contexts ---- */
WINAPI_EXPORT HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR port, const void FAR *initData);
WINAPI_EXPORT HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR port, const void FAR *initData);
WINAPI_EXPORT HDC CreateCompatibleDC(HDC hdc);
WINAPI_EXPORT BOOL DeleteDC(HDC hdc);
WINAPI_EXPORT int SaveDC(HDC hdc);
/* Takes the level that SaveDC returned, or -1 for the state saved last. */
WINAPI_EXPORT BOOL RestoreDC(HDC hdc, int saved);
WINAPI_EXPORT int GetDeviceCaps(HDC hdc, int index);

/* ---- Objects ---- */
WINAPI_EXPORT HGDIOBJ GetStockObject(int index);
WINAPI_EXPORT HPEN CreatePen(int style, int width, COLORREF color);
WINAPI_EXPORT HPEN CreatePenIndirect(const LOGPEN FAR *lp);
WINAPI_EXPORT HBRUSH CreateSolidBrush(COLORREF color);
WINAPI_EXPORT HBRUSH CreatePatternBrush(HBITMAP bmp);
WINAPI_EXPORT HBRUSH CreateBrushIndirect(const LOGBRUSH FAR *lb);
WINAPI_EXPORT HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                               BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                               BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                               BYTE pitchAndFamily, LPCSTR face);
WINAPI_EXPORT HFONT CreateFontIndirect(const LOGFONT FAR *lf);
WINAPI_EXPORT HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
WINAPI_EXPORT HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void FAR *bits);
/* The bits are used for the contents only when init is CBM_INIT. */
WINAPI_EXPORT HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER FAR *header, DWORD init,
                                     const void FAR *bits, const BITMAPINFO FAR *info, UINT usage);
/* Returns the object selected before. The caller keeps it and selects it back before deleting its
   own, because an object must not be deleted while a DC holds it. */
WINAPI_EXPORT HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
WINAPI_EXPORT BOOL DeleteObject(HGDIOBJ obj);
WINAPI_EXPORT int GetObject(HGDIOBJ obj, int size, void FAR *out);
WINAPI_EXPORT BOOL UnrealizeObject(HGDIOBJ obj);
WINAPI_EXPORT DWORD SetBrushOrg(HDC hdc, int x, int y); /* previous origin, MAKELONG(x, y) */
WINAPI_EXPORT DWORD GetBrushOrg(HDC hdc);
/* Number of live GDI objects (not stock objects), for tests of leaks. */
WINAPI_EXPORT int GdiObjectCount(void);

/* ---- Attributes ---- */
WINAPI_EXPORT int SetBkMode(HDC hdc, int mode);
WINAPI_EXPORT int GetBkMode(HDC hdc);
WINAPI_EXPORT COLORREF SetBkColor(HDC hdc, COLORREF c);
WINAPI_EXPORT COLORREF GetBkColor(HDC hdc);
WINAPI_EXPORT COLORREF SetTextColor(HDC hdc, COLORREF c);
WINAPI_EXPORT COLORREF GetTextColor(HDC hdc);
WINAPI_EXPORT int SetROP2(HDC hdc, int mode);
WINAPI_EXPORT int SetStretchBltMode(HDC hdc, int mode);
WINAPI_EXPORT int GetStretchBltMode(HDC hdc);
WINAPI_EXPORT int SetMapMode(HDC hdc, int mode);
WINAPI_EXPORT int GetMapMode(HDC hdc);
WINAPI_EXPORT BOOL DPtoLP(HDC hdc, LPPOINT pts, int count);
WINAPI_EXPORT BOOL LPtoDP(HDC hdc, LPPOINT pts, int count);
WINAPI_EXPORT DWORD SetWindowOrg(HDC hdc, int x, int y);
WINAPI_EXPORT DWORD SetViewportOrg(HDC hdc, int x, int y);
WINAPI_EXPORT UINT SetTextAlign(HDC hdc, UINT align);
WINAPI_EXPORT UINT GetTextAlign(HDC hdc);
WINAPI_EXPORT int SetTextCharacterExtra(HDC hdc, int extra);
WINAPI_EXPORT DWORD GetCurrentPosition(HDC hdc);

/* ---- Clipping ---- */
WINAPI_EXPORT int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
WINAPI_EXPORT int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
WINAPI_EXPORT int GetClipBox(HDC hdc, LPRECT rc);

/* ---- Drawing ---- */
WINAPI_EXPORT DWORD MoveTo(HDC hdc, int x, int y); /* previous position, MAKELONG(x, y) */
/* The end point itself is not drawn, so joined lines do not paint their shared point twice, which
   would show with R2_XORPEN. */
WINAPI_EXPORT BOOL LineTo(HDC hdc, int x, int y);
WINAPI_EXPORT BOOL Polyline(HDC hdc, const POINT FAR *pts, int count);
/* Right and bottom lie outside the shape: 0, 0, 10, 10 covers the pixels 0 to 9. */
WINAPI_EXPORT BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
WINAPI_EXPORT BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
WINAPI_EXPORT BOOL Polygon(HDC hdc, const POINT FAR *pts, int count);
WINAPI_EXPORT int FillRect(HDC hdc, LPCRECT rc, HBRUSH br);
WINAPI_EXPORT int FrameRect(HDC hdc, LPCRECT rc, HBRUSH br);
/* Inverting the same rectangle a second time restores it. */
WINAPI_EXPORT void InvertRect(HDC hdc, LPCRECT rc);
WINAPI_EXPORT BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
WINAPI_EXPORT BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
WINAPI_EXPORT BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                              DWORD rop);
WINAPI_EXPORT COLORREF SetPixel(HDC hdc, int x, int y, COLORREF c);
WINAPI_EXPORT COLORREF GetPixel(HDC hdc, int x, int y);
WINAPI_EXPORT BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
/* Drawn by exclusive or, so a second call with the same rectangle removes it. */
WINAPI_EXPORT void DrawFocusRect(HDC hdc, LPCRECT rc);

/* ---- Text ---- */
WINAPI_EXPORT BOOL TextOut(HDC hdc, int x, int y, LPCSTR s, int count);
WINAPI_EXPORT BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, LPCRECT rc, LPCSTR s, UINT count,
                              const int FAR *dx);
/* Returns MAKELONG(width, height) of the text drawn. */
WINAPI_EXPORT LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR s, int count, int nTabs,
                                 const int FAR *tabs, int tabOrigin);
WINAPI_EXPORT DWORD GetTabbedTextExtent(HDC hdc, LPCSTR s, int count, int nTabs, const int FAR *tabs);
WINAPI_EXPORT DWORD GetTextExtent(HDC hdc, LPCSTR s, int count); /* MAKELONG(width, height) */
WINAPI_EXPORT BOOL GetTextExtentPoint(HDC hdc, LPCSTR s, int count, LPSIZE size);
WINAPI_EXPORT BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm);
WINAPI_EXPORT int GetTextFace(HDC hdc, int size, LPSTR out);
WINAPI_EXPORT int EnumFonts(HDC hdc, LPCSTR face, FONTENUMPROC proc, LPARAM data);

/* DT_TOP and DT_LEFT are 0 and thus mean that no other alignment bit of their direction is set. */
#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
/* DT_VCENTER and DT_BOTTOM take effect only together with this. */
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_TABSTOP 0x0080
#define DT_NOCLIP 0x0100
#define DT_EXTERNALLEADING 0x0200
/* Measures without drawing and writes the size into the rectangle, which is why DrawText takes a
   writable one. */
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800
WINAPI_EXPORT int DrawText(HDC hdc, LPCSTR s, int count, LPRECT rc, UINT format);

/* ---- Bitmap and icon resources ---- */
WINAPI_EXPORT HBITMAP LoadBitmap(HINSTANCE inst, LPCSTR name);
/* The number travels in place of the name pointer, so such a name must not be read as a string. */
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
WINAPI_EXPORT HICON LoadIcon(HINSTANCE inst, LPCSTR name); /* inst 0: the system icons above */
WINAPI_EXPORT BOOL DestroyIcon(HICON icon);

WINAPI_END

#endif
