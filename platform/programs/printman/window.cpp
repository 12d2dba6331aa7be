// The Print Manager's window.
#include "platform/programs/printman/window.h"

#include <map>
#include <string>
#include <vector>

#include "platform/print/spool/spooldir.h"
#include "platform/programs/printman/jobtext.h"

namespace printman {
namespace {

// The jobs listed, by id. The list box holds only the ids (it draws its entries from here), so
// that no number of jobs runs into the text limit of a list box.
std::map<int, print::JobRecord> g_jobs;

int SelectedId(HWND dlg) {
    LRESULT sel = SendDlgItemMessage(dlg, IDC_JOBS, LB_GETCURSEL, 0, 0);
    if (sel < 0) return 0;
    return static_cast<int>(SendDlgItemMessage(dlg, IDC_JOBS, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}

void ShowDetails(HWND dlg) {
    auto it = g_jobs.find(SelectedId(dlg));
    std::string text = it == g_jobs.end() ? "" : Details(it->second);
    SetDlgItemText(dlg, IDC_DETAILS, text.c_str());
}

void Fill(HWND dlg) {
    int selected = SelectedId(dlg);
    HWND list = GetDlgItem(dlg, IDC_JOBS);
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    g_jobs.clear();
    std::string why;
    bool usable = !print::SpoolDirectory(&why).empty();
    size_t left_out = 0;
    for (print::JobRecord& j : usable ? print::ListJobs() : std::vector<print::JobRecord>{}) {
        LRESULT at = SendMessage(list, LB_ADDSTRING, 0, static_cast<LPARAM>(j.id));
        if (at < 0) {
            ++left_out;
            continue;
        }
        if (j.id == selected) SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        g_jobs[j.id] = std::move(j);
    }
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    EnableWindow(GetDlgItem(dlg, IDC_DELETE), !g_jobs.empty());
    ShowDetails(dlg);
    if (!usable) {
        std::string text = "No jobs can be shown: " + why + ".";
        SetDlgItemText(dlg, IDC_DETAILS, text.c_str());
    } else if (left_out) {
        std::string text = std::to_string(left_out) + " more jobs do not fit in the list; delete some to see them.";
        SetDlgItemText(dlg, IDC_DETAILS, text.c_str());
    }
}

void Measure(HWND dlg, MEASUREITEMSTRUCT* mis) {
    HDC dc = GetDC(dlg);
    if (!dc) return;
    HGDIOBJ old = SelectObject(dc, static_cast<HFONT>(SendMessage(dlg, WM_GETFONT, 0, 0)));
    TEXTMETRIC tm{};
    if (GetTextMetrics(dc, &tm) && tm.tmHeight > 0) mis->itemHeight = static_cast<UINT>(tm.tmHeight);
    if (old) SelectObject(dc, old);
    ReleaseDC(dlg, dc);
}

void DrawEntry(const DRAWITEMSTRUCT* dis) {
    auto it = g_jobs.find(static_cast<int>(dis->itemData));
    std::string line = it == g_jobs.end() ? "" : Summary(it->second);
    bool selected = dis->itemState & ODS_SELECTED;
    HBRUSH back = CreateSolidBrush(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    FillRect(dis->hDC, &dis->rcItem, back);
    DeleteObject(back);
    COLORREF fore = GetSysColor((dis->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                : selected                        ? COLOR_HIGHLIGHTTEXT
                                                                  : COLOR_WINDOWTEXT);
    COLORREF old_fore = SetTextColor(dis->hDC, fore);
    int old_mode = SetBkMode(dis->hDC, TRANSPARENT);
    ExtTextOut(dis->hDC, dis->rcItem.left + 2, dis->rcItem.top, ETO_CLIPPED, &dis->rcItem, line.c_str(),
               static_cast<UINT>(line.size()), nullptr);
    SetBkMode(dis->hDC, old_mode);
    SetTextColor(dis->hDC, old_fore);
    if (dis->itemState & ODS_FOCUS) DrawFocusRect(dis->hDC, &dis->rcItem);
}

BOOL Proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_MEASUREITEM:
            Measure(dlg, reinterpret_cast<MEASUREITEMSTRUCT*>(lp));
            return TRUE;
        case WM_DRAWITEM:
            DrawEntry(reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
            return TRUE;
        case WM_INITDIALOG:
            Fill(dlg);
            return TRUE;
        case WM_COMMAND:
            switch (wp) {
                case IDC_JOBS:
                    if (HIWORD(lp) == LBN_SELCHANGE) ShowDetails(dlg);
                    return TRUE;
                case IDC_DELETE: {
                    int id = SelectedId(dlg);
                    if (!id) {
                        MessageBox(dlg, "Select the job to delete.", "Print Manager", MB_OK | MB_ICONEXCLAMATION);
                    } else if (!print::DeleteJob(id)) {
                        MessageBox(dlg, "The job has already finished.", "Print Manager", MB_OK | MB_ICONINFORMATION);
                    }
                    Fill(dlg);
                    return TRUE;
                }
                case IDC_REFRESH:
                    Fill(dlg);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dlg, 0);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

}  // namespace

int RunWindow(HINSTANCE inst) { return DialogBox(inst, "PRINTMAN", 0, Proc) < 0 ? 1 : 0; }

}  // namespace printman
