// The job escapes and the spooler.
#include "print/printerdevice.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "kernel/eventlog.h"
#include "kernel/files.h"

namespace print {

// Carries a print job from its start to its delivery, driven by escape codes. StartDoc turns the
// port into a destination, writes a job record and opens the first spool file; NewFrame ends a
// page, and EndDoc finishes the output and hands the spooled parts to Deliver. StartOutput,
// EndPageOutput and FinishOutput produce the actual data, with negative codes meaning failure.
// job_ is set only while a document is open, and Cancel is the shared way out that removes its
// spool files and record.
PrinterDevice::PrinterDevice(DriverInfo info, std::string device, std::string port)
    : info_(std::move(info)), device_(std::move(device)), port_(std::move(port)) {}

PrinterDevice::~PrinterDevice() {
    // A DC deleted in the middle of a document ends it as an abort would. The driver's part of
    // the device is gone by now and has dropped its own page state.
    if (job_) Cancel("aborted", false);
}

int PrinterDevice::JobId() const { return job_ ? job_->id : 0; }

bool PrinterDevice::SupportsEscape(int escape) const {
    switch (escape) {
        case NEWFRAME:
        case ABORTDOC:
        case QUERYESCSUPPORT:
        case SETABORTPROC:
        case STARTDOC:
        case ENDDOC:
        case GETPHYSPAGESIZE:
        case GETPRINTINGOFFSET:
        case GETTECHNOLOGY:
            return true;
        default:
            return false;
    }
}

int PrinterDevice::Escape(HDC hdc, int escape, int count, const char* in, void* out) {
    try {
        switch (escape) {
            case SETABORTPROC:
                // The pointer is itself the procedure, not the address of data. Null switches the
                // check in NewFrame off, and the end of a document does not reset it.
                abort_proc_ = reinterpret_cast<ABORTPROC>(const_cast<char*>(in));
                return 1;
            case STARTDOC:
                return StartDoc(hdc, count, in);
            case NEWFRAME:
                return NewFrame(hdc);
            case ENDDOC:
                return EndDoc();
            case ABORTDOC:
                return AbortDoc();
            case QUERYESCSUPPORT: {
                if (!in) return 0;
                int which = 0;
                // A count of 2 marks a 16-bit escape code, which is widened to int; memcpy spares
                // the caller any alignment rule.
                if (count == 2) {
                    short s;
                    std::memcpy(&s, in, sizeof s);
                    which = s;
                } else {
                    std::memcpy(&which, in, sizeof which);
                }
                return SupportsEscape(which) ? 1 : 0;
            }
            case GETPHYSPAGESIZE:
            case GETPRINTINGOFFSET: {
                if (!out) return 0;
                POINT p = escape == GETPHYSPAGESIZE ? PhysicalPageSize() : PrintingOffset();
                std::memcpy(out, &p, sizeof p);
                return 1;
            }
            case GETTECHNOLOGY: {
                if (!out) return 0;
                static const char kTech[] = "PostScript";
                const char* tech = info_.mime == "application/postscript" ? kTech : info_.driver.c_str();
                std::strcpy(static_cast<char*>(out), tech);
                return 1;
            }
            default:
                return 0;
        }
    } catch (const std::bad_alloc&) {
        // The output may have stopped halfway, so the whole job is dropped rather than left open.
        if (job_) Cancel("failed");
        return SP_OUTOFMEMORY;
    }
}

int PrinterDevice::StartDoc(HDC hdc, int count, const char* in) {
    // One document at a time: a second start fails and leaves the running job alone.
    if (job_) return SP_ERROR;
    std::string document;
    // A positive count is an upper limit, and the name still ends at the first NUL: count 8 over
    // "Memo", NUL, "xyz" gives "Memo".
    if (in) document = count > 0 ? std::string(in, strnlen(in, static_cast<size_t>(count))) : std::string(in);

    std::optional<std::string> value = PortValue(port_);
    if (!value) {
        NoteStartProblem("Cannot print " + document + ": the port " + port_ + " is not set up.");
        return SP_ERROR;
    }
    Destination dest = ParsePortValue(*value);
    dest.retry_seconds = TransmissionRetrySeconds(device_);
    if (dest.kind == Destination::Kind::Ask) {
        std::optional<std::string> file = AskOutputFileName(info_.driver, document);
        // No file name ends the start here, before a job id or a spool file exists.
        if (!file || file->empty()) return SP_ERROR;
        dest.kind = Destination::Kind::File;
        dest.path = kernel::ExpandUserPath(*file);
    }
    std::string why;
    // Checked before spooling, so an unusable destination is reported before any page is drawn.
    if (!DestinationUsable(dest, &why)) {
        NoteStartProblem("Cannot print " + document + ": " + why + ".");
        return SP_ERROR;
    }

    auto job = std::make_unique<JobRecord>();
    job->id = NewJobId();
    if (job->id == 0) return SpoolCodeForErrno(errno);
    job->document = document;
    job->driver = info_.driver;
    job->device = device_;
    job->port = port_;
    job->state = "spooling";
    job->pid = static_cast<long>(getpid());
    job->spool.push_back(SpoolFileName(job->id, 0));
    auto stream = std::make_unique<OutputStream>();
    if (!stream->Open(job->spool[0]) || !WriteJobRecord(*job)) {
        // The code is worked out before the clean-up, whose calls could change errno. A stream
        // that is still ok means the record was what failed.
        int code = stream->ok() ? SpoolCodeForErrno(errno) : stream->SpoolCode();
        stream.reset();
        unlink(job->spool[0].c_str());
        RemoveJobRecord(job->id);
        return code;
    }
    // Only a job with both its file and its record becomes current; from here on failures go
    // through Cancel.
    job_ = std::move(job);
    stream_ = std::move(stream);
    dest_ = dest;
    pages_ = 0;
    drawn_ = false;
    record_time_ = {};
    int code = StartOutput(*stream_, document);
    // StartOutput may return 0 although a write failed; the error kept by the stream still counts.
    if (code == 0 && !stream_->ok()) code = stream_->SpoolCode();
    if (code < 0) {
        Cancel("failed");
        return code;
    }
    return 1;
}

bool PrinterDevice::NewSpoolPart() {
    if (!job_) return false;
    if (!stream_->Close()) return false;
    std::string name = SpoolFileName(job_->id, static_cast<int>(job_->spool.size()));
    // The name is recorded before the file is made, so Cancel can find every part. With one part
    // present, the new one gets index 1.
    job_->spool.push_back(name);
    if (!WriteJobRecord(*job_)) {
        // Stored in the stream so that its SpoolCode also reports a failed record.
        stream_->Fail(errno);
        return false;
    }
    return stream_->Open(name);
}

int PrinterDevice::EndPage() {
    int code = EndPageOutput(*stream_);
    if (code == 0 && !stream_->Flush()) code = stream_->SpoolCode();
    if (code < 0) return code;
    // Counted only once the page's bytes are flushed. Clearing drawn_ stops EndDoc from ending the
    // same page again.
    ++pages_;
    drawn_ = false;
    job_->pages = pages_;
    // The page count is for people looking in the Print Manager: a fast job rewrites its record
    // a few times a second rather than at every page (the first page end always does).
    auto now = std::chrono::steady_clock::now();
    if (record_time_ == std::chrono::steady_clock::time_point{} || now - record_time_ >= kRecordInterval) {
        if (!WriteJobRecord(*job_)) return SpoolCodeForErrno(errno);
        record_time_ = now;
    }
    return 0;
}

int PrinterDevice::NewFrame(HDC hdc) {
    if (!job_) return SP_ERROR;
    // The abort procedure runs before the page is ended, so that a cancel drops the page.
    if (abort_proc_ && !abort_proc_(hdc, 0)) {
        // If the procedure already ended the job through ABORTDOC and returned 0, this finds no
        // job and does nothing.
        Cancel("aborted");
        return SP_APPABORT;
    }
    if (!job_) return SP_ERROR;  // the abort procedure ended the job itself (ABORTDOC)
    // Asked here and in EndDoc, so a deletion takes effect at the next page end or at the
    // document's end.
    if (JobDeleted(job_->id)) {
        Cancel("deleted");
        return SP_USERABORT;
    }
    int code = EndPage();
    if (code < 0) {
        Cancel("failed");
        return code;
    }
    return 1;
}

int PrinterDevice::EndDoc() {
    if (!job_) return SP_ERROR;
    if (JobDeleted(job_->id)) {
        Cancel("deleted");
        return SP_USERABORT;
    }
    int code = 0;
    // Ends a last page that had no NEWFRAME; after a NEWFRAME the flag is clear and no extra page
    // is added.
    if (drawn_) code = EndPage();
    if (code == 0) code = FinishOutput(*stream_);
    if (code == 0 && !stream_->Close()) code = stream_->SpoolCode();
    if (code < 0) {
        Cancel("failed");
        return code;
    }
    // The spool is complete and closed. From here a failure keeps the files, so Cancel is no
    // longer used.
    stream_.reset();
    job_->state = "delivering";
    WriteJobRecord(*job_);

    Output out;
    out.document = job_->document;
    out.parts = job_->spool;
    out.extension = info_.extension;
    out.mime = info_.mime;
    out.copies = Copies();
    DeliveryResult r = Deliver(dest_, out);
    if (r.ok) {
        LogJob("delivered", r.where);
        // Built before job_ is reset, since it needs the document's name.
        std::string note = r.note.empty() ? "" : job_->document + " (port " + port_ + ") was sent, but " + r.note + ".";
        RemoveJobRecord(job_->id);
        job_.reset();
        if (!note.empty()) ReportSpoolerProblem(note);
        return 1;
    }
    // Nothing spooled is lost: the data stays in the spool directory and the record says why.
    job_->state = "failed";
    job_->error = r.error;
    WriteJobRecord(*job_);
    std::string kept;
    for (size_t i = 0; i < job_->spool.size(); ++i) kept += (i ? ", " : "") + job_->spool[i];
    LogJob("failed", kept, r.error);
    ReportSpoolerProblem("Could not deliver " + job_->document + " (port " + port_ + "): " + r.error +
                         ". The printed document is kept in " + kept + ".");
    // Frees only the object in memory; the record and the spool files stay.
    job_.reset();
    return SP_ERROR;
}

int PrinterDevice::AbortDoc() {
    if (!job_) return SP_ERROR;
    Cancel("aborted");
    return 1;
}

void PrinterDevice::Cancel(const char* status, bool discard) {
    if (!job_) return;
    if (discard) DiscardOutput();
    // Closes the file without flushing, so bytes still buffered are dropped.
    stream_.reset();
    // A part that was listed but never created just makes unlink fail, which is ignored.
    for (const std::string& s : job_->spool) unlink(s.c_str());
    LogJob(status, "");
    RemoveJobRecord(job_->id);
    // Last, because the loop, LogJob and the record's removal all read job_.
    job_.reset();
}

void PrinterDevice::LogJob(const char* status, const std::string& delivered, const std::string& error) {
    json::Value e = json::Value::object();
    e["type"] = "printjob";
    e["document"] = job_->document;
    e["pages"] = pages_;
    e["port"] = port_;
    e["driver"] = info_.driver;
    e["delivered"] = delivered;
    e["status"] = status;
    if (!error.empty()) e["error"] = error;
    kernel::LogEvent(std::move(e));
}

// Serves failures that come before a job exists, where LogJob cannot be used because it reads
// job_.
void NoteStartProblem(const std::string& text) {
    std::fprintf(stderr, "Print spooler: %s\n", text.c_str());
    json::Value e = json::Value::object();
    e["type"] = "spooler";
    e["text"] = text;
    kernel::LogEvent(std::move(e));
}

}  // namespace print
