// The Print Manager's words for a job.
#include "platform/programs/printman/jobtext.h"

#include "platform/programs/printman/document.h"

namespace printman {
namespace {

// Words a job record for people: Summary on one line, Details in sentences, both using Pages and
// WhereTo so that counts and destinations read alike. The wording hangs on the record's state
// string, and the error and the delivery target are read only in the states they belong to.
std::string Pages(int n) { return std::to_string(n) + (n == 1 ? " page" : " pages"); }

}  // namespace

std::string WhereTo(const std::string& delivered) {
    if (delivered.rfind("cups:", 0) == 0) {
        std::string rest = delivered.substr(5);
        // The last # parts queue from job, so a queue name may hold one itself: "cups:office#17"
        // becomes "the CUPS queue office as job 17". Without a # only the queue is named.
        size_t hash = rest.rfind('#');
        if (hash == std::string::npos) return "the CUPS queue " + rest;
        return "the CUPS queue " + rest.substr(0, hash) + " as job " + rest.substr(hash + 1);
    }
    std::string files;
    for (const std::string& f : DeliveredFiles(delivered)) files += (files.empty() ? "" : ", ") + f;
    return files;
}

std::string Summary(const print::JobRecord& j) {
    std::string s = std::to_string(j.id) + "  " + j.document + "  (" + j.device + " on " + j.port + ")  " + j.state +
                    ", " + Pages(j.pages);
    if (j.state == "failed") s += ": " + j.error;
    if (j.state == "delivered") s += " to " + WhereTo(j.delivered);
    return s;
}

std::string Details(const print::JobRecord& j) {
    std::string s = "Job " + std::to_string(j.id) + ": " + j.document + " on " + j.device + " (port " + j.port + "), " +
                    Pages(j.pages) + ". ";
    // A state not named in this chain adds nothing, and the text then ends after the page count.
    if (j.state == "spooling") s += "Being spooled.";
    else if (j.state == "delivering") s += "Being delivered.";
    else if (j.state == "stale") s += "Its program ended before the job did; Delete frees its spooled data.";
    else if (j.state == "delivered") s += "Delivered to " + WhereTo(j.delivered) + ".";
    else if (j.state == "failed") {
        s += "Not delivered: " + j.error + ". Kept in ";
        for (size_t i = 0; i < j.spool.size(); ++i) s += (i ? ", " : "") + j.spool[i];
        s += ".";
    }
    return s;
}

}  // namespace printman
