// Control ids of the printing dialogs, shared by the resource scripts and the dialog code.
#pragma once

// PRINTTOFILE: the spooler asks for an output file name.
#define IDC_OUTPUTFILE 100

// PAGESETUP: the PDF and PostScript drivers' setup.
#define IDC_LETTER 101
#define IDC_A4 102
#define IDC_PORTRAIT 103
#define IDC_LANDSCAPE 104
#define IDC_DPI300 105
#define IDC_DPI600 106
#define IDC_COPIES 107
#define IDC_NUP1 108
#define IDC_NUP2 109
#define IDC_NUP4 110
#define IDC_NUPFRAME 111
#define IDC_DUPLEXGROUP 112
#define IDC_SIMPLEX 113
#define IDC_LONGEDGE 114
#define IDC_SHORTEDGE 115

// TTYSETUP: the text-only driver's setup.
#define IDC_LEN66 201
#define IDC_LEN72 202
#define IDC_LEN70 203
#define IDC_CPI10 204
#define IDC_CPI12 205
#define IDC_CPI17 206
