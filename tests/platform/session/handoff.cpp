// A two-copy program for the session tests: the first copy shows a window titled "Print File"
// and waits in the loop HANDOFF_MODE names (loop, modal, peek, or hang in none); later copies hand their command
// line to it in a global memory block, as the real program does.
#include <windows.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

HWND main_window = 0;

void report(const std::string& line) {
    const char* out = std::getenv("PROBE_OUT");
    if (!out) return;
    if (FILE* f = std::fopen(out, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND && wp == 50) {
        char copy[300];
        lstrcpyn(copy, reinterpret_cast<LPCSTR>(lp), sizeof copy);
        report(std::string("got [") + copy + "] iconic=" + std::to_string(IsIconic(hwnd) != 0));
        lstrcat(reinterpret_cast<LPSTR>(lp), "!");  // what the receiver writes reaches the sender's block
        return lstrlen(copy) + 1000;
    }
    if (msg == WM_COMMAND && wp == 52) {
        report("active=" + std::to_string(GetActiveWindow() == hwnd));
        return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

int hand_off(LPSTR cmdline) {
    HWND h = FindWindow(nullptr, "Print File");
    ShowWindow(h, SW_SHOWNORMAL);
    HGLOBAL block = GlobalAlloc(GMEM_NOT_BANKED | GMEM_ZEROINIT, 300);
    LPSTR text = static_cast<LPSTR>(GlobalLock(block));
    if (!text) return 1;
    lstrcpy(text, cmdline ? cmdline : "");
    LRESULT r = SendMessage(h, WM_COMMAND, 50, reinterpret_cast<LPARAM>(text));
    report("sent [" + std::string(cmdline ? cmdline : "") + "] found=" + std::to_string(h != 0) +
           " result=" + std::to_string(r) + " after=[" + text + "]");
    GlobalUnlock(block);
    GlobalFree(block);
    SetActiveWindow(h);
    if (std::getenv("HANDOFF_ASK_ACTIVE")) SendMessage(h, WM_COMMAND, 52, 0);
    return 0;
}

}  // namespace

int PASCAL WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmdline, int show) {
    if (prev) return hand_off(cmdline);
    WNDCLASS wc{};
    wc.lpfnWndProc = MainProc;
    wc.hInstance = inst;
    wc.lpszClassName = "HandoffTest";
    RegisterClass(&wc);
    main_window = CreateWindow("HandoffTest", "Print File", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, 0, 0, inst, nullptr);
    ShowWindow(main_window, SW_SHOWMINIMIZED);
    std::string mode = std::getenv("HANDOFF_MODE") ? std::getenv("HANDOFF_MODE") : "loop";
    report("ready " + mode);
    MSG m;
    if (mode == "modal") {
        MessageBox(main_window, "Busy", "Modal", MB_OK);
    } else if (mode == "hang") {
        for (;;) pause();  // never reaches a message loop
    } else if (mode == "peek") {
        // as an abort procedure does between two pages
        for (;;) {
            while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
            usleep(2000);
        }
    } else {
        while (GetMessage(&m, 0, 0, 0)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    return 0;
}
