/* KERNEL: memory, profile, modules, resources, strings, files, procedure instances, small services. */
#ifndef WIN_KERNEL_H
#define WIN_KERNEL_H

#include <stdarg.h>
#include <stdio.h>
#include "win/types.h"

WINAPI_BEGIN

/* ---- Global and local memory ----
   Blocks live behind 16-bit handles. A moveable block has a lock count (GlobalFlags' low byte) and
   never moves while locked; a fixed block's count stays 0. Freeing a locked block fails (the handle
   comes back). Global blocks stop at about 16 MB, local ones at 0xFFF0 bytes. Allocations can be
   made to fail for tests: WIN_FAIL_ALLOC, see platform/kernel/faults.h. */
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
#define LMEM_DISCARDABLE 0x0F00
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

WINAPI_EXPORT HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
WINAPI_EXPORT HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD bytes, UINT flags);
WINAPI_EXPORT void FAR *GlobalLock(HGLOBAL h);
WINAPI_EXPORT BOOL GlobalUnlock(HGLOBAL h);
WINAPI_EXPORT HGLOBAL GlobalFree(HGLOBAL h); /* 0 on success, the handle on failure */
WINAPI_EXPORT DWORD GlobalSize(HGLOBAL h);
WINAPI_EXPORT DWORD GlobalHandle(UINT selector_or_ptr_low); /* low word: the handle */
WINAPI_EXPORT HGLOBAL GlobalHandleOf(const void *p);        /* the block a pointer points into, or 0 */
WINAPI_EXPORT UINT GlobalFlags(HGLOBAL h);                  /* low byte: lock count */

WINAPI_EXPORT HLOCAL LocalAlloc(UINT flags, UINT bytes);
WINAPI_EXPORT HLOCAL LocalReAlloc(HLOCAL h, UINT bytes, UINT flags);
WINAPI_EXPORT void NEAR *LocalLock(HLOCAL h);
WINAPI_EXPORT BOOL LocalUnlock(HLOCAL h);
WINAPI_EXPORT HLOCAL LocalFree(HLOCAL h);
WINAPI_EXPORT UINT LocalSize(HLOCAL h);
WINAPI_EXPORT UINT LocalFlags(HLOCAL h);

/* ---- Profile (WIN.INI) ----
   WIN.INI is $WINDIR/WIN.INI, by default ${XDG_CONFIG_HOME:-$HOME/.config}/ostrel/WIN.INI (found
   DOS-style); without one a built-in profile is served. Sections and keys ignore case; values are
   trimmed; a null key lists the section's key names, each terminated, ended by an empty name (a cut
   list ends in two terminators and returns size - 2). Values come back as written: a "~" in a port
   value is left for the reader to expand. A leading UTF-8 byte order mark is not part of the text.
   A WIN.INI that is not a plain file (a FIFO, a device, also behind a link), larger than 1 MB or
   unreadable is an empty profile, and why is told once (stderr, event log, a box in a program that
   waits for input). WriteProfileString writes a new file atomically, creating it from the built-in
   profile the first time, under a lock that writers of the same directory take in turn (waiting
   at most 10 s); a null value deletes the key, a null key the section. */
WINAPI_EXPORT int GetProfileString(LPCSTR app, LPCSTR key, LPCSTR def, LPSTR out, int size);
WINAPI_EXPORT UINT GetProfileInt(LPCSTR app, LPCSTR key, int def);
WINAPI_EXPORT BOOL WriteProfileString(LPCSTR app, LPCSTR key, LPCSTR value);

/* ---- Modules ---- */
/* name is a file name alone (no path; ".DLL" when it has no extension), found DOS-style in the
   program's directory, then the system directory. Below 32 on failure: 2 not found (or a path
   given), 11 not a loadable module, 8 out of handles. */
WINAPI_EXPORT HINSTANCE LoadLibrary(LPCSTR name);
WINAPI_EXPORT void FreeLibrary(HINSTANCE h);
WINAPI_EXPORT HMODULE GetModuleHandle(LPCSTR name); /* the file name without extension, case ignored */
WINAPI_EXPORT FARPROC GetProcAddress(HMODULE h, LPCSTR name); /* the module's own exports, by name */
WINAPI_EXPORT int GetModuleFileName(HINSTANCE h, LPSTR out, int size);
WINAPI_EXPORT int GetModuleUsage(HINSTANCE h);

/* ---- Resources ---- */
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)

