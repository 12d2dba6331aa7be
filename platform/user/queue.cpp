// The task's message queue: posted messages, sends, GetMessage/PeekMessage, timers, dispatch.
#include <chrono>

#include "platform/kernel/eventloop.h"
#include "platform/user/remote.h"
#include "platform/user/wnd.h"

namespace user {
// Runs the task's message loop over one shared queue. PeekMessage tries its sources in a fixed
// order: posted messages, input, quit, paint, then timers; quit, paint and timer messages are not
// stored but made at that moment from flags and due times. GetMessage repeats PeekMessage and
// sleeps in between until HasPendingWork or the next timer. DispatchMessage passes a message to
// SendMessage, which calls the window procedure directly and counts the nesting in `depth`.
// CollectGraveyard reads that count through SendDepth, so destroyed windows are freed only while
// no procedure is running.
void CollectGraveyard();
void PaintTaken(HWND hwnd);

namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
    HWND hwnd;
    UINT id;
    UINT ms;
    TIMERPROC proc;
    Clock::time_point due;
};

// Quitting is a flag with its code beside `posted`, not a queued message, so WM_QUIT can wait
// until posted messages and input have been handled. `depth` and `incomingSends` are counters
// because sends nest.
struct Queue {
    std::deque<MSG> posted;
    std::vector<Timer> timers;
    bool quit = false;
    int quitCode = 0;
    int depth = 0;
    int incomingSends = 0;
    DWORD lastPos = 0;
    LONG lastTime = 0;
    UINT nextTimerId = 1;
};

// Allocated once and never deleted, so code that runs during program exit can still reach it.
Queue& TaskQueue() {
    static auto* q = new Queue;
    return *q;
}

// The steady clock has an arbitrary start and the value is narrowed to LONG, so only the
// difference between two readings means anything.
LONG Now() {
    return static_cast<LONG>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

// A zero `hwnd` accepts messages of any window; otherwise the window itself and its descendants
// match. The range includes both ends, and 0 for both switches it off.
bool Matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
    if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) return false;
    if ((first || last) && (m.message < first || m.message > last)) return false;
    return true;
}

// Also stores the position and time in the queue, where GetMessagePos and GetMessageTime read
// them. PostMessage stamps when posting; quit, paint and timer messages are stamped when
// PeekMessage makes them.
void Stamp(MSG* m) {
    POINT p = PointerPos();
    m->pt = p;
    m->time = static_cast<DWORD>(Now());
    TaskQueue().lastPos = static_cast<DWORD>(MAKELONG(p.x, p.y));
    TaskQueue().lastTime = static_cast<LONG>(m->time);
}

// Takes the first due timer in the order they were set, not the one that is most overdue. Without
// `remove` the timer stays due, so a later call finds it again.
bool TakeTimer(MSG* msg, HWND hwnd, bool remove) {
    auto now = Clock::now();
    for (auto& t : TaskQueue().timers) {
        if (t.due > now) continue;
        if (hwnd && t.hwnd != hwnd && !IsChild(hwnd, t.hwnd)) continue;
        *msg = {};
        msg->hwnd = t.hwnd;
        msg->message = WM_TIMER;
        msg->wParam = static_cast<WPARAM>(t.id);
        msg->lParam = reinterpret_cast<LPARAM>(t.proc);
        // Counting from now merges missed periods: a 100 ms timer first looked at after 350 ms
        // gives one message, not three, and is due again 100 ms later.
        if (remove) t.due = now + std::chrono::milliseconds(t.ms);
        return true;
    }
    return false;
}

// Gives -1 without timers and 0 when one is already due. The rest is cut to whole milliseconds, so
// 0.6 ms left also counts as 0.
int MsToNextTimer() {
    if (TaskQueue().timers.empty()) return -1;
    auto now = Clock::now();
    long long best = -1;
    for (auto& t : TaskQueue().timers) {
        long long d = std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(t.due - now).count());
        if (best < 0 || d < best) best = d;
    }
    return static_cast<int>(best);
}

}  // namespace

int SendDepth() { return TaskQueue().depth; }

// Ends the sleep in GetMessage and WaitMessage. It has to cover each source that PeekMessage
// reads, or a waiting message of that kind would not end the sleep; it looks without taking
// anything.
bool HasPendingWork() {
    Queue& q = TaskQueue();
    if (!q.posted.empty() || q.quit) return true;
    MSG m;
    if (TakeInputMessage(&m, false)) return true;
    if (AnyPaintPending()) return true;
    return MsToNextTimer() == 0;
}

