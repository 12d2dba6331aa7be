// TTY.DRV, "Generic / Text Only": fixed character cells, plain text with a form feed after each
// page. Its settings (paper length, characters per inch) live in the profile section named after
// the device, written by its DEVICEMODE dialog.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/kernel/codepage.h"

#include "platform/print/driver/pagesetup.h"
#include "platform/print/driver/printerdevice.h"
#include "platform/print/driver/setupdialogs.h"
#include "platform/print/driver/ttysettings.h"
#include "platform/print/fonts/fonts.h"
#include "win/kernel.h"

namespace {

// Device units: 1/120 inch across, 1/72 inch down, so 10, 12 and 17 characters per inch and six
// lines per inch are whole cells.
constexpr int kDpiX = 120;
constexpr int kDpiY = 72;
constexpr int kCellHeight = kDpiY / 6;
constexpr int kLineWidthInches = 8;

class CellFont : public gdi::DeviceFont {
public:
    explicit CellFont(int cell_width) {
        tm_.tmHeight = kCellHeight;
        tm_.tmAscent = kCellHeight * 3 / 4;
        tm_.tmDescent = kCellHeight - tm_.tmAscent;
        tm_.tmAveCharWidth = cell_width;
        tm_.tmMaxCharWidth = cell_width;
        tm_.tmWeight = FW_NORMAL;
        tm_.tmFirstChar = 0x20;
        tm_.tmLastChar = 0xFF;
        tm_.tmDefaultChar = '?';
        tm_.tmBreakChar = ' ';
        tm_.tmPitchAndFamily = FF_MODERN | 0x08;  // fixed pitch: low bit clear
        tm_.tmCharSet = ANSI_CHARSET;
        tm_.tmDigitizedAspectX = kDpiX;
        tm_.tmDigitizedAspectY = kDpiY;
    }
    const TEXTMETRIC& Metrics() const override { return tm_; }
    std::string Face() const override { return "Courier"; }
    int TextWidth(std::string_view text) const override {
        return static_cast<int>(kernel::CountChars(text)) * tm_.tmAveCharWidth;
    }

private:
    TEXTMETRIC tm_{};
};

constexpr uint64_t kOnes = 0x0101010101010101ull;

// Whether all eight bytes of a word are characters that print as themselves: below 0x80, not
// control characters and not DEL.
bool PlainWord(uint64_t w) {
    uint64_t high = w & (kOnes << 7);
    uint64_t control = (w - kOnes * 0x20) & ~w & (kOnes << 7);
    uint64_t del = ((w ^ (kOnes * 0x7F)) - kOnes) & ~(w ^ (kOnes * 0x7F)) & (kOnes << 7);
    return (high | control | del) == 0;
}

// Copies the leading bytes of text below 0x80 into cells; returns how many. Control characters
// would move the paper: they print as blanks.
size_t PutAscii(char* cells, std::string_view text) {
    size_t i = 0;
    for (uint64_t w; i + 8 <= text.size(); i += 8) {
        std::memcpy(&w, text.data() + i, 8);
        if (!PlainWord(w)) break;
        std::memcpy(cells + i, &w, 8);
    }
    for (; i < text.size(); ++i) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x80) break;
        cells[i] = b < 0x20 || b == 0x7F ? ' ' : static_cast<char>(b);
    }
    return i;
}

class TtyDevice : public print::PrinterDevice {
public:
    TtyDevice(std::string device, std::string port, print::TtySettings s)
        : PrinterDevice({"TTY", "txt", "text/plain"}, std::move(device), std::move(port)), settings_(s),
          font_(std::make_shared<CellFont>(kDpiX / s.cpi)) {
        cols_ = kLineWidthInches * kDpiX / CellWidth();
    }

    int GetCaps(int index) override {
        switch (index) {
            case DRIVERVERSION: return 0x0300;
            case TECHNOLOGY: return DT_CHARSTREAM;
            case HORZSIZE: return kLineWidthInches * 254 / 10;
            case VERTSIZE: return settings_.lines * 254 / 60;
            case HORZRES: return cols_ * CellWidth();
            case VERTRES: return settings_.lines * kCellHeight;
            case BITSPIXEL: return 1;
            case PLANES: return 1;
            case NUMFONTS: return 1;
            case NUMCOLORS: return 2;
            case ASPECTX: return kDpiY;
            case ASPECTY: return kDpiX;
            case ASPECTXY: return 140;
            case LOGPIXELSX: return kDpiX;
            case LOGPIXELSY: return kDpiY;
            default: return 0;
        }
    }
    std::shared_ptr<gdi::DeviceFont> RealizeFont(const LOGFONT&) override { return font_; }
    std::shared_ptr<gdi::DeviceFont> DefaultFont() override { return font_; }
    int EnumFonts(const char* face, FONTENUMPROC proc, LPARAM data) override {
        if (!proc || (face && std::strcmp(face, "Courier") != 0)) return 0;
        LOGFONT lf{};
        lf.lfHeight = kCellHeight;
        lf.lfWidth = CellWidth();
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = ANSI_CHARSET;
        lf.lfQuality = DRAFT_QUALITY;
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        std::strcpy(lf.lfFaceName, "Courier");
        return proc(&lf, &font_->Metrics(), DEVICE_FONTTYPE, data);
    }

