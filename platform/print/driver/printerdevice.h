// The base of every printer driver's device: the job escapes (SETABORTPROC, STARTDOC, NEWFRAME,
// ENDDOC, ABORTDOC and the query escapes), spooling into the user's spool directory and delivery
// at ENDDOC. A driver supplies the page format through the Output* hooks.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/device.h"
#include "platform/print/driver/pagework.h"
#include "platform/print/spool/recordwriter.h"
#include "platform/print/pages/stream.h"
#include "platform/print/spool/background.h"
#include "platform/print/spool/delivery.h"
#include "platform/print/spool/fileidentity.h"
#include "platform/print/spool/spooldir.h"

namespace print {

struct DriverInfo {
    std::string driver;     // module name without extension: "PDF"
    std::string extension;  // of delivered files: "pdf"
    std::string mime;       // for CUPS: "application/pdf"
};

class PrinterDevice : public gdi::Device {
public:
    PrinterDevice(DriverInfo info, std::string device, std::string port);
    ~PrinterDevice() override;

    int Escape(HDC hdc, int escape, int count, const char* in, void* out) override;

    bool InJob() const { return job_ != nullptr; }
    int JobId() const;
    int PagesDone() const { return pages_; }

protected:
    // What writes a page once the program's thread has gone on to the next one: it has the spool
    // stream to itself (with the driver's own stages), pushes what it writes to the file, and
    // looks at the flag where it may wait long. 0 or an SP_ code.
    using PageWriting = std::function<int(OutputStream& out, const CancelFlag& cancel)>;
    // How many pages' writings may be in work at once: by default the page end waits for the
    // writing of the page before, as a slow printer's driver would have it.
    virtual unsigned PagesInWork() const { return 1; }

    // Begins the document on the spool stream; 0 or an SP_ code.
    virtual int StartOutput(OutputStream& out, const std::string& title) = 0;
    // Ends the current page (the next drawing starts a new one); 0 or an SP_ code. What the
    // program's thread must do happens here; the page's writing may be left in *later, which then
    // runs beside the next page's drawing and must hold what it uses or take it from this
    // device's own members that the drawing leaves alone.
    virtual int EndPageOutput(OutputStream& out, PageWriting* later) = 0;
    // Writes what the document still needs; 0 or an SP_ code. It runs beside the program's
    // thread, which calls the abort procedure meanwhile and draws nothing.
    virtual int FinishOutput(OutputStream& out) = 0;
    // Drops the document's page state after an abort or a failure.
    virtual void DiscardOutput() = 0;

    // Physical page size and the printable area's offset, in device units.
    virtual POINT PhysicalPageSize() const = 0;
    virtual POINT PrintingOffset() const = 0;
    virtual int Copies() const { return 1; }
    // DMDUP_SIMPLEX, DMDUP_VERTICAL or DMDUP_HORIZONTAL: what a CUPS queue is asked for.
    virtual int Duplex() const { return DMDUP_SIMPLEX; }
    // How many times the running job's document holds its pages: a CUPS queue makes the copies
    // itself from the job's number; a file or folder gets them all in the document.
    int DocumentCopies() const { return dest_.kind == Destination::Kind::Cups ? 1 : Copies(); }
    virtual bool SupportsEscape(int escape) const;

