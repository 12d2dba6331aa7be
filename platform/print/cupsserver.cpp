// A connection to the CUPS server with a limit on silence.
#include "print/cupsserver.h"

#include <cstring>

namespace print {

CupsServer::CupsServer(int retry_seconds) {
    // Caps only the connection attempt: 45 gives 30000 ms, 10 gives 10000 ms. The silence limit
    // set below keeps the full retry_seconds.
    int ms = retry_seconds > 30 ? 30000 : retry_seconds * 1000;
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, ms, nullptr);
    // libcups keeps this pointer for the callback, so the object must stay at its address while
    // the connection is open.
    if (http_) httpSetTimeout(http_, retry_seconds, GiveUp, this);
}

CupsServer::~CupsServer() {
    if (http_) httpClose(http_);
}

int CupsServer::GiveUp(http_t*, void* self) {
    static_cast<CupsServer*>(self)->silent_ = true;
    // Zero tells libcups to stop waiting; a nonzero value would start another wait. silent_ is
    // never cleared, so Trouble keeps reporting the silence afterwards.
    return 0;
}

std::string CupsServer::Trouble() const {
    std::string server = cupsServer();
    if (!http_) return "the CUPS server " + server + " cannot be reached";
    if (silent_) return "the CUPS server " + server + " does not answer";
    // libcups reports a broken connection as an internal error whose text says nothing
    if (cupsLastError() != IPP_STATUS_ERROR_INTERNAL) return "";
    std::string t = "the connection to the CUPS server " + server + " failed";
    // httpError gives 0 when no socket error was recorded, and the brackets are left out then.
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
