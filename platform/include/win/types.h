/* Basic types, handles and packing macros of the Windows 3.x API as this layer provides it. */
#ifndef WIN_TYPES_H
#define WIN_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define WINAPI_BEGIN extern "C" {
#define WINAPI_END }
#else
#define WINAPI_BEGIN
#define WINAPI_END
#endif

/* Calling-convention words are kept so that code reads as it did; they mean nothing here. */
#define FAR
#define NEAR
#define PASCAL
#define CALLBACK
#define WINAPI
#define EXPORT
#define _export

/* Shared-object visibility for the layer's API. */
#define WINAPI_EXPORT __attribute__((visibility("default")))

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef unsigned int UINT;
typedef char CHAR;
typedef uint32_t COLORREF;

/* WPARAM is 16 bits as in Windows 3.x; LPARAM and LRESULT are wide enough to carry a pointer. */
typedef uint16_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

typedef char *LPSTR, *PSTR, *NPSTR;
typedef const char *LPCSTR, *PCSTR;
typedef void *LPVOID;
typedef const void *LPCVOID;
typedef BYTE *LPBYTE;
typedef WORD *LPWORD;
typedef DWORD *LPDWORD;
typedef int *LPINT;
typedef LONG *LPLONG;

/* Handles are 16-bit values, so that MAKELONG/LOWORD/HIWORD packing works unchanged. */
typedef uint16_t HANDLE;
typedef HANDLE HWND;
typedef HANDLE HDC;
typedef HANDLE HGDIOBJ;
typedef HANDLE HPEN;
typedef HANDLE HBRUSH;
typedef HANDLE HFONT;
typedef HANDLE HBITMAP;
typedef HANDLE HRGN;
typedef HANDLE HPALETTE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HANDLE HINSTANCE;
typedef HANDLE HMODULE;
typedef HANDLE HTASK;
typedef HANDLE HICON;
typedef HANDLE HCURSOR;
typedef HANDLE HMENU;
typedef HANDLE HRSRC;
typedef HANDLE GLOBALHANDLE;
typedef HANDLE LOCALHANDLE;
typedef HANDLE ATOM;

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef int (*FARPROC)(void);
typedef BOOL (*ABORTPROC)(HDC, int);

#define TRUE 1
#define FALSE 0
#ifndef NULL
#define NULL 0
#endif

#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | (((DWORD)((WORD)(hi))) << 16)))
#define MAKEWORD(lo, hi) ((WORD)(((BYTE)(lo)) | (((WORD)((BYTE)(hi))) << 8)))
#define LOWORD(l) ((WORD)((DWORD)(l) & 0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
#define LOBYTE(w) ((BYTE)((w) & 0xFF))
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))
#define MAKELPARAM(lo, hi) ((LPARAM)MAKELONG(lo, hi))
#define MAKELRESULT(lo, hi) ((LRESULT)MAKELONG(lo, hi))

/* A numeric resource id travels in a name pointer whose value is below 0x10000. */
#define MAKEINTRESOURCE(i) ((LPSTR)(uintptr_t)((WORD)(i)))
#define IS_INTRESOURCE(p) (((uintptr_t)(p)) >> 16 == 0)

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))

typedef struct tagPOINT {
    int x;
    int y;
} POINT, *LPPOINT;

typedef struct tagSIZE {
    int cx;
    int cy;
} SIZE, *LPSIZE;

typedef struct tagRECT {
    int left;
    int top;
    int right;
    int bottom;
} RECT, *LPRECT;
typedef const RECT *LPCRECT;

#endif
