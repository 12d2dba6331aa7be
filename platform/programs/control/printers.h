// The installed printers: [devices], [PrinterPorts] and [windows] device, kept consistent.
//
// [devices]       NAME=DRIVER,PORT            PORT is "None" while the printer is inactive
// [PrinterPorts]  NAME=DRIVER,PORT,15,45      the printer's port even while it is inactive
// [windows]       device=NAME,DRIVER,PORT     the default printer
#pragma once

#include <string>
#include <vector>

#include "platform/programs/control/profileio.h"

namespace control {

struct Printer {
    std::string name;
    std::string driver;
    std::string port;  // where it prints when active ("" when none is known)
    bool active = false;
    bool isDefault = false;
};

// A printer's name ends up in a DEVMODE's 32-byte device name, so longer names would not match.
constexpr size_t kMaxPrinterName = 31;
constexpr const char kInactivePort[] = "None";

std::vector<Printer> ListPrinters();
// The printer of that name (case ignored); false when there is none.
bool FindPrinter(const std::string& name, Printer* out);
// The name part of [windows] device ("" when there is none).
std::string DefaultPrinterName();

// `drivers` are the installed driver names (file names without ".DRV"); `port` must be a port of
// [ports]. The new printer is active.
Outcome AddPrinter(const std::string& name, const std::string& driver, const std::string& port,
                   const std::vector<std::string>& drivers);
// Removes the printer; when it was the default, the first remaining printer becomes the default.
Outcome RemovePrinter(const std::string& name);
Outcome SetDefaultPrinter(const std::string& name);
// Connects the printer to `port` (a port of [ports]); inactive, it keeps the port for later.
Outcome ConnectPrinter(const std::string& name, const std::string& port, bool active);

// Adds a printer on a "cups:QUEUE" port for each queue not yet reachable through a printer; the
// port is made in [ports] when none delivers to the queue. Fills *added with the new printers'
// names.
Outcome AddCupsPrinters(const std::vector<std::string>& queues, const std::vector<std::string>& drivers,
                        std::vector<std::string>* added);

}  // namespace control
