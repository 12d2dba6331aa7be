// The cairo page device behind the image driver: each page drawn into an image at the chosen
// resolution with the scalable printer fonts, and written as one PNG per page.
#pragma once

#include "platform/print/pages/pagedevice.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace print {

class CairoImageDevice : public PageDevice {
public:
    CairoImageDevice(DriverInfo info, std::string device, std::string port, PageSettings settings);
    ~CairoImageDevice() override;

    void DrawText(const gdi::DrawState& st, int x, int y, std::string_view text) override;
    void DrawLine(const gdi::DrawState& st, int x1, int y1, int x2, int y2) override;
    void FillRect(const gdi::DrawState& st, const RECT& r, COLORREF color) override;
    void Rectangle(const gdi::DrawState& st, const RECT& r) override;

protected:
    int StartOutput(OutputStream& out, const std::string& title) override;
    int EndPageOutput(OutputStream& out, PageWriting* later) override;
    int FinishOutput(OutputStream& out) override;
    void DiscardOutput() override;

private:
    int NewImagePage();
    int StatusCode();
    // Sets up clipping and the printable-area origin for one drawing call; false: nothing to draw.
    bool Begin(const gdi::DrawState& st);
    void End();

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    OutputStream* out_ = nullptr;
};

}  // namespace print
