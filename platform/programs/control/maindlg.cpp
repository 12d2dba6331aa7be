// The Control Panel's main dialog: one button per group of settings.
#include "platform/programs/control/dialogs.h"
#include "platform/programs/control/ids.h"

namespace control {

// Opens the dialog that belongs to the pressed button and waits until it closes. Each of them is
// modal and owned by this one, and its result is ignored because it stores its own settings.
BOOL MainDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case IDC_PRINTERS:
            RunDialog(dlg, "Printers", PrintersDlgProc);
            return TRUE;
        case IDC_PORTS:
            RunDialog(dlg, "Ports", PortsDlgProc);
            return TRUE;
        case IDC_COLORS:
            RunDialog(dlg, "Colors", ColorsDlgProc);
            return TRUE;
        case IDC_INTL:
            RunDialog(dlg, "Intl", IntlDlgProc);
            return TRUE;
        // There is nothing to cancel here, so both ways out, like WM_CLOSE, end with IDOK.
        case IDOK:
        case IDCANCEL:
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(dlg, IDOK);
        return TRUE;
    }
    return FALSE;
}

}  // namespace control
