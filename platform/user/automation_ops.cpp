// The automation operations: windows, controls, click, drag, key, type, capture, wait, events, pointer.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "platform/kernel/eventlog.h"
#include "platform/user/automation.h"
#include "platform/user/wnd.h"

namespace user::automation {
namespace {

using Clock = std::chrono::steady_clock;
using Reply = std::function<void(json::Value)>;
using Kind = display::InputEvent::Kind;

// One request that could not be answered on the spot. Wait fills it in and queues it, CheckWaits
// calls the stored reply once the condition holds or the deadline passes and then drops the entry,
// and DropClient removes it with no answer. The title matters only when idle is false.
struct Waiter {
    int client;
    bool idle;  // else: a window by title
    std::string title;
    Clock::time_point deadline;
    Reply reply;
};
// Allocated once and never deleted, so no destructor runs over the queued replies at program exit.
std::vector<Waiter>& Waits() {
    static auto* w = new std::vector<Waiter>;
    return *w;
}

json::Value Ok() {
    json::Value v = json::Value::object();
    v["ok"] = true;
    return v;
}

json::Value RectValue(const RECT& r) {
    json::Value v = json::Value::object();
    v["left"] = r.left;
    v["top"] = r.top;
    v["right"] = r.right;
    v["bottom"] = r.bottom;
    return v;
}

// Sizes the buffer one byte above the reported length for the terminator, then trims to the count
// really copied, so a failed or shorter read gives a shorter string and no trailing zeros.
std::string Text(HWND h) {
    int n = GetWindowTextLength(h);
    std::string s(static_cast<size_t>(std::clamp(n, 0, 65534)) + 1, '\0');
    int got = GetWindowText(h, s.data(), static_cast<int>(s.size()));
    s.resize(static_cast<size_t>(std::max(got, 0)));
    return s;
}

// Reads a window handle from the request and succeeds only if it names an existing window. Callers
// may use the output only after a true result, since it is also written when the lookup fails.
bool HandleArg(const json::Value& req, const char* key, HWND* out) {
    const json::Value& v = req.get(key);
    if (!v.is_number()) return false;
    long long n = v.as_int();
    // Checked before the cast, so a number such as 65536 is refused instead of being narrowed to
    // some other handle.
    if (n <= 0 || n > 0xFFFF) return false;
    *out = static_cast<HWND>(n);
    return W(*out) != nullptr;
}

json::Value Windows() {
    json::Value list = json::Value::array();
    for (HWND h : TopLevels()) {
        Wnd* w = W(h);
        if (!w || w->destroyed) continue;
        json::Value e = json::Value::object();
        e["hwnd"] = static_cast<int>(h);
        // Taken straight from the window record, while Controls asks through GetWindowText.
        e["title"] = w->text;
        e["class"] = w->cls->name;
        e["rect"] = RectValue(w->rect);
        e["visible"] = (w->style & WS_VISIBLE) != 0;
        e["enabled"] = !(w->style & WS_DISABLED);
        e["active"] = GetActiveWindow() == h;
        e["owner"] = static_cast<int>(w->owner);
        e["minimized"] = (w->style & WS_MINIMIZE) != 0;
        list.push_back(std::move(e));
    }
    json::Value v = Ok();
    v["windows"] = std::move(list);
    return v;
}

// Reads a list box or combo box through its own messages; the two kinds differ only in message
// numbers, chosen up front. The selection comes back through cursel, which is set on every path.
json::Value Items(HWND h, bool combo, int* cursel) {
    UINT count = combo ? CB_GETCOUNT : LB_GETCOUNT, len = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
    UINT text = combo ? CB_GETLBTEXT : LB_GETTEXT, sel = combo ? CB_GETCURSEL : LB_GETCURSEL;
    json::Value items = json::Value::array();
    LRESULT n = SendMessage(h, count, 0, 0);
    // a list its owner draws from item data alone has no text: its entries are that data
    LONG style = GetWindowLong(h, GWL_STYLE);
    // Combo boxes never count as data only, and an owner-drawn list box with LBS_HASSTRINGS is
    // still read as text. The two loops below test this flag in opposite ways, so just one of them
    // runs.
    bool data_only = !combo && (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) && !(style & LBS_HASSTRINGS);
    for (LRESULT i = 0; data_only && i < std::min<LRESULT>(n, 32767); ++i)
        items.push_back(static_cast<unsigned long>(static_cast<DWORD>(SendMessage(h, LB_GETITEMDATA, static_cast<WPARAM>(i), 0))));
    // A negative count, which is how LB_ERR and CB_ERR look, runs no rounds and leaves the list
    // empty. At most 32767 entries are read.
    for (LRESULT i = 0; !data_only && i < std::min<LRESULT>(n, 32767); ++i) {
        LRESULT l = SendMessage(h, len, static_cast<WPARAM>(i), 0);
        // An error length of -1 clamps to 0 and still leaves one byte for the terminator.
        std::string s(static_cast<size_t>(std::clamp<LRESULT>(l, 0, 65534)) + 1, '\0');
        LRESULT got = SendMessage(h, text, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
        // Cuts off the terminator. An error result becomes an empty string, so entry positions
        // still match the control's indexes.
        s.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, static_cast<LRESULT>(s.size()) - 1)));
        items.push_back(std::move(s));
    }
    *cursel = static_cast<int16_t>(SendMessage(h, sel, 0, 0));
    // The result was narrowed to 16 bits first, so 0xFFFF also arrives here as -1, the value
    // reported for no selection.
    if (*cursel < 0) *cursel = -1;
    return items;
}

