/* The application shell's program-wide values and routines. */
#ifndef SHELL_SHELL_H
#define SHELL_SHELL_H

#include <windows.h>

extern HINSTANCE hInstMain;   /* the program's instance */
extern HINSTANCE hLibrary;    /* PELLUM.DLL; below 32 when it could not be loaded */
extern char szFileName[151];  /* the command line at start, then the file to print */

/* Entry points of the look's hooks, made by WinMain for the whole run. */
extern FARPROC lpfnCtlColor;
extern FARPROC lpfnCtlRepaint;
extern FARPROC lpfnResetColors;
extern FARPROC lpfnDrawBmButton;

#endif
