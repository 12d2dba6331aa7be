// The job escapes and the spooler.
#include "platform/print/driver/printerdevice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/kernel/eventlog.h"
#include "platform/kernel/files.h"
#include "platform/print/spool/spoolnames.h"

namespace print {
namespace {

const char kCheckPort[] = "Set the port up in the Control Panel, or choose another printer.";

// What the user can do about a destination that cannot take the job.
std::string AdviceFor(const Destination& dest, const std::string& port) {
    switch (dest.kind) {
        case Destination::Kind::Dir:
            return "Give the port " + port + " a folder you can write into in the Control Panel, or choose another printer.";
        case Destination::Kind::File:
            return "Give the port " + port + " a file you can write in the Control Panel, or choose another printer.";
        case Destination::Kind::Cups:
            return "Check that the CUPS server runs and the queue takes jobs, or choose another printer.";
        default:
            return kCheckPort;
    }
}

// Why data could not be written into the spool folder.
std::string SpoolTrouble(const std::string& dir, int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
            return "the spool folder " + dir + " is full (" + std::strerror(err) + ")";
        case EFBIG:
            return "the spooled data has reached the largest file allowed (" + std::string(std::strerror(err)) + ")";
        default:
            return "the spool folder " + dir + " cannot be written (" + std::strerror(err ? err : EIO) + ")";
    }
}

std::string SpoolAdvice(const std::string& dir, int err) {
    if (dir.empty()) return "Set OST_SPOOL_DIR to a folder of your own that only you can write.";
    if (err == EFBIG) return "Raise the file size limit of this session (ulimit -f), or print a shorter file.";
    if (err == ENOSPC || err == EDQUOT)
        return "Make room in " + dir + ", or set OST_SPOOL_DIR to a folder with more room.";
    return "Check " + dir + ", or set OST_SPOOL_DIR to a folder of your own that only you can write.";
}

// Delivered files are known again by their stamps; a queue's job is not.
bool Stamped(const Destination& dest) {
    return dest.kind == Destination::Kind::Dir || dest.kind == Destination::Kind::File;
}

// The job's record once its document went to `where`.
JobRecord DeliveredRecord(JobRecord job, const std::string& where, bool stamped) {
    job.state = "delivered";
    job.delivered = where;
    job.spool.clear();
    for (size_t from = 0; stamped && from < where.size();) {
        size_t cut = std::min(where.find(';', from), where.size());
        job.stamps.push_back(StampOf(where.substr(from, cut - from)));
        from = cut + 1;
    }
    return job;
}

}  // namespace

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
                abort_proc_ = reinterpret_cast<ABORTPROC>(const_cast<char*>(in));
                return 1;
            case STARTDOC:
                return StartDoc(hdc, count, in);
            case NEWFRAME:
                return NewFrame(hdc);
            case ENDDOC:
                return EndDoc(hdc);
            case ABORTDOC:
                return AbortDoc();
            case QUERYESCSUPPORT: {
                if (!in) return 0;
                int which = 0;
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
        if (job_) Cancel("failed");
        return SP_OUTOFMEMORY;
    }
}

