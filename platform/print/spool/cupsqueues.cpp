// The queues the CUPS server reports, for the Control Panel to offer as printers.
#include "platform/print/spool/cupsclient.h"

#include <cups/cups.h>
#include <windows.h>

#include "platform/print/spool/cupsserver.h"

namespace print::cups {
namespace {

// How long the server may leave the question unanswered: the system's transmission retry.
int RetrySeconds() {
    int s = static_cast<int>(GetProfileInt("windows", "TransmissionRetryTimeout", 45));
    return s < 1 ? 1 : s > 300 ? 300 : s;
}

}  // namespace

std::vector<std::string> Queues(std::string* error) {
    error->clear();
    std::string server = cupsServer();
    CupsServer connection(RetrySeconds());
    if (!connection.http()) {
        *error = "The CUPS server " + server + " cannot be reached.";
        return {};
    }
    cups_dest_t* dests = nullptr;
    int n = cupsGetDests2(connection.http(), &dests);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        if (dests[i].name && !dests[i].instance) out.push_back(dests[i].name);
    cupsFreeDests(n, dests);
    if (connection.silent())
        *error = "The CUPS server " + server + " does not answer.";
    else if (n == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        *error = "The CUPS server " + server + " cannot be reached: " + cupsLastErrorString();
    return out;
}

}  // namespace print::cups
