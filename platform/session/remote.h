// Windows of other processes as USER sees them: proxy handles and the requests behind them.
#pragma once

#include <vector>

#include "platform/session/client.h"
#include "platform/session/dispatch.h"
#include "platform/user/remote.h"

namespace session {

// The one object USER asks about windows it does not own; it reaches the processes registered
// in this process's registry.
user::RemoteWindows& SessionRemoteWindows();

// Of Find calls to the registered processes, oldest first: the index of the one whose window
// FindWindow returns, or -1 while none is known yet. The oldest match wins, as the first instance
// is the one users mean; a hung younger process does not hold it up once an older one matched.
int OldestMatch(const std::vector<Call>& calls);

// Installs this process's side of the session into USER: the remote windows, and USER's own
// top-level windows as the answer to requests of other processes. Returns the latter.
LocalWindows* ConnectUser();

}  // namespace session