    void DrawText(const gdi::DrawState& st, int x, int y, std::string_view text) override {
        if (!InJob()) return;
        MarkDrawn();
        int w = CellWidth();
        int row = (y + kCellHeight / 2) / kCellHeight;
        int col = x >= 0 ? (x + w / 2) / w : -((-x + w / 2) / w);
        if (y < 0 || row >= settings_.lines) return;
        char* line = Row(row);
        size_t i = 0;
        for (; i < text.size() && col < 0; ++col) i += kernel::CharLength(text.substr(i));
        while (i < text.size() && col < cols_) {
            // Runs of one-byte characters fill their cells in one go.
            size_t run = PutAscii(line + col, text.substr(i, static_cast<size_t>(cols_ - col)));
            i += run;
            col += static_cast<int>(run);
            if (i == text.size() || col >= cols_) break;
            size_t n = kernel::CharLength(text.substr(i));
            if (n == 1) {
                line[col] = text[i];
            } else {
                size_t cell = static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col);
                line[col] = kWide;
                wide_[cell] = {};
                std::memcpy(wide_[cell].data(), text.data() + i, n);
                wide_rows_[static_cast<size_t>(row)] = true;
            }
            i += n;
            ++col;
        }
        int& drawn = drawn_to_[static_cast<size_t>(row)];
        drawn = std::max(drawn, std::min(col, cols_));
    }
    void DrawLine(const gdi::DrawState&, int, int, int, int) override {}
    void FillRect(const gdi::DrawState&, const RECT&, COLORREF) override {}
    void Rectangle(const gdi::DrawState&, const RECT&) override {}

protected:
    int StartOutput(print::OutputStream&, const std::string&) override {
        ClearPage();
        return 0;
    }
    int EndPageOutput(print::OutputStream& out, PageWriting*) override {
        // Each row without its trailing blanks, and no blank rows at the end of the page.
        text_.clear();
        size_t keep = 0;
        for (int r = 0; r < rows_; ++r) {
            const char* line = &cells_[static_cast<size_t>(r) * static_cast<size_t>(cols_)];
            int end = drawn_to_[static_cast<size_t>(r)];
            while (end > 0 && line[end - 1] == ' ') --end;
            for (int c = 0; c < end;) {
                // Single-byte cells go out as they stand, up to the next character of several bytes.
                const void* wide = wide_rows_[static_cast<size_t>(r)] ? std::memchr(line + c, kWide, static_cast<size_t>(end - c)) : nullptr;
                int stop = wide ? static_cast<int>(static_cast<const char*>(wide) - line) : end;
                text_.append(line + c, static_cast<size_t>(stop - c));
                if (stop == end) break;
                const auto& bytes = wide_[static_cast<size_t>(r) * static_cast<size_t>(cols_) + static_cast<size_t>(stop)];
                text_.append(bytes.data(), strnlen(bytes.data(), bytes.size()));
                c = stop + 1;
            }
            text_ += '\n';
            if (end > 0) keep = text_.size();
        }
        text_.resize(keep);
        text_ += '\f';
        ClearPage();
        out.Write(text_);
        return out.SpoolCode();
    }
    int FinishOutput(print::OutputStream&) override { return 0; }
    void DiscardOutput() override { ClearPage(); }
    POINT PhysicalPageSize() const override { return POINT{static_cast<int>(85 * kDpiX / 10), settings_.lines * kCellHeight}; }
    POINT PrintingOffset() const override { return POINT{kDpiX / 4, 0}; }

private:
    int CellWidth() const { return kDpiX / settings_.cpi; }
    // The cells of a row, blank until drawn; the rows up to the lowest drawn one are the page.
    char* Row(int row) {
        if (row >= rows_) {
            size_t cells = static_cast<size_t>(row + 1) * static_cast<size_t>(cols_);
            if (cells_.size() < cells) {
                cells_.resize(cells, ' ');
                wide_.resize(cells);
                drawn_to_.resize(static_cast<size_t>(row) + 1, 0);
                wide_rows_.resize(static_cast<size_t>(row) + 1, false);
            }
            rows_ = row + 1;
        }
        return &cells_[static_cast<size_t>(row) * static_cast<size_t>(cols_)];
    }
    void ClearPage() {
        for (size_t r = 0; r < static_cast<size_t>(rows_); ++r) {
            std::memset(&cells_[r * static_cast<size_t>(cols_)], ' ', static_cast<size_t>(drawn_to_[r]));
            drawn_to_[r] = 0;
            wide_rows_[r] = false;
        }
        rows_ = 0;
    }

    // A cell holds one byte, or kWide for a character of several bytes kept in wide_: no character
    // that prints has a NUL byte.
    static constexpr char kWide = 0;

    print::TtySettings settings_;
    std::shared_ptr<CellFont> font_;
    int cols_ = 80;
    int rows_ = 0;
    std::vector<char> cells_;
    std::vector<std::array<char, 4>> wide_;
    std::vector<int> drawn_to_;      // per row: one past its rightmost drawn cell
    std::vector<char> wide_rows_;    // per row: whether a cell of it may be kWide
    std::string text_;
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) gdi::Device* OstDriverCreate(const char* device, const char* port,
                                                                     const DEVMODE* init) {
    if (init && device && std::strncmp(init->dmDeviceName, device, CCHDEVICENAME) != 0) return nullptr;
    return new TtyDevice(device ? device : "", port ? port : "", print::ReadTtySettings(device));
}

__attribute__((visibility("default"))) void DEVICEMODE(HWND owner, HINSTANCE module, LPCSTR device, LPCSTR port) {
    print::RunTtySetupDialog(owner, module ? module : GetModuleHandle("TTY"), device);
}

}
