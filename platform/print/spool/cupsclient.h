// What the CUPS client module (libwincups.so) gives the print layer: its entries in one table,
// found by the name ost_cups_client. cupsloader.cpp loads it on first use.
#pragma once

#include <string>
#include <vector>

#include "platform/print/spool/delivery.h"

namespace print {

struct CupsClient {
    bool (*queue_usable)(const Destination& dest, std::string* why, CancelFlag* cancel);
    DeliveryResult (*submit)(const Destination& dest, const Output& out, CancelFlag* cancel);
    std::vector<std::string> (*queues)(std::string* error);
};

// The module's own code.
namespace cups {
bool QueueUsable(const Destination& dest, std::string* why, CancelFlag* cancel);  // cupsport.cpp
DeliveryResult Submit(const Destination& dest, const Output& out, CancelFlag* cancel);
std::vector<std::string> Queues(std::string* error);  // cupsqueues.cpp
}  // namespace cups

}  // namespace print

extern "C" const print::CupsClient* ost_cups_client();
