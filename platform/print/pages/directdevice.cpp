// The PDF and PostScript drivers' device: the document's output, and the drawing calls recorded.
#include "platform/print/pages/directdevice.h"

#include <algorithm>

#include "platform/print/pages/pagedrawing.h"
#include "platform/print/pages/pagesyntax.h"

namespace print {
namespace {

// Drawing calls turn into document pages in three steps. Calls that pass Begin are recorded into
// the current display list, EndPageOutput hands that list to DrawPage as deferred work, and
// DrawPage passes the finished operators to a writing stage that runs WritePage. StartOutput has
// to come first, since it makes the writer, the drawing and the stage that the later steps use and
// opens the device for recording. FinishOutput closes recording and waits for the stage before the
// writer ends the document, while DiscardOutput drops everything at any point.
bool WholePage(const RECT& c) { return c.left <= 0 && c.top <= 0 && c.right >= 0x7FFF && c.bottom >= 0x7FFF; }

}  // namespace

// The later members are worked out from `scale`, so it has to stay declared before them. At 600
// dpi a unit is 0.12 points, and paper of 5100 by 6600 units becomes 612 by 792.
PageFrame::PageFrame(const PageSettings& s)
    : scale(72.0 / s.dpi), width(PaperSize(s).x * scale), height(PaperSize(s).y * scale), margin(PrintingMargin(s)) {}

void PageFrame::Matrix(std::string& page) const {
    using namespace syntax;
    // The negative vertical scale turns y downwards into the page's y upwards. With 600 dpi, a
    // margin of 100 and a height of 792, device point 0,0 lands at 12,780 points.
    Real(page, scale, 6), page += " 0 0 ", Real(page, -scale, 6), page += ' ';
    Real(page, margin * scale, 4), page += ' ', Real(page, height - margin * scale, 4);
    page += " cm\n";
}

DirectDevice::DirectDevice(MakeWriter make, DriverInfo info, std::string device, std::string port, PageSettings settings)
    : PageDevice(std::move(info), std::move(device), std::move(port), settings), make_(make) {}

DirectDevice::~DirectDevice() {
    // Deferred pages reach the writer, the drawing and the lists through `this`, so the page work
    // ends before any of them is dropped.
    EndPageWork();
    DiscardOutput();
}

// A failure with the stream still in order is the writer's own and becomes SP_ERROR; otherwise the
// stream's code tells why.
int DirectDevice::Code(OutputStream& out) const { return out.ok() ? SP_ERROR : out.SpoolCode(); }

int DirectDevice::StartOutput(OutputStream& out, const std::string& title) {
    writer_ = make_(settings_);
    writer_->copies = std::max(1, DocumentCopies());
    drawing_ = std::make_unique<PageDrawing>(*writer_, paper_.y);
    writing_ = std::make_unique<PageWork>(kPagesInWriting);
    drawn_count_ = 0;
    recording_ = &lists_[0];
    for (DisplayList& l : lists_) l.Clear();
    // A failed start leaves `open_` false, so Begin goes on refusing drawing calls.
    if (!writer_->Start(out, title)) return Code(out);
    open_.store(true);
    return 0;
}

int DirectDevice::EndPageOutput(OutputStream&, PageWriting* later) {
    if (!writer_) return SP_ERROR;
    // The page work has room for this page, so the list after this one's is drawn already and
    // takes the next page's recording.
    const DisplayList* list = recording_;
    // With 17 lists, index 16 is followed by (16 + 1) % 17 = 0.
    size_t next = static_cast<size_t>(recording_ - lists_.data() + 1) % lists_.size();
    recording_ = &lists_[next];
    recording_->Clear();
    // The number and the list's address are captured by value, because `recording_` has moved on
    // by the time the page is drawn.
    int number = PagesDone() + 1;
    *later = [this, list, number](OutputStream& out, const CancelFlag& cancel) { return DrawPage(out, *list, number, cancel); };
    return 0;
}

// Besides drawing its own page, this reports a failed write of an earlier one: writing runs
// behind, so its error shows up on a later page or in FinishOutput.
int DirectDevice::DrawPage(OutputStream& out, const DisplayList& list, int number, const CancelFlag& cancel) {
    // Drawing goes before the wait, since it fills the drawing's own buffer and needs no place in
    // the ring yet.
    std::string& page = drawing_->Draw(list);
    bool stopped = false;
    writing_->WaitRoom([&] { return !cancel.cancelled(); }, &stopped);
    if (stopped) return 0;  // the job is being ended
    int failed = 0;
    if (int r = writing_->Failure(&failed)) {
        WritingFailed(failed);
        return r;
    }
    // The buffer taken was written: the stage holds fewer pages than there are buffers. The
    // ring keeps its own count, since the page number need not move (a driver's own page ends).
    std::string* drawn = &pages_[drawn_count_++ % pages_.size()];
    // Swapping hands the page over without copying it and gives the drawing an old buffer whose
    // room it can use again.
    std::swap(page, *drawn);
    writing_->Post([this, &out, drawn](const CancelFlag&) { return WritePage(out, *drawn); }, number);
    return 0;
}

int DirectDevice::WritePage(OutputStream& out, std::string& page) {
    if (!writer_->EndPage(out, page)) return Code(out);
    // pushed to the file, so that a full disk shows with the page it belongs to
    return out.Flush() ? 0 : out.SpoolCode();
}

int DirectDevice::FinishOutput(OutputStream& out) {
    if (!writer_) return SP_ERROR;
    // Closed before the wait, so that no further call is recorded while the document is being
    // ended.
    open_.store(false);
    bool stopped = false;
    writing_->Collect({}, &stopped);
    int failed = 0;
    if (int r = writing_->Failure(&failed)) {
        WritingFailed(failed);
        return r;
    }
    // The stage goes before Finish, leaving the writer to this call alone. The drawing goes before
    // the writer because it was built on a reference to it.
    writing_.reset();
    bool ok = writer_->Finish(out);
    drawing_.reset();
    writer_.reset();
    return ok ? 0 : Code(out);
}

void DirectDevice::DiscardOutput() {
    open_.store(false);
    // Posted pages point into `pages_` and use the writer, so the stage is dropped before either.
    // Each step also holds when nothing was started or the output was already discarded.
    writing_.reset();
    for (std::string& p : pages_) {
        p.clear();
        p.shrink_to_fit();
    }
    drawing_.reset();
    writer_.reset();
    for (DisplayList& l : lists_) l.Release();
    recording_ = &lists_[0];
}

// Callers test their own arguments first, because a true result has already marked the page as
// drawn and recorded the clip. An empty clip, such as left 50 and right 50, leaves the page
// untouched.
bool DirectDevice::Begin(const gdi::DrawState& st) {
    if (!open_.load(std::memory_order_relaxed) || EndingDocument()) return false;
    const RECT& c = st.clip;
    if (!WholePage(c) && (c.right <= c.left || c.bottom <= c.top)) return false;
    MarkDrawn();
    recording_->Clip(c);
    return true;
}

void DirectDevice::DrawText(const gdi::DrawState& st, int x, int y, std::string_view text) {
    const ScalableFont* font = FontFor(st);
    if (!font || text.empty() || !Begin(st)) return;
    // Colours and font go in ahead of the text, as reading the list back applies the state met so
    // far.
    recording_->Colors(st.text_color, st.bk_color, st.bk_mode);
    recording_->Font(*font);
    recording_->Text(x, y, text);
}

void DirectDevice::DrawLine(const gdi::DrawState& st, int x1, int y1, int x2, int y2) {
    // Lines without length must stop here: PageDrawing::DrawLine divides by the length.
    if (st.pen.lopnStyle == PS_NULL || (x1 == x2 && y1 == y2) || !Begin(st)) return;
    recording_->Pen(st.pen);
    recording_->Line(x1, y1, x2, y2);
}

void DirectDevice::FillRect(const gdi::DrawState& st, const RECT& r, COLORREF color) {
    if (r.right <= r.left || r.bottom <= r.top || !Begin(st)) return;
    recording_->Fill(r, color);
}

void DirectDevice::Rectangle(const gdi::DrawState& st, const RECT& r) {
    if (r.right <= r.left || r.bottom <= r.top || !Begin(st)) return;
    recording_->Pen(st.pen);
    recording_->Brush(st.brush);
    recording_->Rectangle(r);
}

}  // namespace print
