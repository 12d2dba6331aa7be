// The [ports] section: port names and where each delivers (dir:FOLDER, file:PATH, cups,
// cups:QUEUE, or nothing: ask for a file name when printing).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/programs/control/profileio.h"

namespace control {

struct Port {
    std::string name;   // "PDF:", ends with ':' so that printers on it count as active
    std::string value;  // as written, "~" kept
};

constexpr size_t kMaxPortName = 63;

std::vector<Port> ListPorts();
// The port of that name (case ignored); false when [ports] has none.
bool FindPort(const std::string& name, Port* out);

// Why a port value cannot work, or nullopt when it can. Folders and files must be absolute
// ("~" counts), a folder must be a folder or makeable, a file's folder must exist and be
// writable, a queue name must be one CUPS accepts.
std::optional<std::string> BadPortValue(const std::string& value);
// What a port value does, for the user: "folder /home/u/Printed", "CUPS queue lab" ...
std::string DescribePortValue(const std::string& value);
// The queue of an explicit "cups:QUEUE" value; nullopt for anything else (plain "cups" too).
std::optional<std::string> CupsQueueOf(const std::string& value);

// Adds the port or changes its value.
Outcome SetPort(const std::string& name, const std::string& value);
// Refused while a printer is connected to it.
Outcome RemovePort(const std::string& name);

}  // namespace control