int PrinterDevice::StartDoc(HDC hdc, int count, const char* in) {
    if (job_) return SP_ERROR;
    std::string document;
    if (in) document = count > 0 ? std::string(in, strnlen(in, static_cast<size_t>(count))) : std::string(in);
    const std::string cannot = "Cannot print " + document + " (port " + port_ + ")";

    std::optional<std::string> value = PortValue(port_);
    if (!value) {
        ReportSpoolerProblem(cannot + ": the port " + port_ + " is not set up. " + kCheckPort);
        return SP_ERROR;
    }
    Destination dest = ParsePortValue(*value);
    dest.retry_seconds = TransmissionRetrySeconds(device_);
    if (dest.kind == Destination::Kind::Ask) {
        std::optional<std::string> file = AskOutputFileName(info_.driver, document);
        if (!file || file->empty()) return SP_ERROR;
        dest.kind = Destination::Kind::File;
        dest.path = kernel::ExpandUserPath(*file);
    }
    // A folder or a server may keep the check waiting: the abort procedure runs meanwhile. The
    // job is claimed in the spool folder while the check gets going, and given up again when the
    // destination cannot take it.
    auto why = std::make_shared<std::string>();
    auto usable = std::make_shared<bool>(false);
    bool finished = false;
    std::string folder_why, dir;
    std::optional<JobClaim> claim;
    int claim_err = 0;
    int stop = WaitFor(
        hdc, [dest, why, usable](CancelFlag& c) { *usable = DestinationUsable(dest, why.get(), &c); }, &finished,
        [&] {
            dir = SpoolDirectory(&folder_why);
            if (!dir.empty()) claim = ClaimJob(&folder_why);
            claim_err = dir.empty() ? 0 : errno;
        });
    if (claim && (stop || !*usable)) {
        RemoveJob(claim->id);
        claim.reset();
    }
    if (stop) return stop;
    if (!*usable) {
        ReportSpoolerProblem(cannot + ": " + *why + ". " + AdviceFor(dest, port_));
        return SP_ERROR;
    }
    if (!claim) {
        int err = claim_err;
        int code = dir.empty() ? SP_ERROR : SpoolCodeForErrno(err);
        if (code == SP_OUTOFDISK) folder_why = SpoolTrouble(dir, err);
        ReportSpoolerProblem(cannot + ": " + folder_why + ". " + SpoolAdvice(dir, err));
        return code;
    }
    auto job = std::make_unique<JobRecord>();
    job->id = claim->id;
    job->document = document;
    job->driver = info_.driver;
    job->device = device_;
    job->port = port_;
    job->state = "spooling";
    job->pid = static_cast<long>(getpid());
    job->spool.push_back(SpoolFileName(job->id, 0));
    auto stream = std::make_unique<OutputStream>();
    if (!stream->Open(job->spool[0]) || !WriteFirstJobRecord(*job)) {
        int err = stream->ok() ? errno : stream->Error();
        stream.reset();
        RemoveJob(job->id);
        ReportSpoolerProblem(cannot + ": " + SpoolTrouble(dir, err) + ". " + SpoolAdvice(dir, err));
        return SpoolCodeForErrno(err);
    }
    job_ = std::move(job);
    page_work_ = std::make_unique<PageWork>(PagesInWork());
    records_ = std::make_unique<RecordWriter>([this](const JobRecord& j) { return WriteRecordBeside(j); });
    lock_ = std::move(claim->lock);
    spool_dir_ = dir;
    spool_dir_id_ = IdentityOfFolder(dir);
    deleted_mark_ = spool::JobFile(dir, job_->id, "deleted");
    mark_looked_ = {};
    lock_looked_ = {};
    marks_seen_ = DeletionMarksMade();
    parts_ = {stream->identity()};
    stream_ = std::move(stream);
    dest_ = dest;
    pages_ = 0;
    drawn_ = false;
    abort_requested_ = false;
    failed_page_.store(0);
    record_time_ = {};
    int code = StartOutput(*stream_, document);
    if (code == 0 && !stream_->ok()) code = stream_->SpoolCode();
    if (code < 0) return FailSpooling(code, cannot);
    return 1;
}

bool PrinterDevice::NewSpoolPart() {
    if (!job_) return false;
    if (!stream_->Close()) return false;
    std::string name = SpoolFileName(job_->id, static_cast<int>(job_->spool.size()));
    // the file first, then the record that names it: a listed part always exists
    if (!stream_->Open(name)) return false;
    job_->spool.push_back(name);
    parts_.push_back(stream_->identity());
    records_->Drain();  // an older record, written after this one, would leave the part out
    if (!WriteJobRecord(*job_)) {
        stream_->Fail(errno);
        return false;
    }
    return true;
}

// The Print Manager deletes a job by placing a mark beside its record, made as a second name of
// the job's lock file: the lock's link count tells of it without a lookup. In a folder without
// hard links the mark is a file of its own, looked for every kMarkLookInterval. The link count
// is looked at every kLockLookInterval, which nobody notices, rather than at every page; a mark
// made by this process is looked for at once.
bool PrinterDevice::Deleted() {
    if (!job_) return false;
    auto now = std::chrono::steady_clock::now();
    unsigned marks = DeletionMarksMade();
    if (now - lock_looked_ < kLockLookInterval && marks == marks_seen_) return false;
    lock_looked_ = now;
    marks_seen_ = marks;
    if (!lock_.MaybeMarked() && now - mark_looked_ < kMarkLookInterval) return false;
    mark_looked_ = now;
    struct stat st;
    return lstat(deleted_mark_.c_str(), &st) == 0;
}

