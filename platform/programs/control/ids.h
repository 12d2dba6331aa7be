// Control ids of the Control Panel's dialogs, shared by control.rc and the dialog procedures.
#pragma once

// main dialog
#define IDC_PRINTERS 101
#define IDC_PORTS 102
#define IDC_COLORS 103
#define IDC_INTL 104

// Printers
#define IDC_DEFAULTNAME 201
#define IDC_PRINTERLIST 202
#define IDC_PRINTERINFO 203
#define IDC_SETDEFAULT 210
#define IDC_ADD 211
#define IDC_REMOVE 212
#define IDC_CONNECT 213
#define IDC_SETUP 214
#define IDC_ADDCUPS 215

// Add Printer
#define IDC_NEWNAME 301
#define IDC_NEWDRIVER 302
#define IDC_NEWPORT 303

// Connect
#define IDC_CONNECTNAME 401
#define IDC_CONNECTPORTS 402
#define IDC_ACTIVE 403
#define IDC_INACTIVE 404

// Ports
#define IDC_PORTLIST 501
#define IDC_PORTNAME 502
#define IDC_PORTVALUE 503
#define IDC_PORTMEANS 504
#define IDC_PORTSET 505
#define IDC_PORTREMOVE 506

// Colours
#define IDC_SCHEME 601
#define IDC_ELEMENT 602
#define IDC_RED 603
#define IDC_GREEN 604
#define IDC_BLUE 605
#define IDC_SETCOLOR 606
#define IDC_APPLY 607

// International
#define IDC_DECIMAL 701
#define IDC_EXAMPLE 702
