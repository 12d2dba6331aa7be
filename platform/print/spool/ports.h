// Ports: what a WIN.INI [ports] value means (dir:FOLDER, file:PATH, cups, cups:QUEUE, empty = ask
// for a file), and the names of delivered files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace print {

struct Destination {
    enum class Kind { None, Dir, File, Cups, Ask };
    Kind kind = Kind::None;
    std::string path;   // Dir: the folder; File: the file
    std::string queue;  // Cups: the queue, empty for the server's default
    int retry_seconds = 45;  // Cups: how long the server may leave a request unanswered
};

// Parses a port value (a leading "~" is the home directory); Kind::None when it names nothing usable.
Destination ParsePortValue(std::string_view value);
// The [ports] value of a port name (letter case ignored, as the profile does); nullopt when the
// port is not listed.
std::optional<std::string> PortValue(const std::string& port);
// Whether a port delivers to a CUPS queue.
bool IsCupsPort(const std::string& port);
// The transmission retry timeout of a printer: the last field of its [PrinterPorts] value
// (DRIVER,PORT,NOTSELECTED,RETRY), in seconds; 45 when missing or not a number.
int TransmissionRetrySeconds(const std::string& device);

// The file part of a document name (after the last '/' or '\'), without its extension, made safe
// as one file name: no separators, no control characters, no leading dots, bounded length.
std::string DocumentBaseName(std::string_view document);
// The nth candidate name: FOLDER/BASE.EXT, then FOLDER/BASE (2).EXT and so on, with `part` (a
// page suffix such as "-2") before the extension. Only a candidate: the caller claims the name
// with O_EXCL or link() and takes the next one when it is taken.
std::string CandidateName(const std::string& folder, const std::string& base, int n, const std::string& part,
                          const std::string& ext);

}  // namespace print
