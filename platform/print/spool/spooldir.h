// The user's spool folder and the job records in it, shared by every printing process and the
// Print Manager. For job ID the folder holds: ID.job (the record of a job being spooled or
// delivered, or whose delivery failed; JSON), ID.spl and ID.spl.N (its spooled data), ID.lock
// (locked by the process writing the job for as long as it runs), ID.deleted (the user deleted
// the job while it ran), and ID.done (the record of a delivered job, saying where it went).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/print/spool/fileidentity.h"

namespace print {

struct JobRecord {
    int id = 0;
    std::string document;
    std::string driver;
    std::string device;
    std::string port;
    // "spooling", "delivering", "failed" (delivery failed; the spool data kept), "delivered";
    // listed as "stale" when the process writing it has gone.
    std::string state;
    long pid = 0;
    int pages = 0;
    std::vector<std::string> spool;  // the job's spool files, always ID.spl[.N] in the spool folder
    std::string error;               // why the delivery failed
    std::string delivered;           // where a delivered document went: files, or cups:QUEUE#JOB
    // The stamps of the delivered files, in their order there, taken once they were placed: a file
    // there with another stamp is no longer the job's document. None for a CUPS queue.
    std::vector<FileStamp> stamps;
};

// ${XDG_RUNTIME_DIR or ~/.cache}/ostrel/spool, or OST_SPOOL_DIR; made mode 0700 when missing.
// Empty, with the reason in *why, when it cannot be made, is no folder, belongs to another user
// or can be written by others: nothing of a job is put where someone else could change it.
std::string SpoolDirectory(std::string* why = nullptr);

// The lock of the process that writes a job: held from the claim of its id to the job's end, so
// that a job whose writer died is known for dead whatever became of its pid.
class JobLock {
public:
    JobLock() = default;
    explicit JobLock(int fd) : fd_(fd) {}
    ~JobLock();
    JobLock(JobLock&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    JobLock& operator=(JobLock&& o) noexcept;
    bool held() const { return fd_ >= 0; }
    // Whether the job may have been deleted: the deletion mark is made as a second name of the
    // lock file, which the lock sees in its link count without a lookup in the folder. True too
    // when that cannot be told.
    bool MaybeMarked() const;

private:
    int fd_ = -1;
};

struct JobClaim {
    int id = 0;
    JobLock lock;
};

// Claims a fresh job id in the spool folder and locks it; nullopt, with the reason in *why and
// errno set, when that fails.
std::optional<JobClaim> ClaimJob(std::string* why = nullptr);
// Atomic replace of the job's running record (written in full, flushed to disk, then renamed
// into place); false and errno set on failure.
bool WriteJobRecord(const JobRecord& job);
// A job's record written in full and flushed to disk under its temporary name, put in place
// later: its sync can go on while other work does. Dropped unless placed.
class PreparedRecord {
public:
    PreparedRecord() = default;
    ~PreparedRecord();
    PreparedRecord(PreparedRecord&& o) noexcept : path_(std::move(o.path_)), fd_(o.fd_) { o.fd_ = -1; }
    PreparedRecord& operator=(PreparedRecord&& o) noexcept;
    // Renames it over the job's record, as WriteJobRecord would have; false with errno set when it
    // was never made or its temporary name no longer holds it.
    bool Place();

private:
    friend PreparedRecord PrepareJobRecord(const JobRecord& job);
    bool StillOurs() const;
    void Drop();
    std::string path_;  // the record's own name
    int fd_ = -1;       // the temporary file, open until it is placed or dropped
};
PreparedRecord PrepareJobRecord(const JobRecord& job);
// The first record of a job just claimed, put in place of the claim's empty one as
// WriteJobRecord does, but left for the job's next record to bring to the disk; likewise the
// record of its first page end, whose synced rewrite follows at once beside.
bool WriteFirstJobRecord(const JobRecord& job);
// The job delivered: its record, saying where the document went, becomes ID.done at once; the
// oldest such records beyond the newest hundred are dropped. `ahead`, when given, is that record
// prepared already.
bool FinishJobRecord(const JobRecord& job, PreparedRecord* ahead = nullptr);
// The running or the finished record of a job; nullopt when there is none that can be trusted.
std::optional<JobRecord> ReadJobRecord(int id);
// Removes every file of the job: records, lock, deleted mark and spool data.
void RemoveJob(int id);
// The writer is done with a job it leaves in the folder (a failed delivery): its lock file and
// deleted mark go; the record and the data stay.
void ReleaseJob(int id);
std::string SpoolFileName(int id, int part);

// Jobs in id order, delivered ones included. A job whose writer has gone while spooling or
// delivering shows as "stale"; a job whose data has gone is not listed (and, when nobody writes
// it any more, removed).
std::vector<JobRecord> ListJobs();
// Marks a running job deleted; its process notices at the next page end or while it waits. A
// job nobody writes any more (failed delivery, dead writer) is removed with its spool data at
// once, and a delivered one leaves the list (its document stays where it went). False: no such job.
bool DeleteJob(int id);
// How many deletion marks this process has made: a writer in the same process looks for its mark
// at once when the count moved, not only when its next look is due.
unsigned DeletionMarksMade();
bool JobDeleted(int id);
// Whether a process holds the job's lock.
bool JobAlive(int id);

}  // namespace print
