// The View window: a button bar (previous, next, open, close, the page number) over the page area,
// where the page drawn on the renderer's thread stands framed, fitted to the area.
#include "platform/programs/printman/viewer.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/kernel/eventloop.h"
#include "platform/programs/printman/opener.h"
#include "platform/programs/printman/renderer.h"

namespace printman {
namespace {

// Shows a job's pages in modeless dialogs, each with a View record kept in Views() under its
// window handle. A page turn or a new size of the page area goes through Ask to the renderer's
// thread; its eventfd wakes the event loop, which posts PM_PAGENEWS, and TakeNews turns the result
// into a bitmap for PaintArea. The View records are touched on the window's thread alone, and the
// worker gets only copies of the document's kind and descriptors. WM_DESTROY takes this down in a
// fixed order.
#define PM_PAGENEWS (WM_USER + 41)  // the renderer of that View has news

const char kPageClass[] = "PrintManPage";

// The renderer reads through descriptors that doc owns. It is declared after doc, so it is
// destroyed first and its thread has ended before they are closed.
struct View {
    HWND hwnd = 0;
    HWND notify = 0;  // the Print Manager's window
    print::JobRecord job;
    JobDocument doc;
    std::unique_ptr<PageRenderer> renderer;
    int wait_source = 0;
    bool opened = false;
    std::string open_error;
    int pages = 0;
    int page = 0;  // the page wanted, from 0
    // The newest page drawn.
    HBITMAP picture = 0;
    int picture_page = -1, picture_w = 0, picture_h = 0;
    // The page's own size, kept with the bitmap so that the page can be fitted again to a new area
    // before a new drawing arrives.
    double page_w = 0, page_h = 0;
    int failed_page = -1;
    std::string draw_error;
    int bar = 0;     // the button bar's height
    SIZE least{};    // the window's least size: the whole bar shows
};

std::map<HWND, std::unique_ptr<View>>& Views() {
    static std::map<HWND, std::unique_ptr<View>> views;
    return views;
}

// The View being made, until its window takes it in WM_INITDIALOG.
std::unique_ptr<View>& Coming() {
    static std::unique_ptr<View> v;
    return v;
}

// Null until WM_INITDIALOG has stored the View and again after WM_DESTROY has erased it, so
// messages outside that span must expect no View.
View* Find(HWND dlg) {
    auto it = Views().find(dlg);
    return it == Views().end() ? nullptr : it->second.get();
}

// Cuts after the last slash or backslash: "C:\DOCS\a.ps" gives "a.ps", and a name with neither
// comes back whole.
std::string FileName(const std::string& document) {
    size_t cut = document.find_last_of("/\\");
    return cut == std::string::npos ? document : document.substr(cut + 1);
}

SIZE AreaSize(const View& v) {
    RECT r{};
    GetClientRect(GetDlgItem(v.hwnd, IDC_PAGE), &r);
    return {r.right - r.left, r.bottom - r.top};
}

// Does nothing until the document is open and has pages. Sizes that change before then are not
// lost, as TakeNews asks with the area's size at that moment.
void Ask(View& v) {
    if (!v.renderer || !v.opened || !v.open_error.empty() || v.pages < 1) return;
    SIZE area = AreaSize(v);
    v.renderer->Ask(v.page, area.cx, area.cy);
}

// The picture is the page wanted, drawn for the area as it is now.
bool PictureCurrent(const View& v) {
    if (!v.picture || v.picture_page != v.page) return false;
    SIZE area = AreaSize(v);
    // Compares the size a new drawing would have, not the area itself, so a resize that leaves the
    // fitted page the same does not make the picture stale.
    SIZE want = RenderSize(FitPage(v.page_w, v.page_h, area.cx, area.cy));
    return want.cx == v.picture_w && want.cy == v.picture_h;
}

void Refresh(View& v) {
    std::string of = std::to_string(v.page + 1) + " of " + std::to_string(v.pages);
    std::string status;
    // The order matters: page and pages mean something only once the document has opened without
    // error, and a failure of the wanted page goes before any picture of it.
    if (!v.opened) status = "Opening ...";
    else if (!v.open_error.empty()) status = "No pages";
    else if (v.failed_page == v.page) status = "Cannot draw " + of;
    else if (PictureCurrent(v)) status = "Page " + of;
    else status = "Drawing " + of;
    SetDlgItemText(v.hwnd, IDC_PAGENO, status.c_str());
    bool ready = v.opened && v.open_error.empty();
    HWND prev = GetDlgItem(v.hwnd, IDC_PREVPAGE), next = GetDlgItem(v.hwnd, IDC_NEXTPAGE);
    // (taken first: a window disabled with the focus loses it)
    HWND focus = GetFocus();
    EnableWindow(prev, ready && v.page > 0);
    EnableWindow(next, ready && v.page + 1 < v.pages);
    // The button that turned the last page over is disabled under the focus: the other takes it.
    if (focus && !IsWindowEnabled(focus) && (focus == prev || focus == next)) {
        HWND other = focus == prev ? next : prev;
        // TRUE says that the first argument is a window handle and not a direction. In a document
        // of one page both buttons are disabled, so the focus goes to the Close button.
        SendMessage(v.hwnd, WM_NEXTDLGCTL, IsWindowEnabled(other) ? other : GetDlgItem(v.hwnd, IDCANCEL), TRUE);
    }
}

// Takes any number and clamps it, so callers can pass page - 1 or page + 1 unchecked: on page 0, a
// step back gives -1, becomes 0 and returns with nothing asked. The test for pages < 1 must come
// first, as clamp needs its upper bound not below its lower one.
void Go(View& v, int page) {
    if (!v.opened || !v.open_error.empty() || v.pages < 1) return;
    page = std::clamp(page, 0, v.pages - 1);
    if (page == v.page) return;
    v.page = page;
    Ask(v);
    Refresh(v);
    InvalidateRect(GetDlgItem(v.hwnd, IDC_PAGE), nullptr, FALSE);
}

void TakeNews(View& v) {
    PageRenderer::News n = v.renderer->Take();
    // Worked out before v.opened is set below; afterwards the first news could not be told from
    // later news.
    bool first_news = n.opened && !v.opened;
    if (n.opened) {
        v.opened = true;
        v.pages = n.pages;
        v.open_error = n.open_error;
        Ask(v);
    }
    if (n.picture) {
        const PagePicture& p = *n.picture;
        // CreateBitmap copies the pixels, so the bitmap outlives the News they came in. The old
        // picture is deleted only once the new one exists, and stays in place when memory runs
        // out.
        HBITMAP b = CreateBitmap(p.width, p.height, 1, 32, p.bgrx.data());
        if (b) {
            if (v.picture) DeleteObject(v.picture);
            v.picture = b;
            v.picture_page = p.page;
            v.picture_w = p.width;
            v.picture_h = p.height;
            v.page_w = p.page_w;
            v.page_h = p.page_h;
            // A page that failed at one size may be drawn at another; the old failure would
            // otherwise keep hiding the picture in PaintArea.
            if (v.failed_page == p.page) v.failed_page = -1;
        } else {
            v.failed_page = p.page;
            v.draw_error = "there is not enough memory for its picture";
        }
    }
    if (n.failed_page >= 0) {
        v.failed_page = n.failed_page;
        v.draw_error = n.draw_error;
    }
    Refresh(v);
    // The buttons were disabled while the document opened, so the focus went past them: Next, the
    // default button, takes it now that there are pages to turn.
    HWND next = GetDlgItem(v.hwnd, IDC_NEXTPAGE);
    // Only in the active window, so that a document that opens late does not pull the focus from
    // where the user has gone.
    if (first_news && IsWindowEnabled(next) && GetActiveWindow() == v.hwnd)
        SendMessage(v.hwnd, WM_NEXTDLGCTL, next, TRUE);
    InvalidateRect(GetDlgItem(v.hwnd, IDC_PAGE), nullptr, FALSE);
}

// Keeps the bar's height and gives the page area the rest. Moving the area sends it WM_SIZE, and
// AreaProc then asks for the page at the new size.
void Layout(View& v) {
    RECT c;
    GetClientRect(v.hwnd, &c);
    MoveWindow(GetDlgItem(v.hwnd, IDC_PAGE), 0, v.bar, c.right, std::max<int>(0, c.bottom - v.bar), TRUE);
    // the page number has the rest of the bar
    HWND number = GetDlgItem(v.hwnd, IDC_PAGENO);
    RECT r;
    GetWindowRect(number, &r);
    POINT at{r.left, r.top};
    // GetWindowRect answers in screen coordinates, while MoveWindow wants a child's place in its
    // parent's client area.
    ScreenToClient(v.hwnd, &at);
    MoveWindow(number, at.x, at.y, std::max<int>(0, c.right - at.x - 4), r.bottom - r.top, TRUE);
}

// Where the window starts: three quarters of the screen high, centred.
void Place(View& v) {
    RECT w;
    GetWindowRect(v.hwnd, &w);
    RECT area;
    GetWindowRect(GetDlgItem(v.hwnd, IDC_PAGE), &area);
    POINT top{area.left, area.top};
    ScreenToClient(v.hwnd, &top);
    // The bar is as high as the page area's top in the dialog template, so this must be read
    // before the first Layout, which places the area by it.
    v.bar = top.y;
    int width = w.right - w.left;
    RECT client;
    GetClientRect(v.hwnd, &client);
    int chrome = (w.bottom - w.top) - client.bottom;  // caption and frame
    // Leaves at least 120 pixels for the page area: with 30 of caption and frame and a bar of 40,
    // the least height is 190.
    v.least = {width, chrome + v.bar + 120};
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // On a screen 768 high this gives 576, and the window's top lands at (768 - 576) / 2 = 96.
    int height = std::max<int>(v.least.cy, sh * 3 / 4);
    MoveWindow(v.hwnd, std::max(0, (sw - width) / 2), std::max(0, (sh - height) / 2), width, height, FALSE);
}

// Called on the renderer's thread, so it works from its arguments and touches no View. PDF and
// PostScript read the first descriptor, which must exist; images take the whole list.
std::unique_ptr<PageSource> OpenSource(DocumentKind kind, const std::vector<int>& fds, std::string* why) {
    switch (kind) {
        case DocumentKind::Pdf: return OpenPdfPages(fds[0], why);
        case DocumentKind::PostScript: return OpenPostScriptPages(fds[0], why);
        case DocumentKind::Png: return OpenImagePages(fds, why);
        case DocumentKind::Text: break;
    }
    // Called for the reason it leaves in *why; its answer is not needed here.
    CanView(kind, why);
    return nullptr;
}

void StartRenderer(View& v) {
    std::vector<int> fds;
    for (const UniqueFd& f : v.doc.files) fds.push_back(f.get());
    DocumentKind kind = v.doc.kind;
    // The lambda holds plain descriptor numbers, not ownership: v.doc must keep the files open
    // until the renderer is gone.
    v.renderer = std::make_unique<PageRenderer>([kind, fds](std::string* why) { return OpenSource(kind, fds, why); });
    if (!v.renderer->running()) {
        // Counted as opened with an error, so that Refresh and PaintArea show the reason instead
        // of waiting for news that cannot come.
        v.opened = true;
        v.open_error = "no thread can be started to draw them";
        return;
    }
    HWND hwnd = v.hwnd;
    int ready = v.renderer->ready_fd();
    // Captures the window handle and not the View: should the message arrive after the window is
    // gone, there is simply no View to be found. The read empties the counter, or the descriptor
    // would stay readable and call this again and again.
    v.wait_source = kernel::AddWaitSource(ready, POLLIN, [hwnd, ready](int, short) {
        uint64_t count;
        ssize_t r = read(ready, &count, sizeof count);  // told once, however often the thread said so
        (void)r;
        PostMessage(hwnd, PM_PAGENEWS, 0, 0);
    });
}

// Gets the document afresh from the job record instead of using v.doc, so one that can no longer
// be opened is reported here and not passed to the viewer program.
void OpenDocument(View& v) {
    std::string why;
    auto doc = OpenJobDocument(v.job, &why);
    if (!doc) {
        std::string text = "The document cannot be opened: " + why + ".";
        MessageBox(v.hwnd, text.c_str(), "Print Manager", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Of an image printer's pages, the one shown.
    size_t at = doc->kind == DocumentKind::Png && static_cast<size_t>(v.page) < doc->paths.size() ? v.page : 0;
    OpenInViewer(v.hwnd, v.notify, doc->paths[at]);
}

void PaintArea(HWND area) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(area, &ps);
    if (!dc) return;
    RECT c;
    GetClientRect(area, &c);
    HBRUSH back = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    FillRect(dc, &c, back);
    DeleteObject(back);
    View* v = Find(GetParent(area));
    std::string text;
    if (v && !v->open_error.empty()) {
        text = "The pages cannot be shown: " + v->open_error + ".";
    } else if (v && v->failed_page == v->page) {
        text = "Page " + std::to_string(v->page + 1) + " cannot be drawn: " + v->draw_error + ".";
    } else if (v && v->picture) {
        RECT fit = FitPage(v->page_w, v->page_h, c.right, c.bottom);
        // An area too small for any page gives an empty rectangle, and then only the background is
        // painted.
        if (fit.right > fit.left) {
            // One pixel outside the page on each side, so the frame covers none of it.
            RECT frame{fit.left - 1, fit.top - 1, fit.right + 1, fit.bottom + 1};
            HBRUSH ink = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
            FrameRect(dc, &frame, ink);
            DeleteObject(ink);
            int w = fit.right - fit.left, h = fit.bottom - fit.top;
            if (v->picture_page != v->page) {
                // another page is on its way: blank paper meanwhile
                FillRect(dc, &fit, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            } else {
                HDC mem = CreateCompatibleDC(dc);
                HGDIOBJ old = SelectObject(mem, v->picture);
                if (w == v->picture_w && h == v->picture_h) {
                    BitBlt(dc, fit.left, fit.top, w, h, mem, 0, 0, SRCCOPY);
                } else {
                    // drawn for another size: stretched until the page for this one comes
                    SetStretchBltMode(dc, COLORONCOLOR);
                    StretchBlt(dc, fit.left, fit.top, w, h, mem, 0, 0, v->picture_w, v->picture_h, SRCCOPY);
                }
                // The bitmap must leave the DC before the DC goes, as TakeNews and WM_DESTROY
                // delete it later and a bitmap still selected cannot be deleted.
                SelectObject(mem, old);
                DeleteDC(mem);
            }
        }
    }
    if (!text.empty()) {
        HGDIOBJ old = SelectObject(dc, static_cast<HFONT>(SendMessage(GetParent(area), WM_GETFONT, 0, 0)));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOW));
        RECT r{c.left + 16, c.top + 16, c.right - 16, c.bottom - 16};
        // DT_NOPREFIX draws an ampersand in the reason as itself instead of underlining the next
        // letter.
        DrawText(dc, text.c_str(), -1, &r, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
        if (old) SelectObject(dc, old);
    }
    EndPaint(area, &ps);
}

LRESULT CALLBACK AreaProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_ERASEBKGND: return 1;  // WM_PAINT covers all of it
        case WM_PAINT: PaintArea(hwnd); return 0;
        case WM_SIZE:
            if (View* v = Find(GetParent(hwnd))) {
                // While the window is being sized each step asks anew, and the renderer drops or
                // stops the earlier asks. Until a drawing for the last size comes, PaintArea
                // stretches the old one.
                Ask(*v);
                Refresh(*v);
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

BOOL CALLBACK ViewProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    View* v = Find(dlg);
    switch (msg) {
        case WM_INITDIALOG: {
            std::unique_ptr<View> coming = std::move(Coming());
            if (!coming) return TRUE;
            coming->hwnd = dlg;
            v = coming.get();
            // Stored before Place and Layout, because the messages their MoveWindow calls send
            // find the View through this map. v stays good, since only the owning pointer moves.
            Views()[dlg] = std::move(coming);
            std::string title = "View - " + FileName(v->job.document);
            SetWindowText(dlg, title.c_str());
            Place(*v);
            Layout(*v);
            StartRenderer(*v);
            Refresh(*v);
            return TRUE;
        }
        case WM_GETMINMAXINFO:
            if (v) reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = {v->least.cx, v->least.cy};
            return TRUE;
        case WM_SIZE:
            if (v) Layout(*v);
            return TRUE;
        case PM_PAGENEWS:
            if (v) TakeNews(*v);
            return TRUE;
        case WM_COMMAND:
            if (!v) return FALSE;
            switch (wp) {
                case IDC_PREVPAGE: Go(*v, v->page - 1); return TRUE;
                case IDC_NEXTPAGE: Go(*v, v->page + 1); return TRUE;
                case IDC_OPENDOC: OpenDocument(*v); return TRUE;
                case IDCANCEL: DestroyWindow(dlg); return TRUE;
                default: return FALSE;
            }
        case WM_DESTROY:
            if (v) {
                // The wait source goes first, as it watches a descriptor the renderer owns.
                // Resetting the renderer then joins its thread, and only after that does erase
                // close the document's files. v dangles from there on.
                if (v->wait_source) kernel::RemoveWaitSource(v->wait_source);
                v->renderer.reset();
                if (v->picture) DeleteObject(v->picture);
                Views().erase(dlg);
            }
            return TRUE;
        default: return FALSE;
    }
}

}  // namespace

void RegisterViewClass(HINSTANCE inst) {
    WNDCLASS wc{};
    // The class gets no background brush: PaintArea fills the whole area itself.
    wc.lpfnWndProc = AreaProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = kPageClass;
    RegisterClass(&wc);
}

HWND OpenViewWindow(HINSTANCE inst, HWND owner, const print::JobRecord& job, JobDocument doc) {
    auto v = std::make_unique<View>();
    v->notify = owner;
    v->job = job;
    v->doc = std::move(doc);
    // CreateDialog sends WM_INITDIALOG before it returns, and ViewProc takes the View from
    // Coming() there. The reset after it frees a View that no window took; otherwise it finds
    // nothing.
    Coming() = std::move(v);
    HWND dlg = CreateDialog(inst, "PAGEVIEW", owner, ViewProc);
    Coming().reset();
    return dlg;
}

HWND ViewWindowOf(HWND hwnd) {
    for (const auto& [view, v] : Views())
        if (hwnd && (hwnd == view || IsChild(view, hwnd))) return view;
    return 0;
}

// Must see a message before IsDialogMessage does, so that these keys turn pages whichever control
// has the focus. They count as handled even when Go has nowhere to turn.
bool ViewWindowKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN) return false;
    View* v = Find(ViewWindowOf(msg.hwnd));
    if (!v) return false;
    switch (msg.wParam) {
        case VK_PRIOR: Go(*v, v->page - 1); return true;
        case VK_NEXT: Go(*v, v->page + 1); return true;
        case VK_HOME: Go(*v, 0); return true;
        case VK_END: Go(*v, v->pages - 1); return true;
        default: return false;
    }
}

void CloseViewWindows() {
    // The handles are copied first, because each DestroyWindow erases its entry from Views() and
    // would break a loop running over the map.
    std::vector<HWND> all;
    for (const auto& [hwnd, v] : Views()) all.push_back(hwnd);
    for (HWND h : all) DestroyWindow(h);
}

}  // namespace printman
