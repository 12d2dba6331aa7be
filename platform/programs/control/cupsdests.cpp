// libcups: the only file of the Control Panel that talks to CUPS.
#include "cupsdests.h"

#include <cups/cups.h>
#include <windows.h>

namespace control {
namespace {

// How long the server may leave the question unanswered: the system's transmission retry.
int RetrySeconds() {
    int s = static_cast<int>(GetProfileInt("windows", "TransmissionRetryTimeout", 45));
    return s < 1 ? 1 : s > 300 ? 300 : s;
}

int GiveUp(http_t*, void* silent) {
    *static_cast<bool*>(silent) = true;
    return 0;
}

}  // namespace

std::vector<std::string> CupsQueues(std::string* error) {
    error->clear();
    std::string server = cupsServer();
    // A connection of our own with a limit on silence: libcups's default one waits without end on
    // a server that accepts connections and never answers.
    int seconds = RetrySeconds();
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                seconds > 30 ? 30000 : seconds * 1000, nullptr);
    if (!http) {
        *error = "The CUPS server " + server + " cannot be reached.";
        return {};
    }
    bool silent = false;
    httpSetTimeout(http, seconds, GiveUp, &silent);
    cups_dest_t* dests = nullptr;
    int n = cupsGetDests2(http, &dests);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        if (dests[i].name && !dests[i].instance) out.push_back(dests[i].name);
    cupsFreeDests(n, dests);
    if (silent)
        *error = "The CUPS server " + server + " does not answer.";
    else if (n == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        *error = "The CUPS server " + server + " cannot be reached: " + cupsLastErrorString();
    httpClose(http);
    return out;
}

}  // namespace control
