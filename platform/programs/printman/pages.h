// Pages of a printed document drawn as pictures: the sources (PDF through poppler, PostScript
// through Ghostscript, the image printer's PNG files through cairo) and how a page fits a window.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace printman {

// One page drawn: BGRX bytes, four a pixel, rows top down without padding (what CreateBitmap
// takes at 32 bits a pixel).
struct PagePicture {
    int page = 0;              // from 0
    double page_w = 0, page_h = 0;  // the page's size in its document's units: only the shape counts
    int width = 0, height = 0;
    std::vector<uint8_t> bgrx;
};

// Sets the picture of page `page` (its shape page_w by page_h) from a w by h image of 32-bit
// pixels whose bytes are blue, green, red and one unused or alpha, `stride` bytes a row.
void TakePicture(int page, double page_w, double page_h, const uint8_t* pixels, int w, int h, int stride,
                 PagePicture* out);

class PageSource {
public:
    virtual ~PageSource() = default;
    virtual int Pages() const = 0;
    // Draws page `page` (from 0) to fit a box of box_w by box_h pixels (FitPage, RenderSize). False,
    // with the reason in *why, when it cannot; `stop` set by another thread ends the work early.
    virtual bool Draw(int page, int box_w, int box_h, const std::atomic<bool>& stop, PagePicture* out,
                      std::string* why) = 0;
};

// Each source reads the document through the descriptor it is given (which it does not close),
// never through the name, so it draws the file that was checked to be the job's.
std::unique_ptr<PageSource> OpenPdfPages(int fd, std::string* why);
std::unique_ptr<PageSource> OpenPostScriptPages(int fd, std::string* why);
// One page per file.
std::unique_ptr<PageSource> OpenImagePages(std::vector<int> fds, std::string* why);

// Where a page of that shape stands in a box: as large as fits inside a margin and its frame,
// centred; empty when the box is too small for any.
RECT FitPage(double page_w, double page_h, int box_w, int box_h);
// The size to draw a page fitted into that rectangle at: the rectangle's own, or less when it is
// too large for one bitmap (the window then stretches it).
SIZE RenderSize(const RECT& fit);

// The page count and page size a DSC header gives (%%Pages, %%BoundingBox up to %%EndComments).
struct DscHeader {
    int pages = 0;
    double width = 0, height = 0;  // points, from the origin to the box's upper right corner
};
std::optional<DscHeader> ReadDscHeader(std::string_view head);

// A binary PPM (P6, 8 bits a channel) as Ghostscript writes it, into BGRX; false when it is not one.
bool ReadPpm(std::string_view data, PagePicture* out);

}  // namespace printman