bool PrinterDevice::SpoolFolderKept() const {
    return spool_dir_id_.known() && IdentityOfFolder(spool_dir_) == spool_dir_id_;
}

int PrinterDevice::CountPage(int* err) {
    ++pages_;
    drawn_ = false;
    job_->pages = pages_;
    // The page count is for people looking in the Print Manager: a fast job rewrites its record
    // a few times a second rather than at every page, by the record writer. The first page end
    // puts its record in place at once, unsynced as the job's first record is, and leaves its
    // sync to the writer (the writer has nothing in hand yet: the two never meet).
    auto now = std::chrono::steady_clock::now();
    bool first = record_time_ == std::chrono::steady_clock::time_point{};
    if (!first && now - record_time_ < kRecordInterval) return 0;
    record_time_ = now;
    // The folder is looked at now, so that its loss ends the job at this page end.
    if (!SpoolFolderKept()) {
        *err = ENOENT;
        return SP_ERROR;
    }
    if (first && !WriteFirstJobRecord(*job_)) {
        *err = errno ? errno : EIO;
        return SpoolCodeForErrno(*err);
    }
    records_->Submit(*job_);
    return 0;
}

int PrinterDevice::RecordTrouble() {
    int page = 0;
    int err = records_ ? records_->Failure(&page) : 0;
    if (!err) return 0;
    std::string what = PageFailure(page);
    pages_ = page - 1;  // the pages spooled whole
    return FailSpooling(err == ENOENT ? SP_ERROR : SpoolCodeForErrno(err), what, err);
}

int PrinterDevice::WriteRecordBeside(const JobRecord& job) const {
    if (!SpoolFolderKept()) return ENOENT;
    return WriteJobRecord(job) ? 0 : (errno ? errno : EIO);
}

int PrinterDevice::EndPage(HDC hdc) {
    // The page goes to the page work behind the pages still in it; this page end waits only when
    // they fill it, and answers with a failure of any of them.
    int code = CollectPage(hdc, false);
    if (code < 0) return code;
    if ((code = RecordTrouble()) < 0) return code;
    std::string what = PageFailure(pages_ + 1);
    PageWriting later;
    code = EndPageOutput(*stream_, &later);
    if (code == 0 && !later && !stream_->Flush()) code = stream_->SpoolCode();
    int err = 0;
    if (code == 0) code = CountPage(&err);
    if (code < 0) return FailSpooling(code, what, err);
    if (later) {
        OutputStream* out = stream_.get();
        page_work_->Post([out, later = std::move(later)](const CancelFlag& cancel) { return later(*out, cancel); },
                         pages_);
    }
    return 0;
}

int PrinterDevice::CollectPage(HDC hdc, bool all) {
    if (!page_work_) return 0;
    int stop = 0;
    bool stopped = false;
    int code = page_work_->Failure(nullptr);
    if (code == 0 && page_work_->pending()) {
        waiting_ = true;
        if (all) code = page_work_->Collect([&] { return KeepGoing(hdc, &stop); }, &stopped);
        else page_work_->WaitRoom([&] { return KeepGoing(hdc, &stop); }, &stopped);
        waiting_ = false;
        if (!stopped && !all) code = page_work_->Failure(nullptr);
    }
    if (stopped) {
        Cancel(stop == SP_USERABORT ? "deleted" : "aborted");
        return stop;
    }
    if (code == 0) return 0;
    // The work that failed names its page; a page written later than its own work (with the
    // document's end, or behind a later page) is named by the driver.
    int tag = 0;
    page_work_->Failure(&tag);
    page_work_.reset();  // the other pages in work stop: the failure ends the job
    int failed = failed_page_.exchange(0, std::memory_order_relaxed);
    int page = failed > 0 ? failed : tag;
    if (page > 0) {
        pages_ = page - 1;  // the pages spooled whole
        work_failure_ = PageFailure(page);
    }
    return FailSpooling(code, work_failure_);
}

std::string PrinterDevice::PageFailure(int page) const {
    return "Cannot spool page " + std::to_string(page) + " of " + job_->document;
}

int PrinterDevice::RunOnPageWork(HDC hdc, std::string failure, PageWork::Work work,
                                 const std::function<void()>& meanwhile) {
    int code = CollectPage(hdc, true);
    if (code < 0) return code;
    work_failure_ = std::move(failure);
    page_work_->Post(std::move(work), 0);
    if (meanwhile) meanwhile();
    return CollectPage(hdc, true);
}

