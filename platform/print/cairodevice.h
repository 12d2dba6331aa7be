// The cairo page device behind the PDF, PostScript and PNG drivers: pages in device units at the
// chosen resolution, scalable printer fonts, output through the checked spool stream.
#pragma once

#include <memory>

#include "print/fonts.h"
#include "print/pagesetup.h"
#include "print/printerdevice.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace print {

class CairoPageDevice : public PrinterDevice {
public:
    enum class Format { Pdf, PostScript, Png };
    CairoPageDevice(Format format, DriverInfo info, std::string device, std::string port, PageSettings settings);
    ~CairoPageDevice() override;

    int GetCaps(int index) override;
    std::shared_ptr<gdi::DeviceFont> RealizeFont(const LOGFONT& request) override;
    std::shared_ptr<gdi::DeviceFont> DefaultFont() override;
    int EnumFonts(const char* face, FONTENUMPROC proc, LPARAM data) override;
    void DrawText(const gdi::DrawState& st, int x, int y, std::string_view text) override;
    void DrawLine(const gdi::DrawState& st, int x1, int y1, int x2, int y2) override;
    void FillRect(const gdi::DrawState& st, const RECT& r, COLORREF color) override;
    void Rectangle(const gdi::DrawState& st, const RECT& r) override;

    const PageSettings& settings() const { return settings_; }

protected:
    int StartOutput(OutputStream& out, const std::string& title) override;
    int EndPageOutput(OutputStream& out) override;
    int FinishOutput(OutputStream& out) override;
    void DiscardOutput() override;
    POINT PhysicalPageSize() const override;
    POINT PrintingOffset() const override;
    int Copies() const override { return settings_.copies; }

private:
    int NewImagePage();
    int StatusCode();
    // Sets up clipping and the printable-area origin for one drawing call; false: nothing to draw.
    bool Begin(const gdi::DrawState& st);
    void End();

    Format format_;
    PageSettings settings_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    OutputStream* out_ = nullptr;
};

}  // namespace print
