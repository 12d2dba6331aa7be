// Hand-off round trip between two processes: the in-process sequence a second copy runs
// (FindWindow, ShowWindow, a global block, SendMessage, SetActiveWindow), and whole second copies
// started through `win`.
#include <windows.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Sender and receiver are copies of this one program and find each other by this window title.
constexpr const char* kTitle = "Bench Receiver";
constexpr WPARAM kHandoff = 50, kQuit = 51;
// Each process has its own count; only the one whose window gets the hand-offs raises it, and
// kQuit reads it out.
long received = 0;

LRESULT CALLBACK ReceiverProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND && wp == kHandoff) {
        char copy[300];
        lstrcpyn(copy, reinterpret_cast<LPCSTR>(lp), sizeof copy);
        ++received;
        // The length of the copied text is the receipt that hand_off compares with its own. The
        // copy holds at most 299 characters and the terminator.
        return lstrlen(copy);
    }
    if (msg == WM_COMMAND && wp == kQuit) {
        PostQuitMessage(0);
        // PostQuitMessage only marks the loop to end, so the count still goes back as the result
        // of the sender's SendMessage.
        return received;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

int receive(HINSTANCE inst) {
    WNDCLASS wc{};
    wc.lpfnWndProc = ReceiverProc;
    wc.hInstance = inst;
    wc.lpszClassName = "BenchReceiver";
    RegisterClass(&wc);
    CreateWindow("BenchReceiver", kTitle, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, inst, nullptr);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
    return 0;
}

// What a second copy does once it runs; false when the receiver was not reached.
bool hand_off(const char* text) {
    HWND h = FindWindow(nullptr, kTitle);
    if (!h) return false;
    ShowWindow(h, SW_SHOWNORMAL);
    // 300 bytes, the same size as the receiver's buffer, terminator included.
    HGLOBAL block = GlobalAlloc(GMEM_NOT_BANKED | GMEM_ZEROINIT, 300);
    LPSTR p = static_cast<LPSTR>(GlobalLock(block));
    lstrcpy(p, text);
    // The call waits for the receiver's answer, so the block can be freed right after it.
    LRESULT r = SendMessage(h, WM_COMMAND, kHandoff, reinterpret_cast<LPARAM>(p));
    GlobalUnlock(block);
    GlobalFree(block);
    SetActiveWindow(h);
    return r == lstrlen(text);
}

// Takes its own copy of the samples, as it sorts them; there must be at least one. With 2000
// samples the p99 is at index 1980; with 50 it is at index 49, the same as the maximum.
void summary(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    std::printf("%-34s n=%-5zu mean %.3f ms  median %.3f ms  p99 %.3f ms  max %.3f ms\n", what, ms.size(),
                sum / ms.size(), ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back());
}

double since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

}  // namespace

// One program in three roles, chosen by the command line: the receiver, a single hand-off whose
// exit status tells the outcome, or, with anything else, the benchmark that starts the receiver
// and measures.
int PASCAL WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmdline, int show) {
    std::string cmd = cmdline ? cmdline : "";
    if (cmd == "receive") return receive(inst);
    if (cmd.rfind("handoff ", 0) == 0) return hand_off(cmd.c_str() + 8) ? 0 : 1;

    if (WinExec("handoffbench.exe receive", SW_SHOWNORMAL) < 32) {
        std::fprintf(stderr, "cannot start the receiver\n");
        return 1;
    }
    HWND h = 0;
    // Looks every 10 ms, up to 500 times, so it gives up after about 5 seconds.
    for (int i = 0; i < 500 && !(h = FindWindow(nullptr, kTitle)); ++i) usleep(10000);
    if (!h) {
        std::fprintf(stderr, "the receiver's window never appeared\n");
        return 1;
    }

    std::vector<double> trips;
    for (int i = 0; i < 2000; ++i) {
        auto t = Clock::now();
        if (!hand_off("C:\\DOCS\\REPORT.TXT")) {
            std::fprintf(stderr, "hand-off %d failed\n", i);
            return 1;
        }
        trips.push_back(since(t));
    }
    summary("hand-off inside a running copy", trips);

    char win[4096];
    ssize_t n = readlink("/proc/self/exe", win, sizeof win - 1);
    // readlink writes no terminator; the size passed to it leaves room for this one.
    win[n > 0 ? n : 0] = 0;
    std::string bin = std::string(win).substr(0, std::string(win).rfind('/'));
    std::vector<double> starts;
    for (int i = 0; i < 50; ++i) {
        auto t = Clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            execl((bin + "/win").c_str(), "win", "handoffbench", "handoff", "REPORT.TXT", (char*)nullptr);
            _exit(127);
        }
        // the second copy first waits until the first one serves its requests: keep serving
        int status = 0;
        MSG m;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            PeekMessage(&m, 0, 0, 0, PM_NOREMOVE);
            // The pause sets the grain of the measurement: an ended child is noticed up to about
            // 0.1 ms late.
            usleep(100);
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "second copy %d failed\n", i);
            return 1;
        }
        starts.push_back(since(t));
    }
    summary("second copy started through win", starts);

    // Ends the receiver and fetches its count: 2000 hand-offs from this process and 50 from second
    // copies make 2050.
    LRESULT total = SendMessage(h, WM_COMMAND, kQuit, 0);
    std::printf("receiver handled %ld hand-offs\n", static_cast<long>(total));
    return 0;
}
