// The Ports dialog: the [ports] entries, what each delivers to, and editing them.
#include "platform/programs/control/dialogs.h"
#include "platform/programs/control/ids.h"
#include "platform/programs/control/ports.h"

namespace control {
namespace {

// Edits the ports through a list box and two text fields. Refill reads the entries into `listed`
// and the list box in the same order, so a list index is also an index into `listed`. ShowSelected
// copies the chosen entry into the fields, and ShowMeaning describes the value they hold. The
// buttons act on the text of the fields, not on the selection.
std::vector<Port> listed;

void ShowMeaning(HWND dlg) {
    std::string value = ItemText(dlg, IDC_PORTVALUE);
    auto bad = BadPortValue(value);
    std::string text = bad ? "cannot work" : DescribePortValue(value);
    SetDlgItemText(dlg, IDC_PORTMEANS, text.c_str());
}

void Refill(HWND dlg, const std::string& select) {
    listed = ListPorts();
    std::vector<std::string> items;
    int pick = -1;
    for (size_t i = 0; i < listed.size(); ++i) {
        items.push_back(listed[i].name + "  " + (listed[i].value.empty() ? "(asks for a file name)" : listed[i].value));
        if (SameName(listed[i].name, select)) pick = static_cast<int>(i);
    }
    FillList(dlg, IDC_PORTLIST, items, pick);
}

void ShowSelected(HWND dlg) {
    int i = ListIndex(dlg, IDC_PORTLIST);
    // An index outside `listed` leaves the fields alone, so text typed for a new port survives.
    if (i < 0 || i >= static_cast<int>(listed.size())) return;
    SetDlgItemText(dlg, IDC_PORTNAME, listed[static_cast<size_t>(i)].name.c_str());
    SetDlgItemText(dlg, IDC_PORTVALUE, listed[static_cast<size_t>(i)].value.c_str());
    ShowMeaning(dlg);
}

}  // namespace

BOOL PortsDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        Refill(dlg, "");
        // Refill got no name to pick, so the first entry is selected here. LB_SETCURSEL sends no
        // LBN_SELCHANGE, hence the direct call of ShowSelected.
        SendDlgItemMessage(dlg, IDC_PORTLIST, LB_SETCURSEL, 0, 0);
        ShowSelected(dlg);
        return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case IDC_PORTLIST:
            if (HIWORD(lParam) == LBN_SELCHANGE) ShowSelected(dlg);
            return TRUE;
        case IDC_PORTVALUE:
            // The description follows the typing, before anything is stored.
            if (HIWORD(lParam) == EN_CHANGE) ShowMeaning(dlg);
            return TRUE;
        case IDC_PORTSET: {
            std::string name = ItemText(dlg, IDC_PORTNAME);
            if (Report(dlg, SetPort(name, ItemText(dlg, IDC_PORTVALUE)))) {
                Refill(dlg, name);
                ShowSelected(dlg);
            }
            return TRUE;
        }
        case IDC_PORTREMOVE:
            if (Report(dlg, RemovePort(ItemText(dlg, IDC_PORTNAME)))) {
                Refill(dlg, "");
                // Refill touches only the list; the removed port would otherwise remain in the
                // fields.
                SetDlgItemText(dlg, IDC_PORTNAME, "");
                SetDlgItemText(dlg, IDC_PORTVALUE, "");
            }
            return TRUE;
        case IDOK:
        case IDCANCEL:
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace control
