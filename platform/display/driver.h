// The display driver interface: real desktop windows (sdl) or memory only (headless). USER owns
// windows and their framebuffers; a driver shows top-level ones and feeds input back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/gdi/surface.h"

namespace display {

// Input as the desktop (or automation) delivers it, in screen coordinates.
struct InputEvent {
    // FocusLost: the desktop's keyboard focus went to no window of this process (another program,
    // any other desktop client, or nowhere). FocusGained: it came to `native` from elsewhere, or
    // moved on to it from another window of this process.
    enum class Kind { MouseMove, MouseDown, MouseUp, KeyDown, KeyUp, Text, Close, FocusLost, FocusGained, Exposed };
    Kind kind;
    uint32_t native = 0;  // the native window the event is for (0: none / the pointer's)
    int x = 0, y = 0;     // screen point for mouse events
    int button = 1;       // 1 left, 2 middle, 3 right
    int clicks = 1;       // 2 for a double click
    int vkey = 0;         // Windows virtual-key code for key events
    unsigned mods = 0;    // kShift | kCtrl | kAlt held
    std::string text;     // UTF-8 for Text events
};
constexpr unsigned kShift = 1, kCtrl = 2, kAlt = 4;

using InputSink = std::function<void(const InputEvent&)>;

class Driver {
public:
    virtual ~Driver() = default;
    virtual const char* Name() const = 0;  // "sdl" or "headless"
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;

    // A native window showing `surface` (its whole size) at screen (x, y). Returns an id > 0.
    virtual uint32_t CreateNative(gdi::Surface* surface, int x, int y, const std::string& title) = 0;
    virtual void DestroyNative(uint32_t id) = 0;
    virtual void MoveNative(uint32_t id, int x, int y) = 0;
    virtual void ResizeNative(uint32_t id, int w, int h) = 0;  // after the surface was resized
    virtual void ShowNative(uint32_t id, bool visible) = 0;
    virtual void RaiseNative(uint32_t id) = 0;
    virtual void SetTitle(uint32_t id, const std::string& title) = 0;
    // The picture the desktop shows for the window (task bar, switcher): w*h pixels 0xAARRGGBB,
    // row-major. Drivers without such a thing ignore it.
    virtual void SetIcon(uint32_t id, const uint32_t* argb, int w, int h) {}
    // Shows what changed in the surface (called before the task blocks).
    virtual void Present(uint32_t id, const RECT& dirty) = 0;

    virtual void WarpPointer(int x, int y) = 0;
    virtual POINT PointerPosition() const = 0;
    virtual void Beep() = 0;  // a short audible beep where there is a sound device

    // Clipboard text (UTF-8); the headless driver keeps it in memory.
    virtual void SetClipboardText(const std::string& text) = 0;
    virtual std::string GetClipboardText() = 0;
};

// The driver of this process, chosen on first use: headless with WIN_DISPLAY=headless, else the
// desktop. Invalid settings (exit status 2) or no desktop to open (1) end the process with a
// message on standard error.
Driver& Current();
// Input arrives here (USER registers itself at start).
void SetInputSink(InputSink sink);
// Drivers hand input to the sink through this (automation uses the same path).
void DeliverInput(const InputEvent& e);

// Makes a driver directly (tests use both in one binary); `current` is not changed.
std::unique_ptr<Driver> MakeHeadlessDriver(int width, int height);
// Null when no desktop can be opened, the reason in *why.
std::unique_ptr<Driver> MakeSdlDriver(std::string* why = nullptr);

}  // namespace display
