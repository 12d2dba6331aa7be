// A connection to the CUPS server with a limit on silence: libcups's default connection waits
// without end on a server that accepts connections but never answers (one stopped, or wedged).
// Its waits are cut into short slices, so that a cancel from another thread is seen at once.
#pragma once

#include <cups/cups.h>

#include <chrono>
#include <string>

namespace print {

class CancelFlag;

class CupsServer {
public:
    // `retry_seconds`: how long the server may leave a request unanswered. `cancel`, when given,
    // ends every wait of the connection as soon as it is set.
    explicit CupsServer(int retry_seconds, CancelFlag* cancel = nullptr);
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    http_t* http() const { return http_; }  // null when the server cannot be reached

    // The server took part of the work (a request answered, a piece of a document sent): its
    // time for silence starts again.
    void Progress() { progress_ = std::chrono::steady_clock::now(); }

    // The connection's own trouble after a failed request, or empty when the server answered.
    std::string Trouble() const;
    // Why the last request failed, for our own sentences: the trouble, else `what` and the server's word.
    std::string Failure(const std::string& what) const;
    bool silent() const { return silent_; }
    bool cancelled() const { return cancelled_; }

private:
    static int Tick(http_t*, void* self);
    http_t* http_ = nullptr;
    CancelFlag* cancel_;
    std::chrono::seconds retry_;
    std::chrono::steady_clock::time_point progress_;
    bool silent_ = false;
    bool cancelled_ = false;
};

}  // namespace print
