// Requests to other processes' session sockets, waited for inside the task's event loop.
#pragma once

#include <functional>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/session/wire.h"

namespace session {

struct Call {
    std::string socket;                   // the receiver's socket path
    wire::Packet request;
    std::optional<wire::Packet> answer;   // set when the receiver answered (an Answer or a Refused)
    std::string error;                    // why there is no answer
};

// Runs the calls concurrently and returns once each is answered or failed, or timeout_ms has
// passed. Meanwhile this process still serves requests sent to it (the event loop runs its
// sources); queued window messages are not dispatched. `enough`, when given, ends the wait early
// once it returns true (the calls still open then fail).
void Exchange(std::vector<Call>& calls, int timeout_ms, const std::function<bool()>& enough = {});

// One call; the answer, or nullopt (the reason in *error).
std::optional<wire::Packet> CallOne(const std::string& socket, const wire::Packet& request, int timeout_ms,
                                    std::string* error = nullptr);

// How long a cross-process request may take before the receiver counts as hung:
// WIN_SEND_TIMEOUT_MS, else 5 seconds (what a person at the desktop waits for a start).
int RequestTimeoutMs();

}  // namespace session
