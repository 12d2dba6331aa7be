// The cups port: submission through libcups to the configured server (CUPS_SERVER, client.conf).
#include <cups/cups.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "print/delivery.h"

namespace print {
namespace {

// cupsConnectDest cannot reach a private server; the default connection follows cupsServer().
struct Dest {
    cups_dest_t* dest = nullptr;
    explicit Dest(const std::string& queue) {
        // An empty queue name goes in as null, which makes libcups look up the default printer.
        // The result is a copy this struct owns, or null when nothing matches, so callers test
        // dest before using it.
        dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.empty() ? nullptr : queue.c_str(), nullptr);
    }
    ~Dest() {
        if (dest) cupsFreeDests(1, dest);
    }
};

// The server's last message without its closing full stop, for our own sentences.
std::string LastError() {
    // cupsLastErrorString may return null, and building a std::string from null is undefined,
    // hence the test.
    std::string e = cupsLastErrorString() ? cupsLastErrorString() : "";
    while (!e.empty() && (e.back() == '.' || e.back() == ' ')) e.pop_back();
    return e;
}

std::string Describe(const std::string& queue) { return queue.empty() ? "the default CUPS printer" : "the CUPS queue " + queue; }

}  // namespace

// Only looks the queue up and submits nothing; why is written on failure alone.
bool CupsQueueUsable(const std::string& queue, std::string* why) {
    Dest d(queue);
    if (!d.dest) {
        *why = Describe(queue) + " is not known to the server " + cupsServer();
        return false;
    }
    return true;
}

DeliveryResult SubmitToCups(const std::string& queue, const Output& out) {
    DeliveryResult r;
    Dest d(queue);
    if (!d.dest) {
        r.error = Describe(queue) + " is not known to the server " + cupsServer();
        return r;
    }
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, d.dest);
    cups_option_t* options = nullptr;
    int n_options = 0;
    // The list starts as null with a count of 0; cupsAddOption allocates it and returns the new
    // count. A single copy adds no option, so the queue's own default applies.
    if (out.copies > 1) n_options = cupsAddOption("copies", std::to_string(out.copies).c_str(), n_options, &options);
    int job_id = 0;
    ipp_status_t st = cupsCreateDestJob(CUPS_HTTP_DEFAULT, d.dest, info, &job_id, out.document.c_str(), n_options, options);
    // Statuses up to IPP_STATUS_OK_CONFLICTING mean the job was accepted, even with options
    // ignored or in conflict; a usable job also needs a positive id.
    if (st > IPP_STATUS_OK_CONFLICTING || job_id <= 0) {
        r.error = Describe(queue) + " refused the job: " + LastError();
    } else {
        bool ok = true;
        for (size_t i = 0; ok && i < out.parts.size(); ++i) {
            // The flag tells the server that no more documents follow in this job. With three
            // parts, "Report" is sent as "Report 1", "Report 2" and "Report 3"; a single part
            // keeps the plain title.
            bool last = i + 1 == out.parts.size();
            std::string docname = out.document + (out.parts.size() > 1 ? " " + std::to_string(i + 1) : "");
            if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, d.dest, info, job_id, docname.c_str(), out.mime.c_str(), 0,
                                      nullptr, last) != HTTP_STATUS_CONTINUE) {
                r.error = "cannot send the document to " + Describe(queue) + ": " + LastError();
                ok = false;
                break;
            }
            int fd = open(out.parts[i].c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                r.error = "cannot read the spool file " + out.parts[i] + ": " + std::strerror(errno);
                ok = false;
            }
            char buf[65536];
            while (ok) {
                ssize_t n = read(fd, buf, sizeof buf);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    r.error = "cannot read the spool file " + out.parts[i] + ": " + std::strerror(errno);
                    ok = false;
                    break;
                }
                if (n == 0) break;
                if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, buf, static_cast<size_t>(n)) != HTTP_STATUS_CONTINUE) {
                    r.error = "the connection to " + Describe(queue) + " failed: " + LastError();
                    ok = false;
                }
            }
            if (fd >= 0) close(fd);
            // Runs after a failed open, read or write too, since the document was already started.
            // Its status counts only while ok holds, so the earlier error is not overwritten.
            ipp_status_t fin = cupsFinishDestDocument(CUPS_HTTP_DEFAULT, d.dest, info);
            if (ok && fin > IPP_STATUS_OK_CONFLICTING) {
                r.error = Describe(queue) + " did not take the document: " + LastError();
                ok = false;
            }
        }
        if (!ok) {
            // All parts belong to one job, so a failure in one cancels the whole job, including
            // parts already sent.
            cupsCancelDestJob(CUPS_HTTP_DEFAULT, d.dest, job_id);
        } else {
            r.ok = true;
            // The name comes from the destination found, so a job for the default printer still
            // reports the real queue.
            r.where = "cups:" + std::string(d.dest->name) + "#" + std::to_string(job_id);
        }
    }
    cupsFreeOptions(n_options, options);
    if (info) cupsFreeDestInfo(info);
    return r;
}

}  // namespace print
