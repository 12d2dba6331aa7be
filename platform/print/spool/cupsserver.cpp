// A connection to the CUPS server with a limit on silence.
#include "platform/print/spool/cupsserver.h"

#include <cstring>

#include "platform/print/spool/background.h"

namespace print {
namespace {
// The slice of every wait of libcups, after which the connection looks at the time and the cancel.
constexpr double kSliceSeconds = 0.1;
}  // namespace

CupsServer::CupsServer(int retry_seconds, CancelFlag* cancel)
    : cancel_(cancel), retry_(retry_seconds), progress_(std::chrono::steady_clock::now()) {
    int ms = retry_seconds > 30 ? 30000 : retry_seconds * 1000;
    int* stop = cancel ? cancel->raw() : nullptr;
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, ms, stop);
    if (!http_ && cancel && cancel->cancelled()) cancelled_ = true;
    if (http_) httpSetTimeout(http_, kSliceSeconds, Tick, this);
    Progress();
}

CupsServer::~CupsServer() {
    if (http_) httpClose(http_);
}

// Called by libcups after each slice without an answer: 1 waits on, 0 gives the request up.
int CupsServer::Tick(http_t*, void* self) {
    auto* s = static_cast<CupsServer*>(self);
    if (s->cancel_ && s->cancel_->cancelled()) {
        s->cancelled_ = true;
        return 0;
    }
    if (std::chrono::steady_clock::now() - s->progress_ >= s->retry_) {
        s->silent_ = true;
        return 0;
    }
    return 1;
}

std::string CupsServer::Trouble() const {
    std::string server = cupsServer();
    if (!http_) return "the CUPS server " + server + " cannot be reached";
    if (silent_) return "the CUPS server " + server + " does not answer";
    // libcups reports a broken connection as an internal error whose text says nothing
    if (cupsLastError() != IPP_STATUS_ERROR_INTERNAL) return "";
    std::string t = "the connection to the CUPS server " + server + " failed";
    if (int e = httpError(http_)) t += std::string(" (") + std::strerror(e) + ")";
    return t;
}

std::string CupsServer::Failure(const std::string& what) const {
    std::string t = Trouble();
    if (!t.empty()) return t;
    std::string e = cupsLastErrorString() ? cupsLastErrorString() : "";
    while (!e.empty() && (e.back() == '.' || e.back() == ' ')) e.pop_back();
    return e.empty() ? what : what + ": " + e;
}

}  // namespace print
