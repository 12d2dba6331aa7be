// The PDF and PostScript drivers' device: drawing calls made into the page description by a
// document writer, with the printer fonts named, embedded or drawn as outlines.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/print/fonts/docfonts.h"
#include "platform/print/pages/displaylist.h"
#include "platform/print/pages/pagedevice.h"
#include "platform/print/pages/sheetlayout.h"

namespace print {

// One run of text in one font, as the writer puts it on the page.
struct TextRun {
    DocumentFont* font = nullptr;
    double x = 0, baseline = 0;  // device units
    double em = 0, xscale = 1, slant = 0;
    struct Glyph {
        unsigned gid;
        uint32_t code;
    };
    const Glyph* glyphs = nullptr;
    size_t count = 0;
    // The run's bytes when every character is printable ASCII (the common case), else empty.
    std::string_view ascii;
};

// The page in points, and the matrix that puts device units (y downwards, from the printable
// area's corner) on it.
struct PageFrame {
    explicit PageFrame(const PageSettings& s);
    double scale, width, height;
    int margin;
    void Matrix(std::string& page) const;  // the operands and "cm"
};

// A page description format. Pages are built in a buffer of content operators (m l c h re f f*
// q Q W n g rg cm); the writer adds its text operators and the document's structure.
class DocumentWriter {
public:
    DocumentWriter(DocumentFonts::Format format, const PageSettings& settings)
        : fonts(format), settings(settings), frame(settings), layout(frame.width, frame.height, settings.per_sheet) {}
    virtual ~DocumentWriter() = default;

    virtual bool Start(OutputStream& out, const std::string& title) = 0;
    // The page's opening operators; `page` is empty.
    virtual void BeginPage(std::string& page) = 0;
    virtual void Text(std::string& page, const TextRun& run) = 0;
    // Whether Text needs the glyphs of an all-ASCII run in the font (else it takes the bytes alone).
    virtual bool GlyphsForAscii(const DocumentFont& font) const { return font.ByGlyphNumber(); }
    // Before any operator that is not text.
    virtual void EndText(std::string&) {}
    // The graphics state was restored: the font in use is no longer known.
    virtual void ForgetFont() {}
    // The page into the document. It runs beside the next page's drawing, so it keeps to the
    // state of its own and of Finish.
    virtual bool EndPage(OutputStream& out, std::string& page) = 0;
    virtual bool Finish(OutputStream& out) = 0;

    DocumentFonts fonts;
    const PageSettings settings;
    const PageFrame frame;
    // Where the pages go on the sheets; a two-sided document's sheets come in pairs.
    const SheetLayout layout;
    bool TwoSided() const { return settings.duplex == DMDUP_VERTICAL || settings.duplex == DMDUP_HORIZONTAL; }
    // How many times the document holds its pages, collated: every page, then every page again.
    int copies = 1;
};

std::unique_ptr<DocumentWriter> MakePdfWriter(const PageSettings& settings);
std::unique_ptr<DocumentWriter> MakePostScriptWriter(const PageSettings& settings);

class PageDrawing;

// The drawing calls are recorded into the page's display list on the program's thread; the page
// work draws each page from its list into the writer's operators, beside the recording of the
// next pages, while a writing stage of its own puts the pages drawn into the document. Lists and
// page buffers are rings, as deep as the stages they feed, reused from page to page.
class DirectDevice : public PageDevice {
public:
    using MakeWriter = std::unique_ptr<DocumentWriter> (*)(const PageSettings&);
    DirectDevice(MakeWriter make, DriverInfo info, std::string device, std::string port, PageSettings settings);
    ~DirectDevice() override;

    void DrawText(const gdi::DrawState& st, int x, int y, std::string_view text) override;
    void DrawLine(const gdi::DrawState& st, int x1, int y1, int x2, int y2) override;
    void FillRect(const gdi::DrawState& st, const RECT& r, COLORREF color) override;
    void Rectangle(const gdi::DrawState& st, const RECT& r) override;

protected:
    // Pages recorded and waiting to be drawn: the program's thread goes on while fewer wait.
    static constexpr unsigned kPagesInWork = 16;
    unsigned PagesInWork() const override { return kPagesInWork; }
    int StartOutput(OutputStream& out, const std::string& title) override;
    int EndPageOutput(OutputStream& out, PageWriting* later) override;
    int FinishOutput(OutputStream& out) override;
    void DiscardOutput() override;

private:
    // Whether the call goes on the page (it is marked drawn then) and its clipping recorded.
    bool Begin(const gdi::DrawState& st);
    int Code(OutputStream& out) const;
    // A page drawn into the document, pushed to the file.
    int WritePage(OutputStream& out, std::string& page);
    // The page work's: a page's list drawn and handed to the writing stage.
    int DrawPage(OutputStream& out, const DisplayList& list, int number, const CancelFlag& cancel);

    MakeWriter make_;
    // Made on the program's thread at the document's start; then the page work's until its end.
    std::unique_ptr<DocumentWriter> writer_;
    std::unique_ptr<PageDrawing> drawing_;
    // A document is open for drawing: cleared as its end is written, beside the program's thread.
    std::atomic<bool> open_{false};
    // One list more than the page work holds: the page being recorded (the program's thread's)
    // and those waiting to be drawn.
    std::array<DisplayList, kPagesInWork + 1> lists_;
    DisplayList* recording_ = &lists_[0];
    // The page work's: the writing stage, and the pages drawn that it writes; the n-th page
    // drawn is in pages_[n % pages_.size()], one more than the stage holds, since the page being
    // drawn takes the buffer of the one written longest ago.
    static constexpr unsigned kPagesInWriting = 16;
    std::unique_ptr<PageWork> writing_;
    std::array<std::string, kPagesInWriting + 1> pages_;
    size_t drawn_count_ = 0;
};

}  // namespace print
