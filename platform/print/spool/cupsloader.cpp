// CUPS through its module, libwincups.so beside this library: libcups and the TLS, Kerberos and
// Avahi libraries behind it are loaded only when a CUPS port or the list of CUPS queues is used.
#include "platform/kernel/services.h"
#include "platform/print/spool/cupsclient.h"
#include "platform/print/spool/cupsqueues.h"

namespace print {
namespace {

struct Loaded {
    const CupsClient* client = nullptr;
    std::string loader;  // the loader's reason when it could not be loaded
    std::string Error(const char* start) const { return start + std::string(" CUPS client cannot be loaded (") + loader + ")"; }
};

const Loaded& Load() {
    static const Loaded loaded = [] {
        Loaded l;
        using Entry = const CupsClient* (*)();
        auto entry = reinterpret_cast<Entry>(
            kernel::LayerModuleEntry("libwincups.so", "ost_cups_client", reinterpret_cast<const void*>(&Load), &l.loader));
        if (entry) l.client = entry();
        return l;
    }();
    return loaded;
}

}  // namespace

bool CupsQueueUsable(const Destination& dest, std::string* why, CancelFlag* cancel) {
    const Loaded& l = Load();
    if (!l.client) {
        *why = l.Error("the");
        return false;
    }
    return l.client->queue_usable(dest, why, cancel);
}

DeliveryResult SubmitToCups(const Destination& dest, const Output& out, CancelFlag* cancel) {
    const Loaded& l = Load();
    if (!l.client) {
        DeliveryResult r;
        r.error = l.Error("the");
        return r;
    }
    return l.client->submit(dest, out, cancel);
}

std::vector<std::string> CupsQueues(std::string* error) {
    const Loaded& l = Load();
    if (!l.client) {
        *error = l.Error("The") + ".";
        return {};
    }
    return l.client->queues(error);
}

}  // namespace print