    // Drivers that write one file per page (images) start the next spool file here.
    bool NewSpoolPart();
    // A driver that writes a page later than the work of its own page end (with the next page's
    // work, or the document's end) names from that work the page whose writing failed, for the
    // spooler's report and the count of pages spooled whole; unset, it is the page in work.
    void WritingFailed(int page) { failed_page_.store(page, std::memory_order_relaxed); }
    // Lets the page being written finish; a driver calls it first in its destructor, since the
    // writing may use the driver's members.
    void EndPageWork() { page_work_.reset(); }
    // The document's end is being written: the drawing calls of the abort procedure meanwhile
    // draw nothing.
    bool EndingDocument() const { return ending_document_; }
    OutputStream& Stream() { return *stream_; }
    // Drawing since the last page end, so that ENDDOC does not lose a page drawn without NEWFRAME.
    void MarkDrawn() { drawn_ = true; }
    const DriverInfo& info() const { return info_; }
    const std::string& device() const { return device_; }
    const std::string& port() const { return port_; }

private:
    int StartDoc(HDC hdc, int count, const char* in);
    int NewFrame(HDC hdc);
    int EndDoc(HDC hdc);
    int AbortDoc();
    // Ends the page: the page before it finished first, this one handed to the page work.
    int EndPage(HDC hdc);
    // Waits for room in the page work, or with `all` for every page in it (0); or reports a
    // failure of the work or the stop asked meanwhile.
    int CollectPage(HDC hdc, bool all);
    // What the spooler says when the page cannot be spooled.
    std::string PageFailure(int page) const;
    // Runs work of the spool stream beside, as CollectPage waits for it; `failure` says what
    // could not be done when it fails. `meanwhile` runs here while the work runs.
    int RunOnPageWork(HDC hdc, std::string failure, PageWork::Work work, const std::function<void()>& meanwhile = {});
    // Asked every kServiceInterval while the program's thread waits: the abort procedure, ABORTDOC
    // from inside it, a deletion in the Print Manager. False, and *stop set, to stop.
    bool KeepGoing(HDC hdc, int* stop);
    // Counts the page in the job's record, rewritten a few times a second for the Print Manager
    // (the first page end's put in place at once unsynced; its sync and later ones by the record
    // writer). A failure leaves its errno in *err.
    int CountPage(int* err);
    // A rewrite of the record by the record writer failed: the job ends, naming its page.
    int RecordTrouble();
    // The record writer's write: 0 or an errno.
    int WriteRecordBeside(const JobRecord& job) const;
    // Spooling failed with `code`: the spooler's box says why, unless the program asked for the
    // end itself; then the job ends as Cancel does.
    int FailSpooling(int code, const std::string& what, int err = 0);
    int DeliverSpooled(HDC hdc);
    // Runs slow work beside while the abort procedure keeps being called: 0 when nobody asked to
    // stop, else SP_APPABORT (the abort procedure) or SP_USERABORT (deleted in the Print Manager).
    // *finished tells whether the work ran to its end. `meanwhile` runs on this thread once the
    // work has started, before the wait.
    int WaitFor(HDC hdc, std::function<void(CancelFlag&)> work, bool* finished,
                const std::function<void()>& meanwhile = nullptr);
    // The spool folder of the job is still there and still the same folder.
    bool SpoolFolderKept() const;
    // The job was deleted in the Print Manager.
    bool Deleted();
    // Ends the job after a failure or an abort: spool data removed, record gone, event logged.
    void Cancel(const char* status, bool discard = true);
    void LogJob(const char* status, const std::string& delivered, const std::string& error = {});

    DriverInfo info_;
    std::string device_;
    std::string port_;
    ABORTPROC abort_proc_ = nullptr;

    // The running job.
    std::unique_ptr<JobRecord> job_;
    JobLock lock_;
    std::string spool_dir_;
    FileIdentity spool_dir_id_;
    std::string deleted_mark_;  // there once the Print Manager deleted the job
    std::chrono::steady_clock::time_point mark_looked_;  // the last lookup of the mark in the folder
    std::chrono::steady_clock::time_point lock_looked_;  // the last look at the lock's link count
    unsigned marks_seen_ = 0;                            // DeletionMarksMade() then
    std::vector<FileIdentity> parts_;  // the spool files as made
    std::unique_ptr<OutputStream> stream_;
    std::unique_ptr<PageWork> page_work_;
    std::unique_ptr<RecordWriter> records_;
    std::atomic<int> failed_page_{0};  // WritingFailed's, read once the work is collected
    std::string work_failure_;  // what the spooler says when the document's end fails
    Destination dest_;
    bool waiting_ = false;          // inside WaitFor
    bool ending_document_ = false;
    bool abort_requested_ = false;  // ABORTDOC came while waiting
    int pages_ = 0;
    bool drawn_ = false;
    // When a page end last rewrote the job record; none yet in this job when zero.
    std::chrono::steady_clock::time_point record_time_{};
    static constexpr std::chrono::milliseconds kRecordInterval{100};
    static constexpr std::chrono::milliseconds kMarkLookInterval{200};
    static constexpr std::chrono::microseconds kLockLookInterval{1000};
};

// The spooler's own report to the user (a message box "Print Spooler", also on standard error):
// a job that cannot start, a page that cannot be spooled, a delivery that failed. It comes before
// whatever the program then says of the failed escape. And its question for a file name when a
// port asks for one; nullopt when the user cancels.
void ReportSpoolerProblem(const std::string& text);
std::optional<std::string> AskOutputFileName(const std::string& driver, const std::string& document);

}  // namespace print
