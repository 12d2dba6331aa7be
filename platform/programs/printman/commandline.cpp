// The Print Manager's command line.
#include "platform/programs/printman/commandline.h"

#include <cstdlib>

#include "platform/print/spool/spooldir.h"

namespace printman {
namespace {

// Takes a few fixed shapes of arguments and turns each outcome into an exit status: 0 when done, 1
// when the spool directory or the job cannot be had, 2 for arguments it does not understand.
// Listing and deleting both ask for the spool directory first, so its lack is told with a reason
// and does not pass for an empty list or an unknown job. Results go to `out` and complaints to
// `err`; the usage text goes to either, depending on whether it was asked for.
const char kUsage[] =
    "usage: printman [--list | --delete ID | --help]\n"
    "\n"
    "The Print Manager: the jobs of the spool directory. --list (the default from a shell) prints\n"
    "one job a line: id, state, pages, document, device, port. --delete ID deletes a job. Started\n"
    "under win without arguments, it shows its window.\n";

// One job per line, fields separated by tabs: id, state, pages, document, device, port; a failed
// delivery adds where its data is kept and why, a delivered job where its document went.
int List(FILE* out, FILE* err) {
    std::string why;
    if (print::SpoolDirectory(&why).empty()) {
        std::fprintf(err, "printman: %s\n", why.c_str());
        return 1;
    }
    for (const print::JobRecord& j : print::ListJobs()) {
        // The state decides how many fields follow these six: none, one more when delivered, two
        // more when failed.
        std::fprintf(out, "%d\t%s\t%d\t%s\t%s\t%s", j.id, j.state.c_str(), j.pages, j.document.c_str(), j.device.c_str(),
                     j.port.c_str());
        if (j.state == "failed") {
            std::string kept;
            for (size_t i = 0; i < j.spool.size(); ++i) kept += (i ? ";" : "") + j.spool[i];
            std::fprintf(out, "\t%s\t%s", kept.c_str(), j.error.c_str());
        }
        if (j.state == "delivered") std::fprintf(out, "\t%s", j.delivered.c_str());
        std::fprintf(out, "\n");
    }
    return 0;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, FILE* out, FILE* err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fprintf(out, "%s", kUsage);
        return 0;
    }
    if (args.size() == 1 && args[0] == "--list") {
        return List(out, err);
    }
    if (args.size() == 2 && args[0] == "--delete") {
        char* end = nullptr;
        long id = std::strtol(args[1].c_str(), &end, 10);
        // "12x" leaves end at the x and is refused; an empty argument gives 0 and is refused too.
        // The upper bound also catches strtol's overflow value and keeps the cast to int below
        // exact.
        if (!end || *end || id <= 0 || id > 999999999) {
            std::fprintf(err, "printman: not a job number: %s\n", args[1].c_str());
            return 2;
        }
        std::string why;
        if (print::SpoolDirectory(&why).empty()) {
            std::fprintf(err, "printman: %s\n", why.c_str());
            return 1;
        }
        if (!print::DeleteJob(static_cast<int>(id))) {
            std::fprintf(err, "printman: no job %ld\n", id);
            return 1;
        }
        return 0;
    }
    std::fprintf(err, "%s", kUsage);
    return 2;
}

}  // namespace printman