// Lists the direct children of one window; grandchildren need another request with the child's
// handle.
json::Value Controls(const json::Value& req) {
    HWND parent;
    if (!HandleArg(req, "hwnd", &parent)) return Error("no such window");
    json::Value list = json::Value::array();
    // A copy, because the messages sent below run window procedures that may create or destroy
    // children and so change the original list during the loop. A handle whose window is gone by
    // its turn is skipped.
    std::vector<HWND> kids = W(parent)->children;
    HWND focus = GetFocus();
    for (HWND h : kids) {
        Wnd* w = W(h);
        if (!w) continue;
        std::string cls = ClassNameOf(w);
        json::Value e = json::Value::object();
        e["hwnd"] = static_cast<int>(h);
        // Goes through 16 bits with sign, so an id of 0xFFFF is reported as -1.
        e["id"] = static_cast<int>(static_cast<int16_t>(w->id));
        e["class"] = w->cls->name;
        e["text"] = Text(h);
        e["style"] = static_cast<unsigned>(w->style);
        e["rect"] = RectValue(WindowRectOnScreen(w));
        e["visible"] = IsWindowVisible(h) != 0;
        e["enabled"] = (w->style & WS_DISABLED) == 0;
        // The low four style bits hold the button type, which means something only for the button
        // class; other classes reuse those bits, hence the class test that follows.
        DWORD kind = w->style & 0x0F;
        bool checkable = cls == "button" && kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON && kind != BS_GROUPBOX &&
                         kind != BS_OWNERDRAW && kind != BS_USERBUTTON;
        // Any nonzero state counts, so a three-state box in its indeterminate state is also
        // reported as checked.
        e["checked"] = checkable && SendMessage(h, BM_GETCHECK, 0, 0) != 0;
        // Also true when the focus is on a window inside the control, such as the edit field of a
        // combo box.
        e["focus"] = focus && (focus == h || IsChild(h, focus));
        if (cls == "listbox" || cls == "combobox") {
            int cursel;
            e["items"] = Items(h, cls == "combobox", &cursel);
            e["cursel"] = cursel;
        }
        list.push_back(std::move(e));
    }
    json::Value v = Ok();
    v["controls"] = std::move(list);
    return v;
}

// Gives the native window of the first visible top-level under the point, so where windows overlap
// the order of TopLevels decides. The result is 0 when none is there.
uint32_t NativeAt(POINT p) {
    for (HWND t : TopLevels())
        if (Wnd* w = W(t); w && (w->style & WS_VISIBLE) && w->rect.Contains(p)) return w->native;
    return 0;
}

uint32_t ActiveNative() {
    Wnd* w = W(GetActiveWindow());
    return w ? w->native : 0;
}

