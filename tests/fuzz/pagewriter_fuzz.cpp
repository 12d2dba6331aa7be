// Fuzz target: the PDF and PostScript writers given any text, shapes, clipping and page ends, in any
// face (a resident, an embedded and an outline one), synthetic styles included, one, two or four
// pages to a sheet, one- or two-sided. The document must stay well formed: PostScript seven-bit
// with its sheet count right, PDF with every cross reference pointing at its object.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/print/pages/directdevice.h"

namespace {

// Turns the fuzz input into print settings, a font and a run of drawing calls, writes the document
// to a temporary file and checks its structure. Probe opens the device's output steps to the
// target and ends a page in one call, running at once any writing that EndPageOutput leaves for
// later. Reader deals out the input and gives zeros once it is used up, so even an empty input
// makes a full document. The order is fixed: StartOutput, drawing and page ends, a last page end,
// FinishOutput, then Close before the file is read back.
struct Probe : print::DirectDevice {
    using DirectDevice::DirectDevice;
    using DirectDevice::FinishOutput;
    using DirectDevice::StartOutput;
    // The page end as the spooler makes it, its writing done at once.
    int EndPage(print::OutputStream& out) {
        PageWriting later;
        int r = EndPageOutput(out, &later);
        print::CancelFlag cancel;
        return r == 0 && later ? later(out, cancel) : r;
    }
};

class Reader {
public:
    Reader(const uint8_t* d, size_t n) : d_(d), n_(n) {}
    bool more() const { return at_ < n_; }
    uint8_t byte() { return at_ < n_ ? d_[at_++] : 0; }
    // Signed 16 bits, so coordinates run from -32768 to 32767 and may lie far off the page or to
    // its left.
    int coord() { return static_cast<int16_t>(byte() | (byte() << 8)); }
    std::string bytes(size_t want) {
        // at_ never passes n_, so the subtraction cannot wrap; a request beyond the end gets the
        // shorter rest.
        size_t k = std::min(want, n_ - at_);
        std::string s(reinterpret_cast<const char*>(d_ + at_), k);
        at_ += k;
        return s;
    }

private:
    const uint8_t* d_;
    size_t n_, at_ = 0;
};

// A file that cannot be opened gives an empty string, which the header checks then refuse.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Stops with the line of the check that failed.
#define Check(ok) ((ok) ? (void)0 : (std::fprintf(stderr, "check failed at line %d\n", __LINE__), __builtin_trap()))

void CheckPostScript(const std::string& doc, int pages) {
    Check(doc.rfind("%!PS-Adobe-3.0\n", 0) == 0);
    for (char c : doc) Check(static_cast<unsigned char>(c) < 0x80);
    Check(doc.find("%%Pages: " + std::to_string(pages) + "\n") != std::string::npos);
    int found = 0;
    // The leading line break and the colon keep the "%%Pages:" line out of the count.
    for (size_t at = doc.find("\n%%Page: "); at != std::string::npos; at = doc.find("\n%%Page: ", at + 1)) ++found;
    Check(found == pages);
}

void CheckPdf(const std::string& doc) {
    Check(doc.rfind("%PDF-", 0) == 0);
    // Searched from the end, so the last startxref counts; the 10 added below is the length of the
    // word and its line break.
    size_t sx = doc.rfind("startxref\n");
    Check(sx != std::string::npos);
    size_t xref = std::strtoull(doc.c_str() + sx + 10, nullptr, 10);
    Check(xref < doc.size() && doc.compare(xref, 5, "xref\n") == 0);
    unsigned first = 0, count = 0;
    // Expects a table that starts at object 0 and has at least one entry besides it.
    Check(std::sscanf(doc.c_str() + xref + 5, "%u %u", &first, &count) == 2 && first == 0 && count > 1);
    size_t line = doc.find('\n', xref + 5) + 1;
    // Each entry takes exactly 20 bytes, so entry 3 starts 60 bytes after entry 0. Entry 0 heads
    // the list of free objects and points at none.
    for (unsigned i = 0; i < count; ++i, line += 20) {
        Check(line + 20 <= doc.size());
        if (i == 0) continue;
        size_t off = std::strtoull(doc.c_str() + line, nullptr, 10);
        std::string head = std::to_string(i) + " 0 obj\n";
        Check(off < doc.size() && doc.compare(off, head.size(), head) == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kFaces[] = {"Nimbus Mono PS", "DejaVu Sans", "Nimbus Roman", ""};
    // The process id keeps fuzzers running side by side out of each other's file.
    static const std::string kOut = "/tmp/ostrel-pagewriter-fuzz-" + std::to_string(getpid());
    Reader in(data, size);
    // One byte sets the format (bit 0), face (bits 1 and 2), italic, bold, resolution, underline
    // and strikeout. For example, 0x31 gives PDF, the first face, bold and 600 dpi.
    uint8_t setup = in.byte();
    bool pdf = setup & 1;
    print::PageSettings settings = print::DefaultPageSettings();
    settings.dpi = (setup & 0x20) ? 600 : 300;
    uint8_t sheets = in.byte();
    static const short kPerSheet[] = {1, 2, 4, 1};
    settings.per_sheet = kPerSheet[sheets & 3];
    settings.frame = sheets & 4;
    // The upper five bits modulo 3 pick one of the three duplex modes. A byte of 0x0E gives four
    // pages to a sheet, a frame and DMDUP_VERTICAL.
    settings.duplex = static_cast<short>(DMDUP_SIMPLEX + (sheets >> 3) % 3);
    Probe dev(pdf ? print::MakePdfWriter : print::MakePostScriptWriter,
              {pdf ? "PDF" : "PSCRIPT", pdf ? "pdf" : "ps", pdf ? "application/pdf" : "application/postscript"}, "Fuzz",
              "NUL:", settings);

    LOGFONT lf{};
    // From -8 to -71; a negative height asks for the character height, without internal leading.
    lf.lfHeight = -(8 + (in.byte() & 63));
    lf.lfWeight = (setup & 0x10) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (setup & 0x08) ? 1 : 0;
    lf.lfUnderline = (setup & 0x40) ? 1 : 0;
    lf.lfStrikeOut = (setup & 0x80) ? 1 : 0;
    std::strcpy(lf.lfFaceName, kFaces[(setup >> 1) & 3]);
    std::shared_ptr<gdi::DeviceFont> font = dev.RealizeFont(lf);

    print::OutputStream out;
    Check(out.Open(kOut));
    Check(dev.StartOutput(out, in.bytes(in.byte() & 31)) == 0);
    gdi::DrawState st;
    // st holds a bare pointer, so the shared font above must live as long as the drawing.
    st.font = font.get();
    int pages = 0;
    while (in.more()) {
        uint8_t op = in.byte();
        // Every turn uses up at least the op byte, so the loop ends. What a case sets in st, such
        // as clip or brush, stays for later operations, across page ends too.
        switch (op & 7) {
            case 0:
            case 1:
            case 2: {
                int x = in.coord(), y = in.coord();
                st.bk_mode = (op & 8) ? OPAQUE : TRANSPARENT;
                st.text_color = (op & 16) ? RGB(255, 255, 255) : RGB(0, 0, op);
                dev.DrawText(st, x, y, in.bytes(in.byte()));
                break;
            }
            case 3:
                Check(dev.EndPage(out) == 0);
                ++pages;
                break;
            case 4: {
                st.pen.lopnWidth.x = in.byte() & 15;
                int x1 = in.coord(), y1 = in.coord(), x2 = in.coord(), y2 = in.coord();
                dev.DrawLine(st, x1, y1, x2, y2);
                break;
            }
            case 5: {
                // Braces evaluate from left to right, so the input order is left, top, right,
                // bottom; right may be less than left.
                RECT r{in.coord(), in.coord(), in.coord(), in.coord()};
                dev.FillRect(st, r, (op & 8) ? RGB(255, 255, 255) : RGB(op, 0, 0));
                break;
            }
            case 6: {
                RECT r{in.coord(), in.coord(), in.coord(), in.coord()};
                st.brush.lbStyle = (op & 8) ? BS_NULL : BS_SOLID;
                dev.Rectangle(st, r);
                break;
            }
            default:
                st.clip = (op & 8) ? RECT{0, 0, 0x7FFF, 0x7FFF} : RECT{in.coord(), in.coord(), in.coord(), in.coord()};
                break;
        }
    }
    // Ends the page still open, so there is always at least one, blank if the input ended with a
    // page end.
    Check(dev.EndPage(out) == 0);
    ++pages;
    Check(dev.FinishOutput(out) == 0);
    Check(out.Close());
    std::string doc = ReadAll(kOut);
    unlink(kOut.c_str());
    if (pdf) CheckPdf(doc);
    else {
        // Rounds up: 5 pages at 4 to a sheet make (5 + 3) / 4 = 2 sides. Two-sided output is
        // expected to have an even number, so 3 sides count as 4.
        int count = (pages + settings.per_sheet - 1) / settings.per_sheet;
        if (settings.duplex != DMDUP_SIMPLEX) count += count % 2;
        CheckPostScript(doc, count);
    }
    return 0;
}
