// The cups port: submission through libcups to the configured server (CUPS_SERVER, client.conf).
#include <cups/cups.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/print/spool/cupsclient.h"
#include "platform/print/spool/cupsserver.h"

namespace print::cups {
namespace {

std::string Describe(const std::string& queue) { return queue.empty() ? "the default CUPS printer" : "the CUPS queue " + queue; }

struct Queue {
    std::string name;  // the server's name for it
    bool stopped = false;
    bool accepting = true;
    std::string message;  // the server's word on its state, if any
};

// How long a job cancelled by the user may take to be cancelled on the server too.
constexpr int kCancelSeconds = 1;

// Looks the queue up (the server's default when empty); false with the reason in *why.
bool FindQueue(CupsServer& server, const std::string& queue, Queue* q, std::string* why) {
    if (!server.http()) {
        *why = server.Trouble();
        return false;
    }
    std::string name = queue;
    if (name.empty()) {
        const char* def = cupsGetDefault2(server.http());  // PRINTER or LPDEST first, which may be empty
        if (!def || !*def) {
            std::string t = server.Trouble();
            *why = !t.empty() ? t : "the CUPS server " + std::string(cupsServer()) + " has no default printer";
            return false;
        }
        name = def;
    }
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     name.c_str());
    ipp_t* rq = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(rq, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const kWanted[] = {"printer-name", "printer-state", "printer-state-message",
                                          "printer-is-accepting-jobs"};
    ippAddStrings(rq, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, kWanted);
    server.Progress();
    ipp_t* answer = cupsDoRequest(server.http(), rq, "/");
    ipp_status_t st = cupsLastError();
    bool found = answer && st <= IPP_STATUS_OK_CONFLICTING;
    if (found) {
        ipp_attribute_t* a = ippFindAttribute(answer, "printer-name", IPP_TAG_NAME);
        q->name = a && ippGetString(a, 0, nullptr) ? ippGetString(a, 0, nullptr) : name;
        a = ippFindAttribute(answer, "printer-state", IPP_TAG_ENUM);
        q->stopped = a && ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
        a = ippFindAttribute(answer, "printer-state-message", IPP_TAG_TEXT);
        if (a && ippGetString(a, 0, nullptr)) q->message = ippGetString(a, 0, nullptr);
        a = ippFindAttribute(answer, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        q->accepting = !a || ippGetBoolean(a, 0);
    } else if (st == IPP_STATUS_ERROR_NOT_FOUND && server.Trouble().empty()) {
        *why = Describe(queue) + " is not known to the server " + cupsServer();
    } else {
        *why = server.Failure(Describe(queue) + " cannot be used");
    }
    ippDelete(answer);
    return found;
}

// Sends one spool file as the current document's data; false with the reason in *why.
bool SendFile(CupsServer& server, const std::string& path, const std::string& queue, std::string* why) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *why = "cannot read the spool file " + path + ": " + std::strerror(errno);
        return false;
    }
    char buf[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *why = "cannot read the spool file " + path + ": " + std::strerror(errno);
            ok = false;
            break;
        }
        if (n == 0) break;
        server.Progress();
        if (cupsWriteRequestData(server.http(), buf, static_cast<size_t>(n)) != HTTP_STATUS_CONTINUE) {
            *why = server.Failure("cannot send the document to " + Describe(queue));
            ok = false;
            break;
        }
    }
    close(fd);
    return ok;
}

}  // namespace

bool QueueUsable(const Destination& dest, std::string* why, CancelFlag* cancel) {
    CupsServer server(dest.retry_seconds, cancel);
    Queue q;
    if (!FindQueue(server, dest.queue, &q, why)) return false;
    if (!q.accepting) {
        *why = "the CUPS queue " + q.name + " does not accept jobs";
        if (!q.message.empty()) *why += " (" + q.message + ")";
        return false;
    }
    return true;
}

DeliveryResult Submit(const Destination& dest, const Output& out, CancelFlag* cancel) {
    DeliveryResult r;
    CupsServer server(dest.retry_seconds, cancel);
    Queue q;
    if (!FindQueue(server, dest.queue, &q, &r.error)) {
        r.cancelled = server.cancelled();
        return r;
    }
    cups_option_t* options = nullptr;
    int n_options = 0;
    if (out.copies > 1) n_options = cupsAddOption("copies", std::to_string(out.copies).c_str(), n_options, &options);
    n_options = cupsAddOption("sides", out.sides.c_str(), n_options, &options);
    server.Progress();
    int job_id = cupsCreateJob(server.http(), q.name.c_str(), out.document.c_str(), n_options, options);
    cupsFreeOptions(n_options, options);
    if (job_id <= 0) {
        r.cancelled = server.cancelled();
        r.error = server.Failure(Describe(dest.queue) + " refused the job");
        return r;
    }
    bool ok = true;
    for (size_t i = 0; ok && i < out.parts.size(); ++i) {
        bool last = i + 1 == out.parts.size();
        std::string docname = out.document;
        if (out.parts.size() > 1) docname.append(" ").append(std::to_string(i + 1));
        server.Progress();
        if (cupsStartDocument(server.http(), q.name.c_str(), job_id, docname.c_str(), out.mime.c_str(), last) !=
            HTTP_STATUS_CONTINUE) {
            r.error = server.Failure("cannot send the document to " + Describe(dest.queue));
            ok = false;
            break;
        }
        ok = SendFile(server, out.parts[i], dest.queue, &r.error);
        if (!ok && (server.silent() || server.cancelled())) break;  // finishing would only wait once more
        server.Progress();
        ipp_status_t fin = cupsFinishDocument(server.http(), q.name.c_str());
        if (ok && fin > IPP_STATUS_OK_CONFLICTING) {
            r.error = server.Failure(Describe(dest.queue) + " did not take the document");
            ok = false;
        }
    }
    if (!ok || server.cancelled()) {
        // A half-sent job must not print. A silent server is not asked again: that would only
        // wait once more; what it may still do with the job, the message cannot know. A job the
        // user gave up is cancelled over a connection of its own, with a short limit.
        r.cancelled = server.cancelled();
        if (r.cancelled) {
            CupsServer again(kCancelSeconds);
            if (again.http()) cupsCancelJob2(again.http(), q.name.c_str(), job_id, 0);
        } else if (!server.silent()) {
            cupsCancelJob2(server.http(), q.name.c_str(), job_id, 0);
        }
        return r;
    }
    r.ok = true;
    r.where = "cups:" + q.name + "#" + std::to_string(job_id);
    if (q.stopped) {
        r.note = "the CUPS queue " + q.name + " is stopped";
        if (!q.message.empty()) r.note += " (" + q.message + ")";
        r.note += ": the job waits there until the queue is started again";
    }
    return r;
}

}  // namespace print::cups