// Clicks at a given screen point, or at the centre of a window or of one of its controls.
json::Value Click(const json::Value& req) {
    POINT p;
    // Either coordinate alone selects this branch, so a request with x but no y is refused instead
    // of falling back to hwnd.
    if (req.has("x") || req.has("y")) {
        if (!req.get("x").is_number() || !req.get("y").is_number()) return Error("x and y must be numbers");
        p = {static_cast<int>(req.get("x").as_int()), static_cast<int>(req.get("y").as_int())};
    } else {
        HWND h;
        if (!HandleArg(req, "hwnd", &h)) return Error("no such window");
        if (req.has("id")) {
            if (!req.get("id").is_number()) return Error("id must be a number");
            HWND c = GetDlgItem(h, static_cast<int>(req.get("id").as_int()));
            if (!c) return Error("no control with that id");
            h = c;
        }
        RECT r = WindowRectOnScreen(W(h));
        // Half the size is added to the corner: left 10 and right 31 give 10 + 21 / 2 = 20.
        p = {r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
    }
    // Anything other than "right", including no button at all, means the left button.
    int button = req.get("button").as_string() == "right" ? 3 : 1;
    display::InputEvent e{};
    // Looked up once, so the move, press and release all carry the same target even if the press
    // opens or closes a window.
    e.native = NativeAt(p);
    e.x = p.x;
    e.y = p.y;
    e.button = button;
    e.kind = Kind::MouseMove;
    display::DeliverInput(e);
    e.kind = Kind::MouseDown;
    display::DeliverInput(e);
    e.kind = Kind::MouseUp;
    display::DeliverInput(e);
    // A double click is a full single click followed by a second press and release marked with
    // clicks = 2, so the target gets the first click too.
    if (req.get("double").as_bool()) {
        e.clicks = 2;
        e.kind = Kind::MouseDown;
        display::DeliverInput(e);
        e.kind = Kind::MouseUp;
        display::DeliverInput(e);
    }
    json::Value v = Ok();
    // The point used is sent back, which tells the client where a click by hwnd or id landed.
    v["x"] = p.x;
    v["y"] = p.y;
    return v;
}

// Presses the left button at one screen point, moves the pointer to another and lets go there.
json::Value Drag(const json::Value& req) {
    for (const char* k : {"x", "y", "to_x", "to_y"})
        if (!req.get(k).is_number()) return Error("x, y, to_x and to_y must be numbers");
    POINT from{static_cast<int>(req.get("x").as_int()), static_cast<int>(req.get("y").as_int())};
    POINT to{static_cast<int>(req.get("to_x").as_int()), static_cast<int>(req.get("to_y").as_int())};
    display::InputEvent e{};
    // The window under the starting point receives the whole drag, including the release, even
    // when the end point lies over another window.
    e.native = NativeAt(from);
    e.x = from.x;
    e.y = from.y;
    e.button = 1;
    e.kind = Kind::MouseMove;
    display::DeliverInput(e);
    e.kind = Kind::MouseDown;
    display::DeliverInput(e);
    e.x = to.x;
    e.y = to.y;
    e.kind = Kind::MouseMove;
    display::DeliverInput(e);
    e.kind = Kind::MouseUp;
    display::DeliverInput(e);
    return Ok();
}

// One key press ready to send. A vkey of 0 means only text is sent, and empty text means only key
// events are sent.
struct Stroke {
    unsigned mods = 0;
    int vkey = 0;
    std::string text;
};

// Expects lower case, which ParseStroke ensures, and returns 0 for a name it does not know.
int NamedKey(const std::string& n) {
    static const std::pair<const char*, int> names[] = {
        {"enter", VK_RETURN}, {"return", VK_RETURN}, {"esc", VK_ESCAPE}, {"escape", VK_ESCAPE}, {"tab", VK_TAB},
        {"space", VK_SPACE}, {"up", VK_UP}, {"down", VK_DOWN}, {"left", VK_LEFT}, {"right", VK_RIGHT},
        {"home", VK_HOME}, {"end", VK_END}, {"pgup", VK_PRIOR}, {"pageup", VK_PRIOR}, {"pgdn", VK_NEXT},
        {"pagedown", VK_NEXT}, {"backspace", VK_BACK}, {"back", VK_BACK}, {"delete", VK_DELETE}, {"del", VK_DELETE},
        {"insert", VK_INSERT}, {"ins", VK_INSERT}};
    for (auto& [name, vk] : names)
        if (n == name) return vk;
    // Function keys: "f5" gives VK_F1 + 4, while "f13" is out of range and falls through to 0. A
    // lone "f" is too short and stays a letter.
    if (n.size() >= 2 && n[0] == 'f' && std::all_of(n.begin() + 1, n.end(), ::isdigit)) {
        int k = std::atoi(n.c_str() + 1);
        if (k >= 1 && k <= 12) return VK_F1 + k - 1;
    }
    return 0;
}

// Turns one word such as "ctrl+shift+a" into a Stroke: the last part is the key and those before
// it are modifiers. On failure it returns false with the reason in why.
bool ParseStroke(std::string s, Stroke* out, std::string* why) {
    // Case is folded first, so "A" and "a" both mean the unshifted key; a capital needs "shift+a".
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    *out = {};
    size_t start = 0;
    std::vector<std::string> parts;
    // "+" alone, or a trailing "+" (ctrl++), names the plus key itself.
    for (size_t i = 0; i <= s.size(); ++i) {
        // A plus splits only when the current part already has a character. In "ctrl++" the plus
        // at index 4 ends "ctrl" and start becomes 5; the plus at 5 is then the first character of
        // its part, so the end of the string yields "+".
        if (i == s.size() || (s[i] == '+' && i > start)) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    // Reached by "ctrl+", where nothing follows the separator.
    if (parts.empty() || parts.back().empty()) {
        *why = "empty key name";
        return false;
    }
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string& m = parts[i];
        if (m == "shift") out->mods |= display::kShift;
        else if (m == "ctrl" || m == "control") out->mods |= display::kCtrl;
        else if (m == "alt") out->mods |= display::kAlt;
        else {
            *why = "unknown modifier '" + m + "'";
            return false;
        }
    }
    const std::string& k = parts.back();
    // With Ctrl or Alt held, letters, digits and space are commands and carry no text. Shift alone
    // does not prevent text.
    bool plain = !(out->mods & (display::kCtrl | display::kAlt));
    if (k.size() == 1 && std::isalpha(static_cast<unsigned char>(k[0]))) {
        out->vkey = std::toupper(static_cast<unsigned char>(k[0]));
        // "a" gives vkey 'A' with text "a"; "shift+a" gives the same vkey with text "A".
        if (plain) out->text = std::string(1, (out->mods & display::kShift) ? static_cast<char>(out->vkey) : k[0]);
    } else if (k.size() == 1 && std::isdigit(static_cast<unsigned char>(k[0]))) {
        out->vkey = k[0];
        // A shifted digit sends key events only, because the character it types depends on the
        // keyboard layout.
        if (plain && !(out->mods & display::kShift)) out->text = k;
    } else if (int vk = NamedKey(k)) {
        out->vkey = vk;
        if (vk == VK_SPACE && plain) out->text = " ";
    } else if (k.size() == 1 && std::isprint(static_cast<unsigned char>(k[0]))) {
        // Other printable characters, such as "+", have no virtual key here and go out as text
        // only. This test comes after letters, digits and named keys, so it sees just what they
        // left.
        out->vkey = 0;
        out->text = k;
    } else {
        *why = "unknown key '" + k + "'";
        return false;
    }
    return true;
}

// Sends a stroke in the order a keyboard would: modifiers down, key down, text, key up, modifiers
// up. The mods field follows the state at each event, so ctrl+shift+a sends Ctrl down with Ctrl,
// then Shift down with both.
void SendStroke(const Stroke& s) {
    display::InputEvent e{};
    // Fetched once, so the releases go to the window that got the presses even if the key
    // activates another one.
    e.native = ActiveNative();
    const std::pair<unsigned, int> modKeys[] = {{display::kCtrl, VK_CONTROL}, {display::kAlt, VK_MENU}, {display::kShift, VK_SHIFT}};
    unsigned held = 0;
    for (auto& [bit, vk] : modKeys)
        if (s.mods & bit) {
            held |= bit;
            e.kind = Kind::KeyDown;
            e.vkey = vk;
            e.mods = held;
            display::DeliverInput(e);
        }
    if (s.vkey) {
        e.kind = Kind::KeyDown;
        e.vkey = s.vkey;
        e.mods = held;
        display::DeliverInput(e);
    }
    if (!s.text.empty()) {
        // A fresh event, so the text does not carry the vkey left in e by the key down.
        display::InputEvent t{};
        t.kind = Kind::Text;
        t.native = e.native;
        t.mods = held;
        t.text = s.text;
        display::DeliverInput(t);
    }
    if (s.vkey) {
        e.kind = Kind::KeyUp;
        e.vkey = s.vkey;
        e.mods = held;
        display::DeliverInput(e);
    }
    // Releases in the reverse of the press order. Each bit is cleared before its event goes out,
    // so the last release reports no modifiers.
    for (int i = 2; i >= 0; --i)
        if (s.mods & modKeys[i].first) {
            held &= ~modKeys[i].first;
            e.kind = Kind::KeyUp;
            e.vkey = modKeys[i].second;
            e.mods = held;
            display::DeliverInput(e);
        }
}

// Sends a series of strokes separated by spaces or commas. Those two characters can therefore not
// be keys themselves; the space key is written "space".
json::Value Key(const json::Value& req) {
    const json::Value& k = req.get("keys");
    if (!k.is_string() || k.as_string().empty()) return Error("keys must be a non-empty string");
    std::vector<Stroke> strokes;
    std::string s = k.as_string(), word;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == ' ' || s[i] == ',') {
            // Skips the empty words between neighbouring separators, so "a, b" is two strokes.
            if (!word.empty()) {
                Stroke st;
                std::string why;
                // Every word is parsed before the first is sent, so a mistake late in the list
                // leaves nothing half typed.
                if (!ParseStroke(word, &st, &why)) return Error(why);
                strokes.push_back(st);
            }
            word.clear();
        } else {
            word += s[i];
        }
    }
    if (strokes.empty()) return Error("no keys");
    for (auto& st : strokes) SendStroke(st);
    return Ok();
}