int PrinterDevice::FailSpooling(int code, const std::string& what, int err) {
    // The page work and the driver's stages stop first: they use the stream.
    page_work_.reset();
    if (job_) DiscardOutput();
    if (!err && stream_ && !stream_->ok()) err = stream_->Error();
    if (err) {
        std::string text = !SpoolFolderKept() ? what + ": the spool folder " + spool_dir_ +
                                                    " was removed or replaced while it printed, and its spooled data "
                                                    "with it. Print it again."
                                              : what + ": " + SpoolTrouble(spool_dir_, err) + ". " +
                                                    SpoolAdvice(spool_dir_, err);
        Cancel("failed");
        ReportSpoolerProblem(text);
        return code;
    }
    Cancel("failed");
    return code;
}

int PrinterDevice::NewFrame(HDC hdc) {
    if (!job_) return SP_ERROR;
    // The abort procedure runs before the page is ended, so that a cancel drops the page.
    if (abort_proc_ && !abort_proc_(hdc, 0)) {
        Cancel("aborted");
        return SP_APPABORT;
    }
    if (!job_) return SP_ERROR;  // the abort procedure ended the job itself (ABORTDOC)
    if (Deleted()) {
        Cancel("deleted");
        return SP_USERABORT;
    }
    int code = EndPage(hdc);
    return code < 0 ? code : 1;
}

bool PrinterDevice::KeepGoing(HDC hdc, int* stop) {
    if (!abort_requested_ && abort_proc_ && !abort_proc_(hdc, 0)) *stop = SP_APPABORT;
    if (abort_requested_) *stop = SP_APPABORT;  // ABORTDOC from inside the abort procedure
    if (!*stop && Deleted()) *stop = SP_USERABORT;
    return *stop == 0;
}

int PrinterDevice::WaitFor(HDC hdc, std::function<void(CancelFlag&)> work, bool* finished,
                           const std::function<void()>& meanwhile) {
    Beside beside(std::move(work));
    if (meanwhile) meanwhile();
    int stop = 0;
    waiting_ = true;
    *finished = beside.Wait([&] { return KeepGoing(hdc, &stop); });
    waiting_ = false;
    return stop;
}

int PrinterDevice::EndDoc(HDC hdc) {
    if (!job_) return SP_ERROR;
    if (Deleted()) {
        Cancel("deleted");
        return SP_USERABORT;
    }
    int code = drawn_ ? EndPage(hdc) : CollectPage(hdc, true);
    if (code < 0) return code;
    // Fonts, a head or further copies can take a while: beside, as a page's writing is.
    OutputStream* out = stream_.get();
    ending_document_ = true;
    // The record saying the job is being delivered goes to the disk while the data does, and in
    // place once the data is whole: after the page count's last rewrite, which it must not
    // find in its way nor be replaced by.
    PreparedRecord delivering;
    int stop = 0;
    code = RunOnPageWork(
        hdc, "Cannot spool the end of " + job_->document + ", so nothing of it was printed",
        [this, out](const CancelFlag&) {
            int r = FinishOutput(*out);
            if (r == 0 && !out->Close()) r = out->SpoolCode();
            return r;
        },
        [&] {
            waiting_ = true;
            bool drained = records_->Drain([&] { return KeepGoing(hdc, &stop); });
            waiting_ = false;
            if (!drained || records_->Failure(nullptr)) return;
            JobRecord next = *job_;
            next.state = "delivering";
            if (SpoolFolderKept()) delivering = PrepareJobRecord(next);
        });
    ending_document_ = false;
    if (code < 0) return code;
    if (stop) {
        Cancel(stop == SP_USERABORT ? "deleted" : "aborted");
        return stop;
    }
    if ((code = RecordTrouble()) < 0) return code;
    records_.reset();
    page_work_.reset();
    parts_.back() = stream_->identity();  // a document whose head came last was written anew
    stream_.reset();
    // Data that is no longer the job's own is not delivered, nor said to be kept.
    bool intact = SpoolFolderKept();
    for (size_t i = 0; intact && i < job_->spool.size(); ++i) intact = IdentityOf(job_->spool[i]) == parts_[i];
    if (!intact) {
        std::string text = "Could not deliver " + job_->document + " (port " + port_ + "): its spooled data in " +
                           spool_dir_ + " was removed or replaced while it printed, so nothing of it is kept. Print it again.";
        LogJob("failed", "", "the spooled data was removed");
        if (SpoolFolderKept()) RemoveJob(job_->id);
        job_.reset();
        lock_ = JobLock();
        ReportSpoolerProblem(text);
        return SP_ERROR;
    }
    job_->state = "delivering";
    if (!delivering.Place()) WriteJobRecord(*job_);
    return DeliverSpooled(hdc);
}

