// A connection to the CUPS server with a limit on silence: libcups's default connection waits
// without end on a server that accepts connections but never answers (one stopped, or wedged).
#pragma once

#include <cups/cups.h>

#include <string>

namespace print {

class CupsServer {
public:
    // `retry_seconds`: how long the server may leave a request unanswered.
    explicit CupsServer(int retry_seconds);
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    http_t* http() const { return http_; }  // null when the server cannot be reached

    // The connection's own trouble after a failed request, or empty when the server answered.
    std::string Trouble() const;
    // Why the last request failed, for our own sentences: the trouble, else `what` and the server's word.
    std::string Failure(const std::string& what) const;
    bool silent() const { return silent_; }

private:
    static int GiveUp(http_t*, void* self);
    http_t* http_ = nullptr;
    bool silent_ = false;
};

}  // namespace print