LRESULT DeliverIncoming(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool send) {
    if (!W(hwnd)) return 0;
    if (msg == WM_SYSCOLORCHANGE) {
        // Each process holds its own system colours: the program that changed them kept them in
        // WIN.INI. Take them from there and tell every top-level window, as SetSysColors does.
        LoadColorsFromProfile();
        for (HWND t : TopLevels()) {
            if (!W(t)) continue;
            if (send) SendMessage(t, msg, wParam, lParam);
            else PostMessage(t, msg, wParam, lParam);
            InvalidateRect(t, nullptr, TRUE);
        }
        return send ? 0 : 1;
    }
    if (!send) return PostMessage(hwnd, msg, wParam, lParam);
    // Raised only for sends from other processes, which is what InSendMessage reports. A counter,
    // since handling one such send can let another in before it returns.
    ++TaskQueue().incomingSends;
    LRESULT r = SendMessage(hwnd, msg, wParam, lParam);
    --TaskQueue().incomingSends;
    return r;
}

}  // namespace user

using namespace user;

extern "C" {

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == 0xFFFF) {
        // A copy, because the window procedures called here may create or destroy windows and so
        // change the list. Handles that died meanwhile are skipped.
        std::vector<HWND> all = TopLevels();
        for (HWND t : all)
            if (W(t)) SendMessage(t, msg, wParam, lParam);
        return 0;
    }
    Wnd* w = W(hwnd);
    if (!w) {
        if (hwnd && Remote() && Remote()->Owns(hwnd)) {
            bool delivered = false;
            LRESULT r = Remote()->Send(hwnd, msg, wParam, lParam, &delivered);
            return delivered ? r : 0;
        }
        return 0;
    }
    // The procedure may destroy its own window, so `w` is not touched after the call.
    WNDPROC proc = w->proc;
    ++TaskQueue().depth;
    LRESULT r = proc(hwnd, msg, wParam, lParam);
    --TaskQueue().depth;
    return r;
}

// A zero `hwnd` is accepted and queues a message that belongs to no window. A broadcast returns
// TRUE whatever the single posts return.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == 0xFFFF) {
        for (HWND t : TopLevels()) PostMessage(t, msg, wParam, lParam);
        return TRUE;
    }
    if (hwnd && !W(hwnd)) {
        if (Remote() && Remote()->Owns(hwnd)) return Remote()->Post(hwnd, msg, wParam, lParam);
        return FALSE;
    }
    MSG m{};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    Stamp(&m);
    TaskQueue().posted.push_back(m);
    kernel::WakeEventLoop();
    return TRUE;
}

// Only sets the flag; PeekMessage turns it into WM_QUIT later. A second call before that replaces
// the exit code.
void PostQuitMessage(int code) {
    TaskQueue().quit = true;
    TaskQueue().quitCode = code;
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    EnsureInit();
    // Requests of other processes and automation are served even in a PeekMessage loop.
    kernel::WaitForEvents(0);
    // Between two messages is the usual moment when no window procedure runs; inside a nested loop
    // the send depth is above 0 and nothing is freed.
    CollectGraveyard();
    Queue& q = TaskQueue();
    bool take = (remove & PM_REMOVE) != 0;
    MSG m{};
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!Matches(*it, hwnd, first, last)) continue;
        m = *it;
        if (take) q.posted.erase(it);
        if (msg) *msg = m;
        return TRUE;
    }
    // Looked at first and taken only once it matches, so input outside the caller's filter is not
    // lost.
    if (TakeInputMessage(&m, false) && Matches(m, hwnd, first, last)) {
        if (take) TakeInputMessage(&m, true);
        if (msg) *msg = m;
        return TRUE;
    }
    // Quit is reported only to a call without any filter, and only after posted messages and input
    // are used up.
    if (q.quit && !hwnd && !first && !last) {
        m = {};
        m.message = WM_QUIT;
        m.wParam = static_cast<WPARAM>(q.quitCode);
        // WM_QUIT is delivered once. A nested loop that takes it must post it again for the outer
        // loop, as TrackSystemMenu does.
        if (take) q.quit = false;
        Stamp(&m);
        if (msg) *msg = m;
        return TRUE;
    }
    HWND pw;
    if ((!first && !last) || (first <= WM_PAINT && last >= WM_PAINT)) {
        if (FindPaintWindow(hwnd, &pw)) {
            m = {};
            m.hwnd = pw;
            m.message = WM_PAINT;
            if (take) PaintTaken(pw);
            Stamp(&m);
            if (msg) *msg = m;
            return TRUE;
        }
    }
    // Timers come last, so posted messages, input and pending paints hold them back.
    if ((!first && !last) || (first <= WM_TIMER && last >= WM_TIMER)) {
        if (TakeTimer(&m, hwnd, take)) {
            Stamp(&m);
            if (msg) *msg = m;
            return TRUE;
        }
    }
    // A loop of PeekMessage never blocks, so the wait's present would never come: what was
    // drawn reaches the screen from here.
    PresentIfDue();
    return FALSE;
}

