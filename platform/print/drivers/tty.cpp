// TTY.DRV, "Generic / Text Only": fixed character cells, plain text with a form feed after each
// page. Its settings (paper length, characters per inch) live in the profile section named after
// the device, written by its DEVICEMODE dialog.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "kernel/codepage.h"

#include "print/fonts.h"
#include "print/pagesetup.h"
#include "print/printerdevice.h"
#include "print/setupdialogs.h"
#include "print/ttysettings.h"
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
        for (size_t i = 0; i < text.size() && col < cols_; ++col) {
            auto b = static_cast<unsigned char>(text[i]);
            if (b < 0x80) {
                // Control characters would move the paper: they print as blanks.
                if (col >= 0) line[col] = b < 0x20 || b == 0x7F ? ' ' : static_cast<char>(b);
                ++i;
                continue;
            }
            size_t n = kernel::CharLength(text.substr(i));
            if (col >= 0 && n == 1) {
                line[col] = static_cast<char>(b);
            } else if (col >= 0) {
                size_t cell = static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col);
                line[col] = kWide;
                wide_[cell] = {};
                std::memcpy(wide_[cell].data(), text.data() + i, n);
                wide_rows_[static_cast<size_t>(row)] = true;
            }
            i += n;
        }
    }
    void DrawLine(const gdi::DrawState&, int, int, int, int) override {}
    void FillRect(const gdi::DrawState&, const RECT&, COLORREF) override {}
    void Rectangle(const gdi::DrawState&, const RECT&) override {}

protected:
    int StartOutput(print::OutputStream&, const std::string&) override {
        ClearPage();
        return 0;
    }
    int EndPageOutput(print::OutputStream& out) override {
        // Each row without its trailing blanks, and no blank rows at the end of the page.
        text_.clear();
        size_t keep = 0;
        for (int r = 0; r < rows_; ++r) {
            const char* line = &cells_[static_cast<size_t>(r) * static_cast<size_t>(cols_)];
            int end = cols_;
            while (end > 0 && line[end - 1] == ' ') --end;
            if (!wide_rows_[static_cast<size_t>(r)]) {
                text_.append(line, static_cast<size_t>(end));
            } else {
                for (int c = 0; c < end; ++c) {
                    if (line[c] != kWide) {
                        text_ += line[c];
                        continue;
                    }
                    const auto& bytes = wide_[static_cast<size_t>(r) * static_cast<size_t>(cols_) + static_cast<size_t>(c)];
                    text_.append(bytes.data(), strnlen(bytes.data(), bytes.size()));
                }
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
                wide_rows_.resize(static_cast<size_t>(row) + 1, false);
            }
            rows_ = row + 1;
        }
        return &cells_[static_cast<size_t>(row) * static_cast<size_t>(cols_)];
    }
    void ClearPage() {
        std::fill(cells_.begin(), cells_.begin() + static_cast<ptrdiff_t>(rows_) * cols_, ' ');
        std::fill(wide_rows_.begin(), wide_rows_.end(), false);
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
    std::vector<bool> wide_rows_;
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
