// What happened in this process, for automation's "events" op: beeps, message boxes, print jobs,
// programs started, pointer moves. Each event is a JSON object with at least "type".
#pragma once

#include <vector>

#include "platform/kernel/json.h"

namespace kernel {

void LogEvent(json::Value event);
// Everything logged since the last call, oldest first.
std::vector<json::Value> TakeEvents();
// When set (WIN_EVENTLOG names a file), events are also appended there as JSON lines.
void SetEventLogFile(const char* path);

}  // namespace kernel