// Sends text one character at a time, with line ends and tabs as real key strokes so that windows
// handling VK_RETURN or VK_TAB react to them.
json::Value Type(const json::Value& req) {
    const json::Value& t = req.get("text");
    if (!t.is_string()) return Error("text must be a string");
    const std::string& s = t.as_string();
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length of a UTF-8 character: 0xC3 >> 5 is 6, so two bytes; 0xE2
        // >> 4 is 14, so three; 0xF0 >> 3 is 30, so four. A byte that fits no pattern goes alone,
        // so the loop always advances.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        std::string ch = s.substr(i, len);
        i += len;
        if (ch == "\n" || ch == "\r") SendStroke({0, VK_RETURN, ""});
        else if (ch == "\t") SendStroke({0, VK_TAB, ""});
        else {
            display::InputEvent e{};
            e.kind = Kind::Text;
            // Looked up again for each character, so if the active window changes partway, the
            // rest goes to the new one.
            e.native = ActiveNative();
            e.text = ch;
            display::DeliverInput(e);
        }
    }
    return Ok();
}

// Writes a window to a PNG file. A top-level window's surface is saved whole; a child has no
// surface of its own here, so its rectangle is copied out of the top-level's surface first.
json::Value Capture(const json::Value& req) {
    HWND h;
    if (!HandleArg(req, "hwnd", &h)) return Error("no such window");
    const std::string& path = req.get("path").as_string();
    if (path.empty()) return Error("path must be a file name");
    Wnd* w = W(h);
    Wnd* top = TopLevelOf(w);
    if (!top || !top->surface) return Error("window has no framebuffer");
    bool ok;
    if (w == top) {
        ok = gdi::WriteSurfacePng(top->surface, path.c_str());
    } else {
        POINT o = WindowOriginOnSurface(w);
        int cw = w->rect.right - w->rect.left, ch = w->rect.bottom - w->rect.top;
        // Tested before the temporary surface is created, so this return has nothing to release.
        if (cw <= 0 || ch <= 0) return Error("window is empty");
        gdi::Surface* s = gdi::CreateSurface(cw, ch);
        const uint32_t* src = gdi::SurfacePixels(top->surface);
        uint32_t* dst = gdi::SurfacePixels(s);
        int sw = gdi::SurfaceWidth(top->surface), sh = gdi::SurfaceHeight(top->surface);
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                int sx = o.x + x, sy = o.y + y;
                // Both surfaces are indexed as rows packed at their own width. Parts of the child
                // beyond the top-level's surface become 0: with o.x = -5, columns 0 to 4 are
                // blank.
                dst[y * cw + x] = (sx >= 0 && sy >= 0 && sx < sw && sy < sh) ? src[sy * sw + sx] : 0;
            }
        ok = gdi::WriteSurfacePng(s, path.c_str());
        // Released before the result is tested, so a failed write does not leak it.
        gdi::DestroySurface(s);
    }
    if (!ok) return Error("cannot write " + path);
    json::Value v = Ok();
    v["path"] = path;
    return v;
}

