// Printer operations over [devices], [PrinterPorts] and [windows] device.
#include "platform/programs/control/printers.h"

#include "platform/programs/control/ports.h"

namespace control {
namespace {

// Maintains printer entries that are spread over three profile sections. ListPrinters builds the
// whole picture from the profile on each call, and FindPrinter searches that list, so no printer
// state is kept here between calls. The editing functions check their arguments first, then
// collect the edits and hand them to WriteAll, which undoes the earlier writes when a later one
// fails. SetDefaultPrinter changes a single key and writes it directly. AddCupsPrinters works on
// top of SetPort and AddPrinter, queue by queue.
const char kDefaultTimeouts[2][3] = {"15", "45"};

// Used in two roles. In a list of edits it names the target key and its value stays unset; in
// WriteAll's `done` it holds the value before the edit, where nullopt means that the key did not
// exist and restoring deletes it.
struct Saved {
    const char* section;
    std::string key;
    std::optional<std::string> value;
};

// Puts entries back as they were, for an edit of several keys that failed half-way.
void Restore(const std::vector<Saved>& saved) {
    // Newest first, so a key edited twice would end with its oldest value.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
        ProfileWrite(it->section, it->key, it->value ? it->value->c_str() : nullptr);
}

// Writes the entries in order; on a failure restores those already written.
bool WriteAll(const std::vector<std::pair<Saved, std::optional<std::string>>>& edits) {
    std::vector<Saved> done;
    for (auto& [where, value] : edits) {
        // The old value has to be read before the write replaces it. It joins `done` only after
        // the write succeeded, so the entry that failed is not restored.
        Saved before{where.section, where.key, ProfileValue(where.section, where.key)};
        if (!ProfileWrite(where.section, where.key, value ? value->c_str() : nullptr)) {
            Restore(done);
            return false;
        }
        done.push_back(before);
    }
    return true;
}

// The value of [windows] device: "Laser,PSCRIPT,LPT1:" for an active printer, "Laser,PSCRIPT,None"
// for an inactive one.
std::string DeviceString(const Printer& p) {
    return p.name + "," + p.driver + "," + (p.active ? p.port : std::string(kInactivePort));
}

// Gives the driver as spelled in `drivers`: a request for "pscript" is stored as "PSCRIPT" when
// the list has it so.
std::optional<std::string> CanonicalDriver(const std::string& driver, const std::vector<std::string>& drivers) {
    for (auto& d : drivers)
        if (SameName(d, driver)) return d;
    return std::nullopt;
}

std::string NoPrinter(const std::string& name) { return "There is no printer named \"" + name + "\"."; }

// A damaged [devices] entry names no driver; no device string can be made from it.
std::optional<Outcome> Unusable(const Printer& p) {
    if (!p.driver.empty()) return std::nullopt;
    return Outcome::Refused("The printer \"" + p.name + "\" names no driver; remove it and add it again.");
}

std::string NoPort(const std::string& port) {
    if (port.empty()) return "No port was chosen.";
    return "The port \"" + port + "\" is not set up; add it under Ports first.";
}

// A name of at most max bytes from base, made unique with " (2)", " (3)" ... when taken.
template <typename Taken>
std::string UniqueName(const std::string& base, size_t max, const std::string& suffix, Taken taken) {
    // The base is cut to make room for the tail. With max 31 and a base of 40 bytes, the first try
    // keeps 31 bytes and the second keeps 27 before " (2)". A suffix comes after the number, as in
    // "lab (2):". A tail that leaves no byte for the base ends the search, and "" tells the caller
    // that no name was found.
    for (int n = 1; n < 1000; ++n) {
        std::string tail = (n == 1 ? "" : " (" + std::to_string(n) + ")") + suffix;
        if (tail.size() >= max) break;
        std::string head = base.substr(0, max - tail.size());
        while (!head.empty() && head.back() == ' ') head.pop_back();
        std::string name = head + tail;
        if (!taken(name)) return name;
    }
    return "";
}

}  // namespace

std::string DefaultPrinterName() {
    auto device = ProfileValue("windows", "device");
    if (!device) return "";
    // SplitFields returns at least one field even for an empty value, so index 0 exists.
    return SplitFields(*device)[0];
}

std::vector<Printer> ListPrinters() {
    std::string def = DefaultPrinterName();
    std::vector<Printer> out;
    for (auto& name : ProfileKeys("devices")) {
        Printer p;
        p.name = name;
        // An entry without a value still gives one empty field. The printer is then listed with an
        // empty driver, which lets the user see and remove it.
        auto f = SplitFields(ProfileValue("devices", name).value_or(""));
        p.driver = f[0];
        std::string port = f.size() > 1 ? f[1] : "";
        // Readers of the device string take a port with a colon as active, anything else not.
        p.active = port.find(':') != std::string::npos;
        // An inactive printer has no usable port in [devices], so its port comes from the second
        // field of [PrinterPorts]. It stays empty when that entry is absent or too short.
        if (p.active) {
            p.port = port;
        } else if (auto pp = ProfileValue("PrinterPorts", name)) {
            auto g = SplitFields(*pp);
            if (g.size() > 1) p.port = g[1];
        }
        p.isDefault = !def.empty() && SameName(def, name);
        out.push_back(p);
    }
    return out;
}

// Pass null for `out` to ask only whether the name exists. When nothing matches, *out is left as
// it was.
bool FindPrinter(const std::string& name, Printer* out) {
    for (auto& p : ListPrinters())
        if (SameName(p.name, name)) {
            if (out) *out = p;
            return true;
        }
    return false;
}

Outcome AddPrinter(const std::string& name, const std::string& driver, const std::string& port,
                   const std::vector<std::string>& drivers) {
    // Every check comes before the first write, so a refusal here leaves the profile as it was.
    if (auto bad = BadKeyName(name, "printer name", kMaxPrinterName)) return Outcome::Refused(*bad);
    if (FindPrinter(name, nullptr)) return Outcome::Refused("A printer named \"" + name + "\" is already installed.");
    auto drv = CanonicalDriver(driver, drivers);
    if (!drv) return Outcome::Refused("\"" + driver + "\" is not an installed printer driver.");
    Port where;
    if (!FindPort(port, &where)) return Outcome::Refused(NoPort(port));

    // The port is taken as spelled in [ports], not as the caller wrote it.
    Printer p{name, *drv, where.name, true, false};
    // "Laser" with PSCRIPT on LPT1: becomes "PSCRIPT,LPT1:" in [devices] and "PSCRIPT,LPT1:,15,45"
    // in [PrinterPorts].
    std::vector<std::pair<Saved, std::optional<std::string>>> edits{
        {{"devices", name, {}}, p.driver + "," + p.port},
        {{"PrinterPorts", name, {}}, p.driver + "," + p.port + "," + kDefaultTimeouts[0] + "," + kDefaultTimeouts[1]},
    };
    // A machine without a default printer gets the first one added.
    if (DefaultPrinterName().empty()) edits.push_back({{"windows", "device", {}}, DeviceString(p)});
    if (!WriteAll(edits)) return Outcome::Refused(kWriteFailed);
    return Outcome::Fine();
}

Outcome RemovePrinter(const std::string& name) {
    Printer p;
    if (!FindPrinter(name, &p)) return Outcome::Refused(NoPrinter(name));
    std::vector<std::pair<Saved, std::optional<std::string>>> edits{
        {{"devices", p.name, {}}, std::nullopt},
        {{"PrinterPorts", p.name, {}}, std::nullopt},
    };
    if (p.isDefault) {
        // The default moves to the first printer left, so that programs still find one.
        std::optional<std::string> next;
        // Nothing has been written yet, so the list still holds the printer being removed and it
        // must be passed over by name. Entries without a driver are passed over too, as they give
        // no device string. When none is left, `next` stays unset and the device key is deleted.
        for (auto& q : ListPrinters())
            if (!SameName(q.name, p.name) && !q.driver.empty()) {
                next = DeviceString(q);
                break;
            }
        edits.push_back({{"windows", "device", {}}, next});
    }
    if (!WriteAll(edits)) return Outcome::Refused(kWriteFailed);
    return Outcome::Fine();
}

// An inactive printer may become the default; its device string then ends in "None" until
// ConnectPrinter activates it and rewrites the string.
Outcome SetDefaultPrinter(const std::string& name) {
    Printer p;
    if (!FindPrinter(name, &p)) return Outcome::Refused(NoPrinter(name));
    if (auto bad = Unusable(p)) return *bad;
    if (!ProfileWrite("windows", "device", DeviceString(p).c_str())) return Outcome::Refused(kWriteFailed);
    return Outcome::Fine();
}

Outcome ConnectPrinter(const std::string& name, const std::string& port, bool active) {
    Printer p;
    if (!FindPrinter(name, &p)) return Outcome::Refused(NoPrinter(name));
    if (auto bad = Unusable(p)) return *bad;
    Port where;
    if (!FindPort(port, &where)) return Outcome::Refused(NoPort(port));
    // Port and state are set in `p` before the edits are built, because DeviceString reads both.
    p.port = where.name;
    p.active = active;

    // The timeouts after the port stay as they were; further ports of the entry are dropped.
    std::vector<std::string> pp{p.driver, p.port, kDefaultTimeouts[0], kDefaultTimeouts[1]};
    if (auto old = ProfileValue("PrinterPorts", p.name)) {
        auto f = SplitFields(*old);
        // Fields 2 and 3 are the timeouts. An old value "PSCRIPT,LPT1:,30,90,LPT2:,15,45" moved to
        // COM1: becomes "PSCRIPT,COM1:,30,90". A missing or empty field gets 15 or 45.
        for (size_t i = 2; i < 4 && i < f.size(); ++i)
            if (!f[i].empty()) pp[i] = f[i];
    }
    std::vector<std::pair<Saved, std::optional<std::string>>> edits{
        {{"devices", p.name, {}}, p.driver + "," + (active ? p.port : std::string(kInactivePort))},
        {{"PrinterPorts", p.name, {}}, JoinFields(pp)},
    };
    // The device string repeats the port, so the default printer's copy must change along with the
    // other two entries.
    if (p.isDefault) edits.push_back({{"windows", "device", {}}, DeviceString(p)});
    if (!WriteAll(edits)) return Outcome::Refused(kWriteFailed);
    return Outcome::Fine();
}

Outcome AddCupsPrinters(const std::vector<std::string>& queues, const std::vector<std::string>& drivers,
                        std::vector<std::string>* added) {
    // Cleared before the first refusal, so the caller never sees names from an earlier call.
    added->clear();
    if (queues.empty()) return Outcome::Refused("The CUPS server reports no printers.");
    // CUPS takes PostScript and PDF alike; PostScript is what its filters handle everywhere.
    std::optional<std::string> driver = CanonicalDriver("PSCRIPT", drivers);
    if (!driver) driver = CanonicalDriver("PDF", drivers);
    if (!driver && !drivers.empty()) driver = drivers.front();
    if (!driver) return Outcome::Refused("No printer driver is installed.");

    std::vector<std::string> skipped;
    // Ports and printers are listed afresh for each queue, so what was added for an earlier queue
    // counts when the next one is looked at.
    for (auto& q : queues) {
        if (q.empty()) continue;
        // A queue with an unusable name is no failure: it is noted for the closing message and the
        // others go on.
        if (BadPortValue("cups:" + q) || BadKeyName(q, "queue", 127)) {
            skipped.push_back(q);
            continue;
        }
        // A port that already delivers to the queue is reused; a printer already on it means
        // the queue is reachable and nothing is added.
        std::string portName;
        for (auto& p : ListPorts())
            if (auto pq = CupsQueueOf(p.value); pq && SameName(*pq, q)) {
                portName = p.name;
                break;
            }
        // Inactive printers count as well, since ListPrinters gives the port they keep.
        bool reachable = false;
        if (!portName.empty())
            for (auto& pr : ListPrinters())
                if (SameName(pr.port, portName)) reachable = true;
        if (reachable) continue;

        bool newPort = portName.empty();
        if (newPort) {
            // The ":" belongs to the name because ListPrinters takes a port as active only when it
            // contains one. If "lab:" is taken, "lab (2):" is tried next.
            portName = UniqueName(q, kMaxPortName, ":", [](const std::string& n) { return FindPort(n, nullptr); });
            Outcome o = SetPort(portName, "cups:" + q);
            if (!o.ok) return o;
        }
        std::string name = UniqueName(q, kMaxPrinterName, "", [](const std::string& n) { return FindPrinter(n, nullptr); });
        Outcome o = name.empty() ? Outcome::Refused("No free printer name for the queue " + q + ".")
                                 : AddPrinter(name, *driver, portName, drivers);
        if (!o.ok) {
            // A port made just for this queue is taken back when its printer could not be added; a
            // port that was there before stays.
            if (newPort) ProfileWrite("ports", portName, nullptr);
            return o;
        }
        added->push_back(name);
    }
    std::string msg;
    if (added->empty()) msg = "Every CUPS printer is already installed.";
    else {
        msg = "Added ";
        for (size_t i = 0; i < added->size(); ++i) msg += (i ? ", " : "") + (*added)[i];
        msg += ".";
    }
    if (!skipped.empty()) {
        msg += " Queues with names that cannot be used were left out:";
        for (auto& s : skipped) msg += " " + s;
        msg += ".";
    }
    // Success with a text, unlike Outcome::Fine, so that the dialog can tell the user what was
    // added.
    return {true, msg};
}

}  // namespace control
