// The Colours dialog: a named scheme or single colours, applied to every running program and kept.
#include "platform/programs/control/colors.h"
#include "platform/programs/control/dialogs.h"
#include "platform/programs/control/ids.h"

namespace control {
namespace {

// Edits a private copy of the system colours and puts it into effect only on Apply or OK.
// `working` is shared by all the functions here: WM_INITDIALOG fills it, choosing a scheme
// replaces it and TakeTyped changes one entry. Apply then stores it, sets this program's colours
// and tells the other programs, in that order. Cancel closes without undoing an earlier Apply.
ColorSet working;
const char kCustom[] = "(custom)";
// SetSysColors pairs this list with the colour array, so with index i at position i, working[i]
// sets system colour i.
const int kIndices[kColorCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};

// The custom entry is added only when no scheme matches, and last, so that positions below
// kSchemeCount stay indices into kSchemes. With six schemes it sits at 6.
void ShowScheme(HWND dlg) {
    std::vector<std::string> names;
    for (int i = 0; i < kSchemeCount; ++i) names.push_back(kSchemes[i].name);
    int match = MatchScheme(working);
    if (match < 0) {
        names.push_back(kCustom);
        match = kSchemeCount;
    }
    FillCombo(dlg, IDC_SCHEME, names, match);
}

// Without a selection the index is negative and the three fields keep their text.
void ShowElement(HWND dlg) {
    int e = ComboIndex(dlg, IDC_ELEMENT);
    if (e < 0 || e >= kColorCount) return;
    COLORREF c = working[static_cast<size_t>(e)];
    SetDlgItemInt(dlg, IDC_RED, GetRValue(c), FALSE);
    SetDlgItemInt(dlg, IDC_GREEN, GetGValue(c), FALSE);
    SetDlgItemInt(dlg, IDC_BLUE, GetBValue(c), FALSE);
}

// The typed colour becomes the element's; false (after a message) when it is no colour.
bool TakeTyped(HWND dlg) {
    int e = ComboIndex(dlg, IDC_ELEMENT);
    if (e < 0 || e >= kColorCount) return true;
    auto r = ParseComponent(ItemText(dlg, IDC_RED));
    auto g = ParseComponent(ItemText(dlg, IDC_GREEN));
    auto b = ParseComponent(ItemText(dlg, IDC_BLUE));
    if (!r || !g || !b) {
        Report(dlg, Outcome::Refused("Red, green and blue are whole numbers from 0 to 255."));
        return false;
    }
    COLORREF c = RGB(*r, *g, *b);
    // The scheme list is rebuilt only on a real change, which may turn a named scheme into the
    // custom entry or back.
    if (working[static_cast<size_t>(e)] != c) {
        working[static_cast<size_t>(e)] = c;
        ShowScheme(dlg);
    }
    return true;
}

bool Apply(HWND dlg) {
    // Picks up numbers typed without pressing the set button. If they are no colour, nothing is
    // stored or set.
    if (!TakeTyped(dlg)) return false;
    // Kept first: the other programs read the new colours from WIN.INI when told of the change.
    Outcome stored = StoreColors(working);
    SetSysColors(kColorCount, kIndices, working.data());
    // After a failed write the other programs are not told, since they would read WIN.INI without
    // the full new set.
    if (stored.ok) BroadcastSysColorChange();
    return Report(dlg, stored);
}

}  // namespace

BOOL ColorsDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        // Starts from the colours in use, not from the profile, as the two can differ after a
        // failed write.
        for (int i = 0; i < kColorCount; ++i) working[static_cast<size_t>(i)] = GetSysColor(i);
        ShowScheme(dlg);
        std::vector<std::string> labels(kColorLabels, kColorLabels + kColorCount);
        FillCombo(dlg, IDC_ELEMENT, labels, COLOR_BTNFACE);
        ShowElement(dlg);
        return TRUE;
    }
    case WM_COMMAND:
        switch (wParam) {
        case IDC_SCHEME:
            if (HIWORD(lParam) == CBN_SELCHANGE) {
                int s = ComboIndex(dlg, IDC_SCHEME);
                // The custom entry lies outside this range, so choosing it leaves the working
                // colours as they are.
                if (s >= 0 && s < kSchemeCount) working = kSchemes[s].colors;
                ShowElement(dlg);
            }
            return TRUE;
        case IDC_ELEMENT:
            if (HIWORD(lParam) == CBN_SELCHANGE) ShowElement(dlg);
            return TRUE;
        case IDC_SETCOLOR:
            TakeTyped(dlg);
            return TRUE;
        case IDC_APPLY:
            Apply(dlg);
            return TRUE;
        case IDOK:
            // Stays open after a refusal, so the user can correct the numbers or cancel.
            if (Apply(dlg)) EndDialog(dlg, IDOK);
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
