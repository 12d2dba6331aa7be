// libcups: the only file of the Control Panel that talks to CUPS.
#include "cupsdests.h"

#include <cups/cups.h>

namespace control {

std::vector<std::string> CupsQueues(std::string* error) {
    error->clear();
    cups_dest_t* dests = nullptr;
    int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        if (dests[i].name && !dests[i].instance) out.push_back(dests[i].name);
    cupsFreeDests(n, dests);
    if (n == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        *error = std::string("The CUPS server ") + cupsServer() + " cannot be reached: " + cupsLastErrorString();
    return out;
}

}  // namespace control
