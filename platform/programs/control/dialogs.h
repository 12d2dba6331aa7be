// What the Control Panel's dialogs share: the instance, the dialog procedures, small control helpers.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/programs/control/profileio.h"

namespace control {

extern HINSTANCE hInstControl;
extern const char kTitle[];

BOOL MainDlgProc(HWND, UINT, WPARAM, LPARAM);
BOOL PrintersDlgProc(HWND, UINT, WPARAM, LPARAM);
BOOL AddPrinterDlgProc(HWND, UINT, WPARAM, LPARAM);  // lParam: std::string* that gets the new name
BOOL ConnectDlgProc(HWND, UINT, WPARAM, LPARAM);     // lParam: the Printer to connect
BOOL PortsDlgProc(HWND, UINT, WPARAM, LPARAM);
BOOL ColorsDlgProc(HWND, UINT, WPARAM, LPARAM);
BOOL IntlDlgProc(HWND, UINT, WPARAM, LPARAM);

int RunDialog(HWND owner, const char* name, DLGPROC proc, LPARAM param = 0);

// Shows why an edit was refused; false when it was refused.
bool Report(HWND dlg, const Outcome& o);
void Inform(HWND dlg, const std::string& text);

std::string ItemText(HWND dlg, int id);
// The text of the current entry of a list or combo box, "" when none.
std::string ListSelection(HWND dlg, int id);
std::string ComboSelection(HWND dlg, int id);
void FillList(HWND dlg, int id, const std::vector<std::string>& items, int select);
void FillCombo(HWND dlg, int id, const std::vector<std::string>& items, int select);
int ListIndex(HWND dlg, int id);
int ComboIndex(HWND dlg, int id);

// Tells the other programs of the session that the system colours changed.
void BroadcastSysColorChange();

}  // namespace control