int PrinterDevice::DeliverSpooled(HDC hdc) {
    Output out;
    out.document = job_->document;
    out.parts = job_->spool;
    out.extension = info_.extension;
    out.mime = info_.mime;
    out.copies = Copies();
    out.sides = Duplex() == DMDUP_VERTICAL     ? "two-sided-long-edge"
                : Duplex() == DMDUP_HORIZONTAL ? "two-sided-short-edge"
                                               : "one-sided";
    // The record saying where the document went is synced while the folder is.
    auto ahead = std::make_shared<PreparedRecord>();
    out.placed = [job = *job_, ahead, stamped = Stamped(dest_)](const std::string& where) {
        *ahead = PrepareJobRecord(DeliveredRecord(job, where, stamped));
    };
    // A slow folder or a silent server keeps the delivery waiting: the abort procedure runs
    // meanwhile, and Abort or a deletion in the Print Manager ends the job at once.
    auto result = std::make_shared<DeliveryResult>();
    bool finished = false;
    int stop = WaitFor(hdc, [dest = dest_, out, result](CancelFlag& c) { *result = Deliver(dest, out, &c); }, &finished);
    // Work left to finish on its own is not looked at again: it places nothing once cancelled.
    if (!finished || (!result->ok && (stop || result->cancelled))) {
        Cancel(stop == SP_USERABORT ? "deleted" : "aborted");
        return stop ? stop : SP_APPABORT;
    }
    DeliveryResult r = *result;
    if (r.ok) {
        LogJob("delivered", r.where);
        std::string note = r.note.empty() ? "" : job_->document + " (port " + port_ + ") was sent, but " + r.note + ".";
        // Here, not in the delivery's work: work left to finish on its own may end after a later
        // job has taken the same spool names.
        for (const std::string& p : job_->spool) unlink(p.c_str());
        *job_ = DeliveredRecord(*job_, r.where, Stamped(dest_));
        if (!FinishJobRecord(*job_, ahead.get())) RemoveJob(job_->id);
        job_.reset();
        lock_ = JobLock();
        if (!note.empty()) ReportSpoolerProblem(note);
        return 1;
    }
    // Nothing spooled is lost: the data stays in the spool folder and the record says why.
    job_->state = "failed";
    job_->error = r.error;
    WriteJobRecord(*job_);
    ReleaseJob(job_->id);
    std::string kept;
    bool all_kept = true;
    for (size_t i = 0; i < job_->spool.size(); ++i) {
        if (IdentityOf(job_->spool[i]) == parts_[i]) kept += (kept.empty() ? "" : ", ") + job_->spool[i];
        else all_kept = false;
    }
    LogJob("failed", kept, r.error);
    std::string text = "Could not deliver " + job_->document + " (port " + port_ + "): " + r.error + ". ";
    if (kept.empty()) text += "Nothing of it is kept; print it again.";
    else if (!all_kept) text += "Only part of it is kept, in " + kept + ".";
    else text += "The printed document is kept in " + kept + ".";
    job_.reset();
    lock_ = JobLock();
    ReportSpoolerProblem(text);
    return SP_ERROR;
}

int PrinterDevice::AbortDoc() {
    if (!job_) return SP_ERROR;
    if (waiting_) {
        abort_requested_ = true;  // the wait ends the job
        return 1;
    }
    Cancel("aborted");
    return 1;
}

void PrinterDevice::Cancel(const char* status, bool discard) {
    if (!job_) return;
    page_work_.reset();  // the page being written stops first: it uses the stream and the driver
    records_.reset();    // and the record being written, which the job's removal must come after
    if (discard) DiscardOutput();
    stream_.reset();
    LogJob(status, "");
    // only in the folder the job was made in: another one put in its place holds nothing of it
    if (SpoolFolderKept()) RemoveJob(job_->id);
    job_.reset();
    lock_ = JobLock();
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

}  // namespace print
