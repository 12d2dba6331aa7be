// Pages drawn on a thread of their own, one at a time and only the one last asked for, so that
// the window answers at once however long a page takes (a page deep in a long PostScript file).
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/programs/printman/pages.h"
#include "platform/programs/printman/uniquefd.h"

namespace printman {

class PageRenderer {
public:
    using Opener = std::function<std::unique_ptr<PageSource>(std::string* why)>;

    // Opens the source on the thread; what it holds must live as long as this.
    explicit PageRenderer(Opener open);
    ~PageRenderer();  // stops the page being drawn and waits for the thread
    PageRenderer(const PageRenderer&) = delete;
    PageRenderer& operator=(const PageRenderer&) = delete;

    // Readable when there is news to Take; false when there is no thread to be had.
    int ready_fd() const { return ready_.get(); }
    bool running() const { return thread_.joinable(); }

    // Asks for page `page` to fit that box; an earlier ask not yet drawn is dropped, one being
    // drawn is stopped.
    void Ask(int page, int box_w, int box_h);

    struct News {
        bool opened = false;     // the source has been opened, or failed to be
        int pages = 0;           // its pages, once opened; 0 when it failed
        std::string open_error;
        std::optional<PagePicture> picture;
        int failed_page = -1;    // a page that could not be drawn, and why
        std::string draw_error;
    };
    // What came since the last Take: the opening, and the newest page drawn or failed.
    News Take();

private:
    struct Request {
        int page = 0, w = 0, h = 0;
        bool operator==(const Request&) const = default;
    };
    void Run(Opener open);

    UniqueFd ready_;
    std::mutex lock_;
    std::condition_variable asked_;
    std::optional<Request> pending_, drawing_;
    std::atomic<bool> stop_page_{false};
    bool quit_ = false;
    News news_;
    std::thread thread_;
};

}  // namespace printman
