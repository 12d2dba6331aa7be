// The Printers dialog: installed printers with driver and port, the default, and what to do with them.
#include "platform/print/spool/cupsqueues.h"
#include "platform/programs/control/dialogs.h"
#include "platform/programs/control/drivers.h"
#include "platform/programs/control/ids.h"
#include "platform/programs/control/ports.h"
#include "platform/programs/control/printers.h"
#include "platform/programs/control/setup.h"

namespace control {
namespace {

// Runs the printer list and its buttons from a snapshot of the installed printers. Refill takes
// the snapshot into `shown`, fills the list box in the same order and updates the details;
// Selected turns the list index back into an entry. Command carries out the buttons, and changes
// to the printers are followed by a Refill that names the entry to be current. Because Refill
// replaces `shown`, a pointer from Selected must not be used after it.
std::vector<Printer> shown;  // the list box's entries, in order

// For example "Laser on LPT1: (inactive)".
std::string EntryText(const Printer& p) {
    std::string s = p.name + " on " + (p.port.empty() ? std::string("no port") : p.port);
    if (!p.active) s += " (inactive)";
    return s;
}

// Null when the list has no valid selection. The pointer leads into `shown`.
const Printer* Selected(HWND dlg) {
    int i = ListIndex(dlg, IDC_PRINTERLIST);
    return i >= 0 && i < static_cast<int>(shown.size()) ? &shown[static_cast<size_t>(i)] : nullptr;
}

void ShowSelected(HWND dlg) {
    const Printer* p = Selected(dlg);
    std::string info;
    if (p) {
        info = "Driver: " + p->driver + "    Status: " + (p->active ? "Active" : "Inactive") + "\nPort: " +
               (p->port.empty() ? std::string("none") : p->port);
        Port port;
        // A port that is no longer in [ports] is shown by name alone.
        if (!p->port.empty() && FindPort(p->port, &port)) info += ", " + DescribePortValue(port.value);
    }
    SetDlgItemText(dlg, IDC_PRINTERINFO, info.c_str());
    // These buttons need a printer to act on, so they are disabled while none is selected.
    for (int id : {IDC_SETDEFAULT, IDC_REMOVE, IDC_CONNECT, IDC_SETUP}) EnableWindow(GetDlgItem(dlg, id), p != nullptr);
}

// Lists the printers again, with `select` (or the default, or the first) current.
void Refill(HWND dlg, const std::string& select) {
    shown = ListPrinters();
    std::vector<std::string> items;
    // Starts at the first printer, or -1 for an empty list. The default takes over only when
    // `select` is empty; a `select` that is not found leaves the first printer current.
    int pick = shown.empty() ? -1 : 0;
    std::string def;
    for (size_t i = 0; i < shown.size(); ++i) {
        items.push_back(EntryText(shown[i]));
        if (shown[i].isDefault) {
            def = shown[i].name;
            if (select.empty()) pick = static_cast<int>(i);
        }
        if (!select.empty() && SameName(shown[i].name, select)) pick = static_cast<int>(i);
    }
    FillList(dlg, IDC_PRINTERLIST, items, pick);
    SetDlgItemText(dlg, IDC_DEFAULTNAME, def.empty() ? "(none)" : def.c_str());
    ShowSelected(dlg);
}

void AddCups(HWND dlg) {
    std::string error;
    std::vector<std::string> queues = print::CupsQueues(&error);
    // An empty list without an error goes on, since AddCupsPrinters has its own refusal for it.
    if (queues.empty() && !error.empty()) {
        Report(dlg, Outcome::Refused(error));
        return;
    }
    std::vector<std::string> added;
    Outcome o = AddCupsPrinters(queues, InstalledDrivers(ProgramDir()), &added);
    if (!Report(dlg, o)) return;
    Inform(dlg, o.message);
    Refill(dlg, added.empty() ? "" : added.front());
}

void Command(HWND dlg, WPARAM id, WORD code) {
    const Printer* p = Selected(dlg);
    // A copy, because Refill replaces `shown` before it compares names; a reference to p->name
    // would no longer be valid by then.
    std::string name = p ? p->name : "";
    switch (id) {
    case IDC_PRINTERLIST:
        if (code == LBN_SELCHANGE) ShowSelected(dlg);
        // A double click does what the Connect button does.
        if (code == LBN_DBLCLK && p) Command(dlg, IDC_CONNECT, 0);
        return;
    case IDC_SETDEFAULT:
        if (p && Report(dlg, SetDefaultPrinter(name))) Refill(dlg, name);
        return;
    case IDC_ADD: {
        // The dialog gets the address of this string; after IDOK its content decides which entry
        // becomes current.
        std::string added;
        if (RunDialog(dlg, "AddPrinter", AddPrinterDlgProc, reinterpret_cast<LPARAM>(&added)) == IDOK)
            Refill(dlg, added);
        return;
    }
    case IDC_REMOVE:
        if (!p) return;
        if (MessageBox(dlg, ("Remove the printer \"" + name + "\"?").c_str(), kTitle, MB_YESNO | MB_ICONQUESTION) ==
                IDYES &&
            Report(dlg, RemovePrinter(name)))
            Refill(dlg, "");
        return;
    case IDC_CONNECT:
        if (p) {
            // The dialog works on a copy, so `shown` keeps matching the list box until Refill
            // reads the profile again.
            Printer copy = *p;
            if (RunDialog(dlg, "Connect", ConnectDlgProc, reinterpret_cast<LPARAM>(&copy)) == IDOK) Refill(dlg, name);
        }
        return;
    case IDC_SETUP:
        if (p) {
            Printer copy = *p;
            Report(dlg, RunDriverSetup(dlg, copy));
        }
        return;
    case IDC_ADDCUPS:
        AddCups(dlg);
        return;
    case IDOK:
    case IDCANCEL:
        EndDialog(dlg, IDOK);
        return;
    }
}

}  // namespace

BOOL PrintersDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        Refill(dlg, "");
        return TRUE;
    case WM_COMMAND:
        // wParam is the control's id alone; the notification code is in the high word of lParam.
        Command(dlg, wParam, HIWORD(lParam));
        return TRUE;
    }
    return FALSE;
}

}  // namespace control
