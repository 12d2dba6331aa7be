// The thread that draws the View window's pages.
#include "platform/programs/printman/renderer.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <system_error>

namespace printman {

// Runs a PageSource on a worker thread and passes results back through an eventfd. Ask leaves one
// request in pending_ and wakes Run, which draws it with the lock released, merges the outcome
// into news_ and writes the eventfd; Take empties news_ for the caller. lock_ guards pending_,
// drawing_, quit_ and news_, while stop_page_ is atomic because Draw is handed it outside the
// lock.
PageRenderer::PageRenderer(Opener open) : ready_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!ready_.valid()) return;
    try {
        thread_ = std::thread([this, open = std::move(open)]() mutable { Run(std::move(open)); });
    } catch (const std::system_error&) {
        // no thread: running() says so and the window says it cannot draw
    }
}

PageRenderer::~PageRenderer() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        quit_ = true;
        stop_page_ = true;
    }
    asked_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void PageRenderer::Ask(int page, int box_w, int box_h) {
    Request a{page, box_w, box_h};
    {
        std::lock_guard<std::mutex> hold(lock_);
        pending_ = a;
        if (drawing_ && !(*drawing_ == a)) stop_page_ = true;
    }
    asked_.notify_all();
}

PageRenderer::News PageRenderer::Take() {
    uint64_t count;
    // The counter is cleared before the news is taken: the other way round, news arriving between
    // the two steps would lose its signal.
    ssize_t r = read(ready_.get(), &count, sizeof count);
    (void)r;
    std::lock_guard<std::mutex> hold(lock_);
    News n = std::move(news_);
    // A moved-from optional still counts as filled and the ints keep their values, so without this
    // the same news would come twice.
    news_ = News{};
    return n;
}

void PageRenderer::Run(Opener open) {
    auto tell = [this] {
        uint64_t one = 1;
        ssize_t r = write(ready_.get(), &one, sizeof one);
        (void)r;
    };
    std::string why;
    std::unique_ptr<PageSource> source = open(&why);
    {
        std::lock_guard<std::mutex> hold(lock_);
        news_.opened = true;
        news_.pages = source ? source->Pages() : 0;
        news_.open_error = source ? "" : why;
    }
    tell();
    if (!source) return;
    for (;;) {
        Request a;
        {
            std::unique_lock<std::mutex> hold(lock_);
            asked_.wait(hold, [this] { return quit_ || pending_.has_value(); });
            if (quit_) return;
            a = *pending_;
            pending_.reset();
            drawing_ = a;
            // Cleared under the lock that sets drawing_, so a stop meant for the last page cannot
            // end this one.
            stop_page_ = false;
        }
        PagePicture picture;
        std::string error;
        bool ok = source->Draw(a.page, a.w, a.h, stop_page_, &picture, &error);
        {
            std::lock_guard<std::mutex> hold(lock_);
            drawing_.reset();
            if (quit_) return;
            // A page stopped for a newer ask is not news; the newer one comes.
            if (stop_page_ && !ok) continue;
            if (ok) {
                news_.picture = std::move(picture);
                news_.failed_page = -1;
                news_.draw_error.clear();
            } else {
                news_.picture.reset();
                news_.failed_page = a.page;
                news_.draw_error = error;
            }
        }
        tell();
    }
}

}  // namespace printman
