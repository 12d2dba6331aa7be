// PDF pages drawn by poppler, antialiased as its pdftoppm draws them.
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <mutex>

#include "platform/programs/printman/pages.h"

namespace printman {
namespace {

// poppler tells of every flaw it mends in a document on standard error; the window says what counts.
void Quiet(const std::string&, void*) {}

class PdfPages : public PageSource {
public:
    explicit PdfPages(std::unique_ptr<poppler::document> doc) : doc_(std::move(doc)) {
        renderer_.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
        renderer_.set_image_format(poppler::image::format_argb32);
    }

    int Pages() const override { return doc_->pages(); }

    bool Draw(int page, int box_w, int box_h, const std::atomic<bool>&, PagePicture* out, std::string* why) override {
        std::unique_ptr<poppler::page> p(doc_->create_page(page));
        if (!p) {
            *why = "the document has no page " + std::to_string(page + 1);
            return false;
        }
        poppler::rectf box = p->page_rect();
        double w = box.width(), h = box.height();
        poppler::page::orientation_enum turn = p->orientation();
        if (turn == poppler::page::landscape || turn == poppler::page::seascape) std::swap(w, h);
        SIZE size = RenderSize(FitPage(w, h, box_w, box_h));
        if (size.cx < 1 || size.cy < 1) {
            *why = "the window is too small";
            return false;
        }
        poppler::image img = renderer_.render_page(p.get(), size.cx * 72.0 / w, size.cy * 72.0 / h, 0, 0, size.cx, size.cy);
        if (!img.is_valid() || img.width() != size.cx || img.height() != size.cy ||
            img.format() != poppler::image::format_argb32) {
            *why = "poppler could not draw page " + std::to_string(page + 1);
            return false;
        }
        // ARGB in native order is B, G, R, A in memory here
        TakePicture(page, w, h, reinterpret_cast<const uint8_t*>(img.const_data()), size.cx, size.cy, img.bytes_per_row(),
                    out);
        return true;
    }

private:
    std::unique_ptr<poppler::document> doc_;
    poppler::page_renderer renderer_;
};

}  // namespace

std::unique_ptr<PageSource> OpenPdfPages(int fd, std::string* why) {
    static std::once_flag quiet;
    std::call_once(quiet, [] { poppler::set_debug_error_function(Quiet, nullptr); });
    // The descriptor's own file, whatever has become of its name since it was checked.
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path));
    if (!doc) {
        *why = "poppler cannot read it as a PDF document";
        return nullptr;
    }
    if (doc->is_locked()) {
        *why = "it is locked with a password";
        return nullptr;
    }
    if (doc->pages() < 1) {
        *why = "it has no pages";
        return nullptr;
    }
    return std::make_unique<PdfPages>(std::move(doc));
}

}  // namespace printman
