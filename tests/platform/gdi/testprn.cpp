// A recording printer driver for the printer-DC tests: every call it gets is written to a log that
// the test reads back through an escape.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gdi/device.h"

namespace {

// Stands in for a printer by turning driver calls into lines of text. OstDriverCreate makes a
// RecDevice, whose drawing, font and escape methods format their arguments through Log into one
// string. An Escape with this number hands that string to the caller and empties it, so each read
// gives just the lines since the last one. GetCaps and DefaultFont add no line, so querying them
// leaves the log unchanged.
constexpr int kReadLog = 9999;

// A font with metrics computed from its height alone, so tests can predict widths: height 50 gives
// ascent 40, descent 10 and 30 units per character.
class RecFont : public gdi::DeviceFont {
public:
    RecFont(std::string face, int height) : face_(std::move(face)) {
        tm_ = {};
        tm_.tmHeight = height;
        tm_.tmAscent = height * 4 / 5;
        // Taken by subtraction so that ascent and descent add up to the height even when the
        // division rounds.
        tm_.tmDescent = height - tm_.tmAscent;
        tm_.tmExternalLeading = 2;
        tm_.tmAveCharWidth = height / 2 + 5;
        tm_.tmMaxCharWidth = tm_.tmAveCharWidth;
        tm_.tmWeight = FW_NORMAL;
        tm_.tmPitchAndFamily = FF_MODERN;
    }
    const TEXTMETRIC& Metrics() const override { return tm_; }
    std::string Face() const override { return face_; }
    int TextWidth(std::string_view text) const override { return static_cast<int>(text.size()) * tm_.tmAveCharWidth; }

private:
    std::string face_;
    TEXTMETRIC tm_{};
};

class RecDevice : public gdi::Device {
public:
    explicit RecDevice(std::string name) : name_(std::move(name)) {}
    int GetCaps(int index) override {
        switch (index) {
            case HORZRES: return 2400;
            case VERTRES: return 3000;
            case LOGPIXELSX: case LOGPIXELSY: return 300;
            case TECHNOLOGY: return DT_RASPRINTER;
            default: return 0;
        }
    }
    std::shared_ptr<gdi::DeviceFont> RealizeFont(const LOGFONT& lf) override {
        Log("font %s %d", lf.lfFaceName, lf.lfHeight);
        // The log keeps the requested height with its sign; the font takes its absolute value, or
        // 50 for a request of 0.
        return std::make_shared<RecFont>(lf.lfFaceName, lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight ? lf.lfHeight : 50);
    }
    std::shared_ptr<gdi::DeviceFont> DefaultFont() override { return std::make_shared<RecFont>("Courier", 50); }
    int EnumFonts(const char* face, FONTENUMPROC proc, LPARAM data) override {
        Log("enum %s", face ? face : "(all)");
        LOGFONT lf{};
        std::strcpy(lf.lfFaceName, "Courier");
        lf.lfHeight = 50;
        TEXTMETRIC tm{};
        return proc(&lf, &tm, DEVICE_FONTTYPE, data);
    }
    void DrawText(const gdi::DrawState& st, int x, int y, std::string_view text) override {
        // The precision argument bounds the text, since a string_view need not end in a null.
        // Colours print as COLORREF values, blue first: RGB(255, 0, 0) reads 0000ff.
        Log("text %d %d '%.*s' %s %06x %s clip %d %d %d %d", x, y, static_cast<int>(text.size()), text.data(),
            st.font ? st.font->Face().c_str() : "-", static_cast<unsigned>(st.text_color),
            st.bk_mode == OPAQUE ? "opaque" : "transparent", st.clip.left, st.clip.top, st.clip.right, st.clip.bottom);
    }
    void DrawLine(const gdi::DrawState& st, int x1, int y1, int x2, int y2) override {
        Log("line %d %d %d %d pen %u %06x", x1, y1, x2, y2, st.pen.lopnStyle, static_cast<unsigned>(st.pen.lopnColor));
    }
    void FillRect(const gdi::DrawState&, const RECT& r, COLORREF c) override {
        Log("fill %d %d %d %d %06x", r.left, r.top, r.right, r.bottom, static_cast<unsigned>(c));
    }
    void Rectangle(const gdi::DrawState& st, const RECT& r) override {
        Log("rect %d %d %d %d brush %06x", r.left, r.top, r.right, r.bottom, static_cast<unsigned>(st.brush.lbColor));
    }
    int Escape(HDC, int escape, int, const char*, void* out) override {
        if (escape == kReadLog) {
            *static_cast<std::string*>(out) = log_;
            log_.clear();
            return 1;
        }
        Log("escape %d", escape);
        return 1;
    }

private:
    // The attribute counts the hidden this as argument 1, hence 2 for the format and 3 for the
    // values.
    void Log(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        char buf[512];
        va_list ap;
        va_start(ap, fmt);
        // Longer lines are cut to 511 characters; the newline is added afterwards, so the log
        // still splits by line.
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        va_end(ap);
        log_ += buf;
        log_ += '\n';
    }
    std::string name_, log_;
};

}  // namespace

// C linkage and default visibility keep the name unmangled and exported for lookup at run time.
extern "C" __attribute__((visibility("default"))) gdi::Device* OstDriverCreate(const char* device, const char*,
                                                                             const DEVMODE*) {
    // This device name lets a test see a driver that declines to open.
    if (std::strcmp(device, "refuse") == 0) return nullptr;
    return new RecDevice(device);
}
