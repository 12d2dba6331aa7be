// The PDF and PostScript drivers' device: drawing calls written straight into the page
// description by a document writer, with the printer fonts named, embedded or drawn as outlines.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/print/fonts/docfonts.h"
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
    int StartOutput(OutputStream& out, const std::string& title) override;
    int EndPageOutput(OutputStream& out, PageWriting* later) override;
    int FinishOutput(OutputStream& out) override;
    void DiscardOutput() override;

private:
    // Opens the page and sets the call's clipping; false: nothing to draw.
    bool Begin(const gdi::DrawState& st);
    void OpenPage();
    void SetClip(const RECT& clip);
    void SetColor(COLORREF c);
    void AppendRect(double left, double top, double width, double height);  // "x y w h re "
    void FillArea(double left, double top, double width, double height);
    // A fill in a colour; white on bare paper is left out.
    void Fill(COLORREF color, double left, double top, double width, double height);
    // Marks where something other than white went on the page, and asks whether an area is still
    // bare paper (where a white fill changes nothing and is left out). Marks wait in a list until
    // a question comes, since most pages never ask one.
    void MarkInk(double left, double top, double right, double bottom);
    bool Bare(double left, double top, double right, double bottom);
    void PlaceInk(double left, double top, double right, double bottom);
    int Code(OutputStream& out) const;

    MakeWriter make_;
    std::unique_ptr<DocumentWriter> writer_;
    std::string page_;     // the page being drawn
    std::string writing_;  // the page before it, while the page work writes it
    bool page_open_ = false;
    bool clipped_ = false;
    RECT clip_{0, 0, 0, 0};
    bool color_known_ = false;
    COLORREF color_ = 0;
    std::vector<TextRun::Glyph> glyphs_;
    // Per band of the page's height, up to two boxes around the ink in it (device units): ink of
    // the lines above and below a band's edge stays apart.
    struct Box {
        double left, top, right, bottom;
    };
    struct Band {
        Box box[2];
        int used;
        unsigned page;  // the page the boxes belong to: older ones count as none
    };
    std::vector<Band> ink_;
    unsigned ink_page_ = 0;
    std::vector<Box> ink_pending_;
};

}  // namespace print
