// A plain parent window that records what the controls send it, and helpers to make controls.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ctltest {

struct Sent {
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DRAWITEMSTRUCT draw{};  // a copy, for WM_DRAWITEM
};

class Host {
public:
    Host();
    ~Host();
    HWND hwnd() const { return hwnd_; }

    HWND Make(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id);

    // Everything received since the last Clear.
    const std::vector<Sent>& log() const;
    void Clear();
    std::vector<Sent> Of(UINT msg) const;
    // WM_COMMAND notifications with this code from this control.
    int Notifications(HWND from, int code) const;

    // The height WM_MEASUREITEM answers; 0 leaves the control's own.
    void AnswerItemHeight(int height);
    // What WM_CTLCOLOR returns; 0 leaves it to DefWindowProc.
    void AnswerColours(HBRUSH brush);
    // Destroys the control that sends this notification (WM_COMMAND code, or any WM_VSCROLL for -1).
    void DestroyOn(int code);

private:
    HWND hwnd_ = 0;
};

std::string Text(HWND hwnd);
void Keys(HWND hwnd, std::initializer_list<WPARAM> vks);
void Type(HWND hwnd, const std::string& s);
void Click(HWND hwnd, int x, int y);
// The child of `parent` whose class is `cls`, or 0.
HWND ChildOfClass(HWND parent, const char* cls);

}  // namespace ctltest
