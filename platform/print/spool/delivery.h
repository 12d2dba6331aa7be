// Delivery of a spooled job to its destination, and the checks STARTDOC makes beforehand.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/print/spool/ports.h"

namespace print {

class CancelFlag;

struct Output {
    std::string document;            // the job's title
    std::vector<std::string> parts;  // spool files: one per document, or one per page (images)
    std::string extension;           // "pdf", "ps", "txt", "png"
    std::string mime;                // for CUPS
    int copies = 1;
    std::string sides = "one-sided";  // for CUPS: one-sided, two-sided-long-edge, two-sided-short-edge
    // For a folder: called beside, once every part has its final name and before the folder is
    // synced, with the names as DeliveryResult::where gives them (work that syncs meanwhile shares
    // the folder's wait); not once the delivery is cancelled.
    std::function<void(const std::string& where)> placed;
};

struct DeliveryResult {
    bool ok = false;
    std::string where;  // the files written or "cups:QUEUE#JOB"
    std::string error;  // why it failed
    std::string note;   // delivered, but the user should know: e.g. the queue holds the job
    bool cancelled = false;  // the work was cancelled before it was done: nothing delivered
};

// Whether a destination can take a job at all: a folder that exists or can be made and is
// writable, a file whose folder is writable, a CUPS queue the server knows and that accepts
// jobs. Each may wait (a slow folder, a silent server); `cancel` ends the wait.
bool DestinationUsable(const Destination& dest, std::string* why, CancelFlag* cancel = nullptr);
// Delivers the parts, which are whole and on disk already (their spool streams closed). A
// document never shows under its final name before it is whole and on disk: it is written (or
// linked) under a temporary name in the target folder, flushed, then renamed. The spool files are
// left for the caller to remove. `cancel` stops it before the document is placed.
DeliveryResult Deliver(const Destination& dest, const Output& out, CancelFlag* cancel = nullptr);

// CUPS, through its module (cupsloader.cpp): when the module cannot be loaded, the reason is
// the error.
bool CupsQueueUsable(const Destination& dest, std::string* why, CancelFlag* cancel);
DeliveryResult SubmitToCups(const Destination& dest, const Output& out, CancelFlag* cancel);

}  // namespace print
