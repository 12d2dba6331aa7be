// The Print Manager's window.
#include "window.h"

#include <string>
#include <vector>

#include "print/spooldir.h"

namespace printman {
namespace {

std::vector<int> g_ids;  // job id of each list entry, in list order

std::string Describe(const print::JobRecord& j) {
    std::string s = std::to_string(j.id) + "  " + j.document + "  (" + j.device + " on " + j.port + ")  " + j.state;
    s += ", " + std::to_string(j.pages) + (j.pages == 1 ? " page" : " pages");
    if (j.state == "failed") s += ": " + j.error;
    return s;
}

void Fill(HWND dlg) {
    int sel = static_cast<int>(SendDlgItemMessage(dlg, IDC_JOBS, LB_GETCURSEL, 0, 0));
    int selected = sel >= 0 && sel < static_cast<int>(g_ids.size()) ? g_ids[static_cast<size_t>(sel)] : 0;
    SendDlgItemMessage(dlg, IDC_JOBS, LB_RESETCONTENT, 0, 0);
    g_ids.clear();
    for (const print::JobRecord& j : print::ListJobs()) {
        std::string line = Describe(j);
        SendDlgItemMessage(dlg, IDC_JOBS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        if (j.id == selected) SendDlgItemMessage(dlg, IDC_JOBS, LB_SETCURSEL, static_cast<WPARAM>(g_ids.size()), 0);
        g_ids.push_back(j.id);
    }
    EnableWindow(GetDlgItem(dlg, IDC_DELETE), !g_ids.empty());
}

BOOL Proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG:
            Fill(dlg);
            return TRUE;
        case WM_COMMAND:
            switch (wp) {
                case IDC_DELETE: {
                    int sel = static_cast<int>(SendDlgItemMessage(dlg, IDC_JOBS, LB_GETCURSEL, 0, 0));
                    if (sel < 0 || sel >= static_cast<int>(g_ids.size())) {
                        MessageBox(dlg, "Select the job to delete.", "Print Manager", MB_OK | MB_ICONEXCLAMATION);
                    } else if (!print::DeleteJob(g_ids[static_cast<size_t>(sel)])) {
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
