// Delivery of a spooled job to its destination, and the checks STARTDOC makes beforehand.
#pragma once

#include <string>
#include <vector>

#include "print/ports.h"

namespace print {

struct Output {
    std::string document;            // the job's title
    std::vector<std::string> parts;  // spool files: one per document, or one per page (images)
    std::string extension;           // "pdf", "ps", "txt", "png"
    std::string mime;                // for CUPS
    int copies = 1;
};

struct DeliveryResult {
    bool ok = false;
    std::string where;  // the files written or "cups:QUEUE#JOB"
    std::string error;  // why it failed
    std::string note;   // delivered, but the user should know: e.g. the queue holds the job
};

// Whether a destination can take a job at all: a folder that exists or can be made and is
// writable, a file whose folder is writable, a CUPS queue the server knows.
bool DestinationUsable(const Destination& dest, std::string* why);
// Delivers the parts; spool files are removed only after a successful delivery.
DeliveryResult Deliver(const Destination& dest, const Output& out);

// CUPS (cupsport.cpp).
bool CupsQueueUsable(const Destination& dest, std::string* why);
DeliveryResult SubmitToCups(const Destination& dest, const Output& out);

}  // namespace print
