// Fuzz target: what the Print Manager's View reads of a document before it hands it to a renderer,
// the header comments of PostScript and the picture Ghostscript writes back, and where a page of
// the size read stands in a window. Nothing read may go past the input, and what is accepted must
// be usable: a page count and size that are positive, a picture as large as it says.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/programs/printman/pages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    if (auto h = printman::ReadDscHeader(in)) {
        if (h->pages < 1 || !(h->width > 0) || !(h->height > 0) || !std::isfinite(h->width) || !std::isfinite(h->height))
            std::abort();
        for (int box : {1, 20, 300, 5000, 40000}) {
            RECT r = printman::FitPage(h->width, h->height, box, box * 3 / 4 + 1);
            if (r.left < 0 || r.top < 0 || r.right > box || r.bottom > box * 3 / 4 + 1 || r.right < r.left ||
                r.bottom < r.top)
                std::abort();
            SIZE s = printman::RenderSize(r);
            if (s.cx < 0 || s.cy < 0 || s.cx > 4096 || s.cy > 4096) std::abort();
        }
    }
    printman::PagePicture p;
    if (printman::ReadPpm(in, &p)) {
        if (p.width < 1 || p.height < 1 || p.bgrx.size() != size_t(p.width) * size_t(p.height) * 4) std::abort();
        if (size < size_t(p.width) * size_t(p.height) * 3) std::abort();
    }
    return 0;
}