// The match is exact and case-sensitive, and hidden windows do not count, so a window wait ends
// only once the window is shown.
HWND WindowTitled(const std::string& title) {
    for (HWND t : TopLevels())
        if (Wnd* w = W(t); w && !w->destroyed && (w->style & WS_VISIBLE) && w->text == title) return t;
    return 0;
}

json::Value WindowFound(HWND h) {
    json::Value v = Ok();
    v["hwnd"] = static_cast<int>(h);
    return v;
}

void Wait(const json::Value& req, int client, const Reply& reply) {
    const std::string& what = req.get("for").as_string();
    long long ms = req.get("timeout_ms").as_int(5000);
    // Limits the wait to between 0 and 600000 ms, ten minutes; a negative timeout becomes 0.
    ms = std::clamp<long long>(ms, 0, 600000);
    Waiter wt{client, what == "idle", req.get("title").as_string(), Clock::now() + std::chrono::milliseconds(ms), reply};
    if (what == "window") {
        if (!req.get("title").is_string()) return reply(Error("wait for window needs a title"));
        // A window already there is answered at once. An idle wait is always queued, because only
        // the caller of CheckWaits knows whether the task is idle.
        if (HWND h = WindowTitled(wt.title)) return reply(WindowFound(h));
    } else if (what != "idle") {
        return reply(Error("wait for what? (idle or window)"));
    }
    Waits().push_back(std::move(wt));
}

}  // namespace

