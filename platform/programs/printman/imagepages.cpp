// The image printer's pages, one PNG file each, read and scaled to the window by cairo.
#include <cairo.h>
#include <unistd.h>


#include "platform/programs/printman/pages.h"

namespace printman {
namespace {

// Draws a document whose pages are PNG files, decoding the page's file anew for each Draw. Cairo
// pulls the bytes through ReadPart, the image is painted over white at the size FitPage and
// RenderSize give, and TakePicture copies the result out. Reader carries its own offset, so the
// descriptor's position neither matters nor moves and a page can be drawn again and again. The
// descriptors are borrowed: they must stay open as long as the page source is used.
struct Reader {
    int fd;
    off_t at = 0;
};

cairo_status_t ReadPart(void* closure, unsigned char* data, unsigned int length) {
    auto* r = static_cast<Reader*>(closure);
    while (length > 0) {
        ssize_t n = pread(r->fd, data, length, r->at);
        // pread may give less than was asked, hence the loop. The end of the file counts as an
        // error, because cairo must get the full length or a failure.
        if (n <= 0) return CAIRO_STATUS_READ_ERROR;
        r->at += n;
        data += n;
        length -= static_cast<unsigned int>(n);
    }
    return CAIRO_STATUS_SUCCESS;
}

class ImagePages : public PageSource {
public:
    explicit ImagePages(std::vector<int> fds) : fds_(std::move(fds)) {}

    int Pages() const override { return static_cast<int>(fds_.size()); }

    bool Draw(int page, int box_w, int box_h, const std::atomic<bool>&, PagePicture* out, std::string* why) override {
        if (page < 0 || page >= Pages()) {
            *why = "the document has no page " + std::to_string(page + 1);
            return false;
        }
        Reader reader{fds_[static_cast<size_t>(page)]};
        cairo_surface_t* image = cairo_image_surface_create_from_png_stream(ReadPart, &reader);
        // Cairo reports failure through a surface in an error state, not a null pointer, so the
        // status is what to test, and the surface is still destroyed.
        if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(image);
            *why = "page " + std::to_string(page + 1) + " is no PNG image that can be read";
            return false;
        }
        int iw = cairo_image_surface_get_width(image), ih = cairo_image_surface_get_height(image);
        SIZE size = RenderSize(FitPage(iw, ih, box_w, box_h));
        if (size.cx < 1 || size.cy < 1) {
            cairo_surface_destroy(image);
            *why = "the window is too small";
            return false;
        }
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.cx, size.cy);
        cairo_t* cr = cairo_create(target);
        cairo_set_source_rgb(cr, 1, 1, 1);  // under any transparency: paper
        cairo_paint(cr);
        // The scale must be set before the source, which is placed in the coordinates in force at
        // that moment. An image 1000 wide drawn 500 wide gets 0.5; each axis has its own factor,
        // so the picture fills the rounded size exactly.
        cairo_scale(cr, static_cast<double>(size.cx) / iw, static_cast<double>(size.cy) / ih);
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(target);
        // Cairo calls on a failed surface or context do nothing, so this one check covers the
        // creation of the target as well.
        bool ok = cairo_surface_status(target) == CAIRO_STATUS_SUCCESS;
        if (ok) {
            // RGB24 in native order is B, G, R, unused in memory here
            TakePicture(page, iw, ih, cairo_image_surface_get_data(target), size.cx, size.cy,
                        cairo_image_surface_get_stride(target), out);
        } else {
            *why = "there is not enough memory to draw page " + std::to_string(page + 1);
        }
        cairo_surface_destroy(target);
        cairo_surface_destroy(image);
        return ok;
    }

private:
    std::vector<int> fds_;
};

}  // namespace

std::unique_ptr<PageSource> OpenImagePages(std::vector<int> fds, std::string* why) {
    if (fds.empty()) {
        *why = "it has no pages";
        return nullptr;
    }
    return std::make_unique<ImagePages>(std::move(fds));
}

}  // namespace printman
