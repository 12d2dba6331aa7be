// A stand-in window manager that takes every request to map a window and never maps it.
#pragma once

#include <sys/types.h>

#include <string>

namespace displaytest {

// Its process, once it holds the screen's redirection; -1 when it could not take it.
pid_t StartWindowManagerThatNeverMaps(const std::string& display);

}  // namespace displaytest