WINAPI_EXPORT HRSRC FindResource(HINSTANCE h, LPCSTR name, LPCSTR type);
WINAPI_EXPORT HGLOBAL LoadResource(HINSTANCE h, HRSRC res);
WINAPI_EXPORT void FAR *LockResource(HGLOBAL h);
WINAPI_EXPORT BOOL FreeResource(HGLOBAL h);
WINAPI_EXPORT DWORD SizeofResource(HINSTANCE h, HRSRC res);
/* Cut to size - 1 bytes (never inside a character), always terminated; 0 when there is no such
   string. */
WINAPI_EXPORT int LoadString(HINSTANCE h, UINT id, LPSTR out, int size);

/* ---- Strings ----
   In the layer's ANSI code page: UTF-8, or Windows-1252 when WIN_CODEPAGE=1252 (platform/kernel/codepage.h).
   wsprintf: %s %c %d %i %u %x %X, l for 32 bits, flags '-' '0' '#', width, precision; at most 1024
   bytes with the terminator. A plain conversion takes an int argument and uses its low 16 bits, an
   l conversion a long (a LONG works too) and uses its low 32 bits. */
WINAPI_EXPORT LPSTR lstrcpy(LPSTR dst, LPCSTR src);
WINAPI_EXPORT LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int size);
WINAPI_EXPORT LPSTR lstrcat(LPSTR dst, LPCSTR src);
WINAPI_EXPORT int lstrlen(LPCSTR s);
WINAPI_EXPORT int lstrcmp(LPCSTR a, LPCSTR b);
WINAPI_EXPORT int lstrcmpi(LPCSTR a, LPCSTR b);
WINAPI_EXPORT LPSTR AnsiNext(LPCSTR p);
WINAPI_EXPORT LPSTR AnsiPrev(LPCSTR start, LPCSTR p);
WINAPI_EXPORT LPSTR AnsiLower(LPSTR s); /* a value below 0x10000 is one character, returned converted */
WINAPI_EXPORT LPSTR AnsiUpper(LPSTR s);
WINAPI_EXPORT int wsprintf(LPSTR out, LPCSTR fmt, ...);
WINAPI_EXPORT int wvsprintf(LPSTR out, LPCSTR fmt, va_list args);

/* ---- Files: DOS-style name resolution and the C runtime's text mode ---- */
#define HFILE_ERROR (-1)
/* Resolves a DOS-style name (either separator, case-insensitive unique match per component) into
   a real path; returns FALSE when no such file exists. */
WINAPI_EXPORT BOOL ResolveDosPath(LPCSTR name, LPSTR out, int size);
/* The name made absolute against this process's current directory: a name that starts with `\`
   or `/` already is, any other gets the directory and `/` in front. Components stay as written
   (the file system resolves `.` and `..`, links included). Returns the length without the
   terminator; when size is too small, the size needed with it (out untouched); 0 for an empty
   name or when the current directory cannot be told. *filePart, when asked for, points at the
   last component in out. */
WINAPI_EXPORT DWORD GetFullPathName(LPCSTR name, DWORD size, LPSTR out, LPSTR FAR *filePart);
/* A stream in the C runtime's text mode: CR LF reads as LF, Ctrl+Z ends the file. */
typedef struct TEXTFILE TEXTFILE;
WINAPI_EXPORT TEXTFILE *TextOpen(LPCSTR name, LPCSTR mode); /* mode "r" */
/* Reads up to size-1 characters, stopping after a line feed; NULL at end of file or on error. */
WINAPI_EXPORT LPSTR TextGets(LPSTR buf, int size, TEXTFILE *f);
WINAPI_EXPORT BOOL TextError(TEXTFILE *f); /* a read failed (as opposed to the end of the file) */
WINAPI_EXPORT BOOL TextEof(TEXTFILE *f);
WINAPI_EXPORT int TextClose(TEXTFILE *f);

/* ---- Procedure instances, tasks, small services ----
   A procedure instance is the procedure itself, tracked; making one can be made to fail
   (platform/kernel/faults.h). MessageBeep is recorded as the event {"type":"beep","kind":type}. */
WINAPI_EXPORT FARPROC MakeProcInstance(FARPROC proc, HINSTANCE inst);
WINAPI_EXPORT void FreeProcInstance(FARPROC proc);
WINAPI_EXPORT UINT WinExec(LPCSTR cmdline, UINT show); /* above 31 on success */
WINAPI_EXPORT DWORD GetTickCount(void);
WINAPI_EXPORT DWORD GetVersion(void);
WINAPI_EXPORT void MessageBeep(UINT type);
WINAPI_EXPORT HTASK GetCurrentTask(void);
WINAPI_EXPORT int GetWindowsDirectory(LPSTR out, int size);
WINAPI_EXPORT int GetSystemDirectory(LPSTR out, int size);

WINAPI_END

#endif
