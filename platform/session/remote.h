// Windows of other processes as USER sees them: proxy handles and the requests behind them.
#pragma once

#include "session/dispatch.h"
#include "user/remote.h"

namespace session {

// The one object USER asks about windows it does not own; it reaches the processes registered
// in this process's registry.
user::RemoteWindows& SessionRemoteWindows();

// Installs this process's side of the session into USER: the remote windows, and USER's own
// top-level windows as the answer to requests of other processes. Returns the latter.
LocalWindows* ConnectUser();

}  // namespace session
