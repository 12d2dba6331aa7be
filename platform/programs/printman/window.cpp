// The Print Manager's window, and the message loop it shares with the View windows.
#include "platform/programs/printman/window.h"

#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/print/spool/spooldir.h"
#include "platform/programs/printman/document.h"
#include "platform/programs/printman/jobtext.h"
#include "platform/programs/printman/opener.h"
#include "platform/programs/printman/viewer.h"

namespace printman {
namespace {

// The jobs listed, by id. The list box holds only the ids (it draws its entries from here), so
// that no number of jobs runs into the text limit of a list box.
std::map<int, print::JobRecord> g_jobs;

// Gives 0 when nothing is selected, as LB_GETCURSEL then answers with a negative number; callers
// take 0 as no job. The item data is the job's id, put there by Fill.
int SelectedId(HWND dlg) {
    LRESULT sel = SendDlgItemMessage(dlg, IDC_JOBS, LB_GETCURSEL, 0, 0);
    if (sel < 0) return 0;
    return static_cast<int>(SendDlgItemMessage(dlg, IDC_JOBS, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}

// Set by RunWindow before the main window is made, for ViewSelected to pass on when it makes a
// View.
HINSTANCE g_inst;

// The selected job's document, if it has one; the reason in *why when not.
std::optional<JobDocument> SelectedDocument(HWND dlg, std::string* why) {
    auto it = g_jobs.find(SelectedId(dlg));
    if (it == g_jobs.end()) {
        *why = "no job is selected";
        return std::nullopt;
    }
    return OpenJobDocument(it->second, why);
}

// The job in full, and View and Open for what it left: a document that is there and still its own.
void ShowDetails(HWND dlg) {
    auto it = g_jobs.find(SelectedId(dlg));
    std::string text, why;
    std::optional<JobDocument> doc;
    if (it != g_jobs.end()) {
        text = Details(it->second);
        doc = OpenJobDocument(it->second, &why);
        // Where the record says the document is but it is not, that is news; the rest the text says.
        if (!doc && WhyNoDocument(it->second).empty()) {
            // The reason is worded to follow a colon, so its first letter is raised to start a
            // sentence here. The cast to unsigned char is needed because toupper is undefined for
            // negative values.
            why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
            text += " " + why + ".";
        }
    }
    std::string no_view;
    // View needs a document of a kind that can be drawn, Open just a document. The reason in
    // no_view is dropped, as a disabled button says enough.
    EnableWindow(GetDlgItem(dlg, IDC_VIEW), doc && CanView(doc->kind, &no_view));
    EnableWindow(GetDlgItem(dlg, IDC_OPEN), doc.has_value());
    SetDlgItemText(dlg, IDC_DETAILS, text.c_str());
}

// Opens the document again instead of relying on the button's state, since the file may have
// changed since the details were shown. Where that fails, ShowDetails runs again so that text and
// buttons match what is there now.
void ViewSelected(HWND dlg) {
    std::string why;
    std::optional<JobDocument> doc = SelectedDocument(dlg, &why);
    // Emptying doc lets one message serve both failures, with why holding the reason of whichever
    // came last.
    if (doc && !CanView(doc->kind, &why)) doc.reset();
    if (!doc) {
        std::string text = "The pages cannot be shown: " + why + ".";
        MessageBox(dlg, text.c_str(), "Print Manager", MB_OK | MB_ICONEXCLAMATION);
        ShowDetails(dlg);
        return;
    }
    // The entry exists, because SelectedDocument has just found it under the same id; operator[]
    // would otherwise add an empty record.
    if (!OpenViewWindow(g_inst, dlg, g_jobs[SelectedId(dlg)], std::move(*doc)))
        MessageBox(dlg, "The View window cannot be made.", "Print Manager", MB_OK | MB_ICONEXCLAMATION);
}

void OpenSelected(HWND dlg) {
    std::string why;
    std::optional<JobDocument> doc = SelectedDocument(dlg, &why);
    if (!doc) {
        std::string text = "The document cannot be opened: " + why + ".";
        MessageBox(dlg, text.c_str(), "Print Manager", MB_OK | MB_ICONEXCLAMATION);
        ShowDetails(dlg);
        return;
    }
    // Starts at the first file, as no page has been chosen here; Open in a View window can pass
    // the image of the page shown.
    OpenInViewer(dlg, dlg, doc->paths[0]);
}

// Reads the spool again and rebuilds the list box and g_jobs together, so that each id in the list
// has its record. The selection is kept by id and not by position, as jobs may have come or gone;
// if the selected one is gone, nothing is selected.
void Fill(HWND dlg) {
    int selected = SelectedId(dlg);
    HWND list = GetDlgItem(dlg, IDC_JOBS);
    // Redrawing is off while the list is refilled, which avoids flicker and keeps entries from
    // being drawn while g_jobs is empty.
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    g_jobs.clear();
    std::string why;
    bool usable = !print::SpoolDirectory(&why).empty();
    size_t left_out = 0;
    for (print::JobRecord& j : usable ? print::ListJobs() : std::vector<print::JobRecord>{}) {
        // The list keeps no strings, so the number passed in place of the text becomes the entry's
        // item data, which SelectedId and DrawEntry read back.
        LRESULT at = SendMessage(list, LB_ADDSTRING, 0, static_cast<LPARAM>(j.id));
        // A negative answer means the list box took no more. The job is left out of g_jobs too and
        // counted for the message below.
        if (at < 0) {
            ++left_out;
            continue;
        }
        if (j.id == selected) SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        g_jobs[j.id] = std::move(j);
    }
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    // Enabled while there is any job, selected or not; the handler asks for a selection when there
    // is none.
    EnableWindow(GetDlgItem(dlg, IDC_DELETE), !g_jobs.empty());
    ShowDetails(dlg);
    // Comes after ShowDetails, which writes to the same text field and would wipe these messages
    // out.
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
    // When no DC or metrics can be had, the height stays as the system proposed it.
    if (GetTextMetrics(dc, &tm) && tm.tmHeight > 0) mis->itemHeight = static_cast<UINT>(tm.tmHeight);
    if (old) SelectObject(dc, old);
    ReleaseDC(dlg, dc);
}

// Paints the entire entry whatever changed about it. An id not in g_jobs gives an empty line, so
// only background and focus show.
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
    // ETO_CLIPPED cuts a long summary at the entry's edge, so it cannot run outside its row.
    ExtTextOut(dis->hDC, dis->rcItem.left + 2, dis->rcItem.top, ETO_CLIPPED, &dis->rcItem, line.c_str(),
               static_cast<UINT>(line.size()), nullptr);
    // The DC belongs to the list box, so its text colour and mode are put back.
    SetBkMode(dis->hDC, old_mode);
    SetTextColor(dis->hDC, old_fore);
    // Drawn last and over a fresh background, since DrawFocusRect inverts pixels and a second call
    // on the same spot would erase the first.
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
            // The control's id is the whole of wp and the notification code is the high word of
            // lp, the 16-bit Windows layout; Win32 code that takes the code from wp would not work
            // here.
            switch (wp) {
                case IDC_JOBS:
                    if (HIWORD(lp) == LBN_SELCHANGE) ShowDetails(dlg);
                    // A double click does what the View button does, so it counts only while that
                    // button is enabled.
                    if (HIWORD(lp) == LBN_DBLCLK && IsWindowEnabled(GetDlgItem(dlg, IDC_VIEW))) ViewSelected(dlg);
                    return TRUE;
                case IDC_VIEW:
                    ViewSelected(dlg);
                    return TRUE;
                case IDC_OPEN:
                    OpenSelected(dlg);
                    return TRUE;
                case IDC_DELETE: {
                    int id = SelectedId(dlg);
                    if (!id) {
                        MessageBox(dlg, "Select the job to delete.", "Print Manager", MB_OK | MB_ICONEXCLAMATION);
                    } else if (!print::DeleteJob(id)) {
                        MessageBox(dlg, "The job has already finished.", "Print Manager", MB_OK | MB_ICONINFORMATION);
                    }
                    // Refilled whatever the outcome, so a job that had already finished leaves the
                    // list as well.
                    Fill(dlg);
                    return TRUE;
                }
                case IDC_REFRESH:
                    Fill(dlg);
                    return TRUE;
                case IDCANCEL:
                    DestroyWindow(dlg);
                    return TRUE;
                default:
                    return FALSE;
            }
        case PM_VIEWERENDED:
            ReportViewerEnd(dlg, wp);
            return TRUE;
        case WM_DESTROY:
            // Each View joins its drawing thread as it is destroyed, so none is left running when
            // the message loop ends.
            CloseViewWindows();
            PostQuitMessage(0);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

// Returns 1 when the main window cannot be made, and otherwise the code given to PostQuitMessage,
// which is 0.
int RunWindow(HINSTANCE inst) {
    g_inst = inst;
    RegisterViewClass(inst);
    HWND main = CreateDialog(inst, "PRINTMAN", 0, Proc);
    if (!main) return 1;
    ShowWindow(main, SW_SHOWNORMAL);
    // The window and its View windows are modeless: each gets its dialog keys, and a View its
    // page keys wherever its focus is.
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        // Page keys come first, before either dialog can use them to move within a control.
        if (ViewWindowKey(msg)) continue;
        HWND view = ViewWindowOf(msg.hwnd);
        // The main window may already be destroyed while messages remain before WM_QUIT, so its
        // handle is tested each time.
        if (IsWindow(main) && IsDialogMessage(main, &msg)) continue;
        if (view && IsDialogMessage(view, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace printman