json::Value Error(const std::string& why) {
    json::Value v = json::Value::object();
    v["ok"] = false;
    v["error"] = why;
    return v;
}

bool HasWaits() { return !Waits().empty(); }

// Drops the client's waits without calling their replies.
void DropClient(int client) { std::erase_if(Waits(), [client](const Waiter& w) { return w.client == client; }); }

void CheckWaits(bool idle) {
    auto now = Clock::now();
    // Replies are collected here and called only after the loop, because a reply may lead back
    // into Wait or DropClient and change the queue while it is being walked.
    std::vector<std::pair<Reply, json::Value>> done;
    auto& ws = Waits();
    for (auto it = ws.begin(); it != ws.end();) {
        json::Value answer;
        bool finished = false;
        if (it->idle && idle) answer = Ok(), finished = true;
        else if (!it->idle) {
            if (HWND h = WindowTitled(it->title)) answer = WindowFound(h), finished = true;
        }
        // Tested after the condition, so a wait fulfilled in the same pass as its deadline reports
        // success, and a timeout of 0 still gets one check.
        if (!finished && now >= it->deadline) {
            answer = Error(it->idle ? "timeout: not idle" : "timeout: no window titled '" + it->title + "'");
            finished = true;
        }
        if (finished) {
            done.emplace_back(it->reply, std::move(answer));
            // erase returns the next entry, so only the other branch steps forward.
            it = ws.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [reply, v] : done) reply(std::move(v));
}

void Handle(const json::Value& req, int client, const Reply& reply) {
    const std::string& op = req.get("op").as_string();
    if (op == "windows") return reply(Windows());
    if (op == "controls") return reply(Controls(req));
    if (op == "click") return reply(Click(req));
    if (op == "drag") return reply(Drag(req));
    if (op == "key") return reply(Key(req));
    if (op == "type") return reply(Type(req));
    if (op == "capture") return reply(Capture(req));
    // The only operation that can return with its answer still owed, so it takes the client and
    // the reply along for the queue.
    if (op == "wait") return Wait(req, client, reply);
    if (op == "events") {
        json::Value list = json::Value::array();
        for (auto& e : kernel::TakeEvents()) list.push_back(std::move(e));
        json::Value v = Ok();
        v["events"] = std::move(list);
        return reply(std::move(v));
    }
    if (op == "pointer") {
        POINT p;
        GetCursorPos(&p);
        json::Value v = Ok();
        json::Value pt = json::Value::object();
        pt["x"] = p.x;
        pt["y"] = p.y;
        // The position is given twice, as a nested object and as plain x and y beside it.
        v["pointer"] = std::move(pt);
        v["x"] = p.x;
        v["y"] = p.y;
        return reply(std::move(v));
    }
    reply(Error(op.empty() ? "request has no op" : "unknown op '" + op + "'"));
}

}  // namespace user::automation
