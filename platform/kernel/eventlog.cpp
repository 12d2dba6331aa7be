// The process's event log.
#include "platform/kernel/eventlog.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace kernel {
namespace {

// Keeps the process's events in memory until TakeEvents collects them, and appends each to a file
// when one is set. One Log, created on first use and never destroyed, holds both, and its mutex
// guards every access.
struct Log {
    std::mutex mutex;
    std::vector<json::Value> events;
    std::string file;
    Log() {
        if (const char* f = std::getenv("WIN_EVENTLOG")) file = f;
    }
};

Log& log() {
    static Log* l = new Log;
    return *l;
}

constexpr size_t kMaxKept = 10000;  // a program nobody asks keeps only the recent past

}  // namespace

void LogEvent(json::Value event) {
    Log& l = log();
    std::lock_guard lock(l.mutex);
    // Opened and closed per event, so each line is handed over at once; if opening fails, the
    // event is still kept in memory.
    if (!l.file.empty()) {
        if (FILE* f = std::fopen(l.file.c_str(), "a")) {
            std::string line = event.dump() + "\n";
            std::fwrite(line.data(), 1, line.size(), f);
            std::fclose(f);
        }
    }
    if (l.events.size() >= kMaxKept) l.events.erase(l.events.begin());
    l.events.push_back(std::move(event));
}

std::vector<json::Value> TakeEvents() {
    Log& l = log();
    std::lock_guard lock(l.mutex);
    std::vector<json::Value> out;
    out.swap(l.events);
    return out;
}

void SetEventLogFile(const char* path) {
    Log& l = log();
    std::lock_guard lock(l.mutex);
    l.file = path ? path : "";
}

}  // namespace kernel
