// The Add Printer and Connect dialogs.
#include "platform/programs/control/dialogs.h"
#include "platform/programs/control/drivers.h"
#include "platform/programs/control/ids.h"
#include "platform/programs/control/ports.h"
#include "platform/programs/control/printers.h"

namespace control {
namespace {

// Runs the dialogs that add a printer and that connect one to a port. The caller passes a pointer
// in lParam: a string to receive the new name, or the Printer to connect. WM_INITDIALOG keeps it,
// or a copy, in these file-wide variables for the later WM_COMMAND messages, so they serve one
// open dialog of each kind. OK hands the choices to AddPrinter or ConnectPrinter, and the dialog
// closes if Report returns true for the outcome.
std::string* addedName;
Printer connecting;
std::vector<Port> connectPorts;

int IndexOf(const std::vector<std::string>& items, const std::string& want) {
    for (size_t i = 0; i < items.size(); ++i)
        if (SameName(items[i], want)) return static_cast<int>(i);
    // No match falls back to the first entry; an empty list has none to select and gives -1.
    return items.empty() ? -1 : 0;
}

std::vector<std::string> PortNames() {
    std::vector<std::string> names;
    for (auto& p : ListPorts()) names.push_back(p.name);
    return names;
}

}  // namespace

BOOL AddPrinterDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        addedName = reinterpret_cast<std::string*>(lParam);
        std::vector<std::string> drivers = InstalledDrivers(ProgramDir());
        FillCombo(dlg, IDC_NEWDRIVER, drivers, IndexOf(drivers, "PDF"));
        std::vector<std::string> ports = PortNames();
        FillCombo(dlg, IDC_NEWPORT, ports, ports.empty() ? -1 : 0);
        return TRUE;
    }
    case WM_COMMAND:
        if (wParam == IDOK) {
            std::string name = ItemText(dlg, IDC_NEWNAME);
            Outcome o = AddPrinter(name, ComboSelection(dlg, IDC_NEWDRIVER), ComboSelection(dlg, IDC_NEWPORT),
                                   InstalledDrivers(ProgramDir()));
            if (!Report(dlg, o)) {
                SetFocus(GetDlgItem(dlg, IDC_NEWNAME));
                return TRUE;
            }
            // A zero lParam is allowed: the printer is added and its name is not handed back.
            if (addedName) *addedName = name;
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

BOOL ConnectDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        connecting = *reinterpret_cast<const Printer*>(lParam);
        SetDlgItemText(dlg, IDC_CONNECTNAME, connecting.name.c_str());
        // Kept until OK, so that a list index still means the port shown on that row even if the
        // port settings change meanwhile.
        connectPorts = ListPorts();
        std::vector<std::string> items;
        int pick = connectPorts.empty() ? -1 : 0;
        for (size_t i = 0; i < connectPorts.size(); ++i) {
            items.push_back(connectPorts[i].name + "  " + DescribePortValue(connectPorts[i].value));
            // The printer's current port, if listed, replaces the first row as the selection.
            if (SameName(connectPorts[i].name, connecting.port)) pick = static_cast<int>(i);
        }
        FillList(dlg, IDC_CONNECTPORTS, items, pick);
        CheckRadioButton(dlg, IDC_ACTIVE, IDC_INACTIVE, connecting.active ? IDC_ACTIVE : IDC_INACTIVE);
        return TRUE;
    }
    case WM_COMMAND:
        // A double-click on a port counts as OK; the notification code is in the high word of
        // lParam.
        if (wParam == IDOK || (wParam == IDC_CONNECTPORTS && HIWORD(lParam) == LBN_DBLCLK)) {
            int i = ListIndex(dlg, IDC_CONNECTPORTS);
            // An index outside the list gives an empty port name, which is left to ConnectPrinter
            // to judge.
            std::string port = i >= 0 && i < static_cast<int>(connectPorts.size()) ? connectPorts[static_cast<size_t>(i)].name : "";
            bool active = IsDlgButtonChecked(dlg, IDC_ACTIVE) != 0;
            if (Report(dlg, ConnectPrinter(connecting.name, port, active))) EndDialog(dlg, IDOK);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace control