// Returns FALSE for WM_QUIT alone, which ends the usual message loop.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) {
    MSG m{};
    for (;;) {
        if (PeekMessage(&m, hwnd, first, last, PM_REMOVE)) break;
        kernel::WaitForEvents(MsToNextTimer(), [] { return HasPendingWork(); });
    }
    if (msg) *msg = m;
    return m.message != WM_QUIT;
}

void WaitMessage(void) {
    if (!PeekMessage(nullptr, 0, 0, 0, PM_NOREMOVE)) kernel::WaitForEvents(MsToNextTimer(), [] { return HasPendingWork(); });
}

// Makes characters just for the control keys, Ctrl+letter and Alt combinations; for other keys it
// returns FALSE and posts nothing.
BOOL TranslateMessage(const MSG FAR* msg) {
    if (!msg) return FALSE;
    bool alt = (msg->lParam & (1L << 29)) != 0;
    int vk = msg->wParam;
    if (msg->message == WM_KEYDOWN) {
        // Ctrl+letter becomes its control code: Ctrl+C has `vk` 67, and 67 - 65 + 1 = 3.
        int ch = 0;
        if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE) ch = vk;
        else if ((GetKeyState(VK_CONTROL) & 0x8000) && vk >= 'A' && vk <= 'Z') ch = vk - 'A' + 1;
        if (!ch) return FALSE;
        PostMessage(msg->hwnd, WM_CHAR, static_cast<WPARAM>(ch), msg->lParam);
        return TRUE;
    }
    if (msg->message == WM_SYSKEYDOWN && alt) {
        int ch = 0;
        // Key codes of letters are the capitals, so 32 is added without Shift: 'F' (70) becomes
        // 'f' (102).
        if (vk >= 'A' && vk <= 'Z') ch = (GetKeyState(VK_SHIFT) & 0x8000) ? vk : vk + 32;
        else if ((vk >= '0' && vk <= '9') || vk == VK_SPACE) ch = vk;
        if (!ch) return FALSE;
        PostMessage(msg->hwnd, WM_SYSCHAR, static_cast<WPARAM>(ch), msg->lParam);
        return TRUE;
    }
    return FALSE;
}

LRESULT DispatchMessage(const MSG FAR* msg) {
    if (!msg) return 0;
    // TakeTimer put the callback in lParam. It is called without a window lookup, so timers set
    // with a zero `hwnd` work too.
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(Now()));
        return 0;
    }
    if (!W(msg->hwnd)) return 0;
    LRESULT r = SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // A window procedure that ignores WM_PAINT would otherwise be asked again for ever.
    if (msg->message == WM_PAINT && W(msg->hwnd)) ValidateRect(msg->hwnd, nullptr);
    return r;
}

BOOL InSendMessage(void) { return TaskQueue().incomingSends > 0; }

DWORD GetMessagePos(void) { return TaskQueue().lastPos; }

LONG GetMessageTime(void) { return TaskQueue().lastTime; }

// Without a window the caller's id is ignored and a fresh one is handed out. Setting an existing
// window and id pair again replaces its period and callback and restarts it.
UINT SetTimer(HWND hwnd, UINT id, UINT ms, TIMERPROC proc) {
    if (hwnd && !W(hwnd)) return 0;
    if (!hwnd) id = TaskQueue().nextTimerId++;
    for (auto& t : TaskQueue().timers)
        if (t.hwnd == hwnd && t.id == id) {
            t.ms = ms;
            t.proc = proc;
            t.due = Clock::now() + std::chrono::milliseconds(ms);
            // A result of 0 means failure, so a window's timer with id 0 reports 1; it is still
            // stored, and must be killed, as 0.
            return id ? id : 1;
        }
    TaskQueue().timers.push_back({hwnd, id, ms, proc, Clock::now() + std::chrono::milliseconds(ms)});
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    auto& ts = TaskQueue().timers;
    for (auto it = ts.begin(); it != ts.end(); ++it)
        if (it->hwnd == hwnd && it->id == id) {
            ts.erase(it);
            return TRUE;
        }
    return FALSE;
}

}  // extern "C"

namespace user {
// Called by DestroyTree before the handle is freed, so no WM_TIMER is made for a dead window.
void TimersWindowGone(HWND hwnd) {
    auto& ts = TaskQueue().timers;
    std::erase_if(ts, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}
}  // namespace user
