// The International dialog: the decimal separator.
#include "platform/programs/control/dialogs.h"
#include "platform/programs/control/ids.h"
#include "platform/programs/control/intl.h"

namespace control {
namespace {

// Shows the decimal separator with a live example and stores it on OK. Each change of the field
// rebuilds the example from its first character, so ";" shows 0;75 and an empty field 075. Nothing
// is checked until OK, when SetDecimal decides.
void ShowExample(HWND dlg) {
    std::string sep = ItemText(dlg, IDC_DECIMAL);
    std::string text = "Example: 0" + sep.substr(0, 1) + "75";
    SetDlgItemText(dlg, IDC_EXAMPLE, text.c_str());
}

}  // namespace

BOOL IntlDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        SendDlgItemMessage(dlg, IDC_DECIMAL, EM_LIMITTEXT, 3, 0);
        SetDlgItemText(dlg, IDC_DECIMAL, CurrentDecimal().c_str());
        ShowExample(dlg);
        // Typing replaces the separator rather than adding to it.
        SetFocus(GetDlgItem(dlg, IDC_DECIMAL));
        // From 0 to -1 selects the whole text.
        SendDlgItemMessage(dlg, IDC_DECIMAL, EM_SETSEL, 0, MAKELPARAM(0, -1));
        // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the
        // focus to its own choice.
        return FALSE;
    case WM_COMMAND:
        switch (wParam) {
        case IDC_DECIMAL:
            if (HIWORD(lParam) == EN_CHANGE) ShowExample(dlg);
            return TRUE;
        case IDOK:
            // A refused separator leaves the dialog open with the text still there.
            if (Report(dlg, SetDecimal(ItemText(dlg, IDC_DECIMAL)))) EndDialog(dlg, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace control
