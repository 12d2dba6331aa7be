// The PDF and PostScript drivers' device: the document's output, and the drawing calls recorded.
#include "platform/print/pages/directdevice.h"

#include <algorithm>

#include "platform/print/pages/pagedrawing.h"
#include "platform/print/pages/pagesyntax.h"

namespace print {
namespace {

bool WholePage(const RECT& c) { return c.left <= 0 && c.top <= 0 && c.right >= 0x7FFF && c.bottom >= 0x7FFF; }

}  // namespace

PageFrame::PageFrame(const PageSettings& s)
    : scale(72.0 / s.dpi), width(PaperSize(s).x * scale), height(PaperSize(s).y * scale), margin(PrintingMargin(s)) {}

void PageFrame::Matrix(std::string& page) const {
    using namespace syntax;
    Real(page, scale, 6), page += " 0 0 ", Real(page, -scale, 6), page += ' ';
    Real(page, margin * scale, 4), page += ' ', Real(page, height - margin * scale, 4);
    page += " cm\n";
}

DirectDevice::DirectDevice(MakeWriter make, DriverInfo info, std::string device, std::string port, PageSettings settings)
    : PageDevice(std::move(info), std::move(device), std::move(port), settings), make_(make) {}

DirectDevice::~DirectDevice() {
    EndPageWork();
    DiscardOutput();
}

int DirectDevice::Code(OutputStream& out) const { return out.ok() ? SP_ERROR : out.SpoolCode(); }

int DirectDevice::StartOutput(OutputStream& out, const std::string& title) {
    writer_ = make_(settings_);
    writer_->copies = std::max(1, DocumentCopies());
    drawing_ = std::make_unique<PageDrawing>(*writer_, paper_.y);
    writing_ = std::make_unique<PageWork>();
    held_number_ = 0;
    recording_.Clear();
    drawn_.Clear();
    if (!writer_->Start(out, title)) return Code(out);
    open_.store(true);
    return 0;
}

int DirectDevice::EndPageOutput(OutputStream&, PageWriting* later) {
    if (!writer_) return SP_ERROR;
    // The page before this one was drawn: its list takes the next page's recording, and this
    // page is drawn beside it, while the page before is written.
    std::swap(recording_, drawn_);
    recording_.Clear();
    const DisplayList* list = &drawn_;
    int number = PagesDone() + 1;
    *later = [this, list, number](OutputStream& out, const CancelFlag& cancel) {
        bool writing = held_number_ > 0;
        if (writing) writing_->Post([this, &out](const CancelFlag&) { return WriteHeld(out); });
        std::string& page = drawing_->Draw(*list);
        if (writing) {
            bool stopped = false;
            int r = writing_->Collect([&] { return !cancel.cancelled(); }, &stopped);
            if (stopped) return 0;  // the job is being ended
            if (r < 0) {
                WritingFailed(held_number_);
                return r;
            }
        }
        std::swap(page, held_);  // the buffer written last is the next page's
        held_number_ = number;
        return 0;
    };
    return 0;
}

int DirectDevice::WriteHeld(OutputStream& out) {
    if (!writer_->EndPage(out, held_)) return Code(out);
    return out.Flush() ? 0 : out.SpoolCode();
}

int DirectDevice::FinishOutput(OutputStream& out) {
    if (!writer_) return SP_ERROR;
    open_.store(false);
    if (held_number_ > 0) {
        int r = WriteHeld(out);
        if (r < 0) {
            WritingFailed(held_number_);
            return r;
        }
        held_number_ = 0;
    }
    writing_.reset();
    bool ok = writer_->Finish(out);
    drawing_.reset();
    writer_.reset();
    return ok ? 0 : Code(out);
}

void DirectDevice::DiscardOutput() {
    open_.store(false);
    writing_.reset();
    held_.clear();
    held_.shrink_to_fit();
    held_number_ = 0;
    drawing_.reset();
    writer_.reset();
    recording_.Release();
    drawn_.Release();
}

bool DirectDevice::Begin(const gdi::DrawState& st) {
    if (!open_.load(std::memory_order_relaxed) || EndingDocument()) return false;
    const RECT& c = st.clip;
    if (!WholePage(c) && (c.right <= c.left || c.bottom <= c.top)) return false;
    MarkDrawn();
    recording_.Clip(c);
    return true;
}

void DirectDevice::DrawText(const gdi::DrawState& st, int x, int y, std::string_view text) {
    const ScalableFont* font = FontFor(st);
    if (!font || text.empty() || !Begin(st)) return;
    recording_.Colors(st.text_color, st.bk_color, st.bk_mode);
    recording_.Font(*font);
    recording_.Text(x, y, text);
}

void DirectDevice::DrawLine(const gdi::DrawState& st, int x1, int y1, int x2, int y2) {
    if (st.pen.lopnStyle == PS_NULL || (x1 == x2 && y1 == y2) || !Begin(st)) return;
    recording_.Pen(st.pen);
    recording_.Line(x1, y1, x2, y2);
}

void DirectDevice::FillRect(const gdi::DrawState& st, const RECT& r, COLORREF color) {
    if (r.right <= r.left || r.bottom <= r.top || !Begin(st)) return;
    recording_.Fill(r, color);
}

void DirectDevice::Rectangle(const gdi::DrawState& st, const RECT& r) {
    if (r.right <= r.left || r.bottom <= r.top || !Begin(st)) return;
    recording_.Pen(st.pen);
    recording_.Brush(st.brush);
    recording_.Rectangle(r);
}

}  // namespace print
