// The job records of the spool folder: claiming an id, writing and reading records, the writer's
// lock, listing and deleting jobs.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/kernel/json.h"
#include "platform/print/spool/recordwriter.h"
#include "platform/print/spool/spooldir.h"
#include "platform/print/spool/spoolnames.h"

namespace print {
namespace {

using spool::DataFile;
using spool::JobFile;

constexpr size_t kMaxRecordBytes = 1 << 20;
constexpr size_t kDeliveredKept = 100;
constexpr int kMaxId = 999999999;

// The id of a job file's name ("12.job", "12.spl.3"), or 0 when it is none.
int IdOfName(const std::string& name) {
    size_t dot = name.find('.');
    if (dot == 0 || dot == std::string::npos || dot > 9) return 0;
    if (name.find_first_not_of("0123456789") != dot) return 0;
    return std::atoi(name.substr(0, dot).c_str());
}

bool WriteAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes `text` as a fresh file `tmp` (never through a link another placed there), flushed to
// disk unless `sync` is false; false with errno set and nothing left behind. With `keep`, the file
// stays open there.
bool WriteTemp(const std::string& tmp, const std::string& text, bool sync, int* keep = nullptr) {
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        // left by a writer of this record that died halfway
        unlink(tmp.c_str());
        fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fd < 0) return false;
    bool ok = WriteAll(fd, text) && (!sync || fsync(fd) == 0);
    int e = errno;
    if (ok && keep) {
        *keep = fd;
        return true;
    }
    ok = close(fd) == 0 && ok;
    if (ok) return true;
    unlink(tmp.c_str());
    errno = e;
    return false;
}

// Writes `text` as `path`, atomically: a fresh file beside it, flushed to disk unless `sync` is
// false, then renamed over it.
bool ReplaceFile(const std::string& path, const std::string& text, bool sync = true) {
    std::string tmp = path + ".tmp";
    if (!WriteTemp(tmp, text, sync)) return false;
    if (rename(tmp.c_str(), path.c_str()) == 0) return true;
    int e = errno;
    unlink(tmp.c_str());
    errno = e;
    return false;
}

// A stamp as text ("DEV INO SIZE SECONDS NANOSECONDS"): JSON numbers are doubles, too short for
// inode numbers and times in nanoseconds.
std::string StampText(const FileStamp& s) {
    return std::to_string(s.id.dev) + " " + std::to_string(s.id.ino) + " " + std::to_string(s.size) + " " +
           std::to_string(s.mtime_s) + " " + std::to_string(s.mtime_ns);
}

FileStamp ParseStamp(const std::string& text) {
    unsigned long long dev = 0, ino = 0;
    long long size = 0, sec = 0;
    long nsec = 0;
    char extra = 0;
    FileStamp s;
    if (std::sscanf(text.c_str(), "%llu %llu %lld %lld %ld %c", &dev, &ino, &size, &sec, &nsec, &extra) != 5) return s;
    s.id.dev = static_cast<dev_t>(dev);
    s.id.ino = static_cast<ino_t>(ino);
    s.size = size;
    s.mtime_s = sec;
    s.mtime_ns = nsec;
    return s;
}

std::string RecordText(const JobRecord& job) {
    json::Value v = json::Value::object();
    v["id"] = job.id;
    v["document"] = job.document;
    v["driver"] = job.driver;
    v["device"] = job.device;
    v["port"] = job.port;
    v["state"] = job.state;
    v["pid"] = job.pid;
    v["pages"] = job.pages;
    json::Value spool = json::Value::array();
    for (const std::string& s : job.spool) spool.push_back(s);
    v["spool"] = spool;
    v["error"] = job.error;
    v["delivered"] = job.delivered;
    if (!job.stamps.empty()) {
        json::Value stamps = json::Value::array();
        for (const FileStamp& f : job.stamps) stamps.push_back(StampText(f));
        v["stamps"] = stamps;
    }
    return v.dump() + "\n";
}

// A record file as written by the user's own spooler: a regular file of the user's, of sane
// size, naming only this job's data files in this folder.
std::optional<JobRecord> ReadRecordFile(const std::string& dir, int id, const char* suffix) {
    int fd = open(JobFile(dir, id, suffix).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    std::string text;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
        static_cast<size_t>(st.st_size) <= kMaxRecordBytes) {
        text.resize(static_cast<size_t>(st.st_size));
        ssize_t n = read(fd, text.data(), text.size());
        text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    }
    close(fd);
    auto v = json::parse(text);
    if (!v || !v->is_object() || v->get("id").as_int() != id) return std::nullopt;
    JobRecord j;
    j.id = id;
    j.document = v->get("document").as_string();
    j.driver = v->get("driver").as_string();
    j.device = v->get("device").as_string();
    j.port = v->get("port").as_string();
    j.state = v->get("state").as_string();
    j.pid = static_cast<long>(v->get("pid").as_int());
    j.pages = static_cast<int>(v->get("pages").as_int());
    const auto& parts = v->get("spool").items();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].as_string() != DataFile(dir, id, static_cast<int>(i))) return std::nullopt;
        j.spool.push_back(parts[i].as_string());
    }
    j.error = v->get("error").as_string();
    j.delivered = v->get("delivered").as_string();
    for (const json::Value& f : v->get("stamps").items()) j.stamps.push_back(ParseStamp(f.as_string()));
    return j;
}

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool HasData(const JobRecord& j) {
    for (const std::string& s : j.spool) {
        struct stat st;
        if (lstat(s.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    }
    return true;
}

bool Alive(const std::string& dir, int id) {
    int fd = open(JobFile(dir, id, "lock").c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);  // releases the probe's own lock, if it got one
    return held;
}

bool Running(const JobRecord& j) { return j.state == "spooling" || j.state == "delivering"; }

void RemoveFiles(const std::string& dir, int id) {
    for (const char* suffix : {"job", "done", "deleted", "job.tmp", "done.tmp"}) unlink(JobFile(dir, id, suffix).c_str());
    // every part there is, whatever the record says
    for (int part = 0;; ++part)
        if (unlink(DataFile(dir, id, part).c_str()) != 0 && part > 0) break;
    unlink(JobFile(dir, id, "lock").c_str());
}

// The ids of the files in the folder, with the kind of record each has.
struct Found {
    bool running = false;  // ID.job
    bool done = false;     // ID.done
};
std::map<int, Found> Scan(const std::string& dir, int* max_id) {
    std::map<int, Found> out;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        int id = IdOfName(name);
        if (id <= 0) continue;
        if (max_id) *max_id = std::max(*max_id, id);
        std::string rest = name.substr(name.find('.'));
        if (rest == ".job") out[id].running = true;
        if (rest == ".done") out[id].done = true;
    }
    closedir(d);
    return out;
}

void PruneDelivered(const std::string& dir) {
    std::vector<int> done;
    for (const auto& [id, f] : Scan(dir, nullptr))
        if (f.done) done.push_back(id);
    if (done.size() <= kDeliveredKept) return;
    for (size_t i = 0; i + kDeliveredKept < done.size(); ++i) {
        unlink(JobFile(dir, done[i], "done").c_str());
        unlink(JobFile(dir, done[i], "deleted").c_str());
    }
}

}  // namespace

JobLock::~JobLock() {
    if (fd_ >= 0) close(fd_);
}

bool JobLock::MaybeMarked() const {
    struct stat st;
    return fd_ < 0 || fstat(fd_, &st) != 0 || st.st_nlink != 1;
}

JobLock& JobLock::operator=(JobLock&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) close(fd_);
        fd_ = o.fd_;
        o.fd_ = -1;
    }
    return *this;
}

std::optional<JobClaim> ClaimJob(std::string* why) {
    std::string dir = spool::Folder(why);
    if (dir.empty()) {
        errno = EACCES;
        return std::nullopt;
    }
    int next = 0;
    Scan(dir, &next);
    errno = EEXIST;
    // The lock comes first, so that a record without a live writer is never one being claimed.
    for (int tries = 0; tries < 10000 && next < kMaxId; ++tries) {
        ++next;
        std::string lock_name = JobFile(dir, next, "lock");
        int lock = open(lock_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (lock < 0 && errno == EEXIST) continue;
        if (lock < 0) break;
        int fd = flock(lock, LOCK_EX | LOCK_NB) == 0
                     ? open(JobFile(dir, next, "job").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
                     : -1;
        if (fd >= 0) {
            close(fd);
            return JobClaim{next, JobLock(lock)};
        }
        int e = errno;
        unlink(lock_name.c_str());
        close(lock);
        errno = e;
        if (e != EEXIST) break;
    }
    if (why) *why = "no job can be made in the spool folder " + dir + " (" + std::strerror(errno) + ")";
    return std::nullopt;
}

bool WriteJobRecord(const JobRecord& job) {
    std::string dir = spool::Folder();
    if (dir.empty()) {
        errno = EACCES;
        return false;
    }
    return ReplaceFile(JobFile(dir, job.id, "job"), RecordText(job));
}

bool WriteFirstJobRecord(const JobRecord& job) {
    std::string dir = spool::Folder();
    if (dir.empty()) {
        errno = EACCES;
        return false;
    }
    // No sync of its own: it replaces the empty file of the claim, which readers take for a job
    // not written yet, so a crash can leave only that or this record whole (a torn record never
    // reads as one: it is not the whole object, or not this job's). The next record, at the first
    // page end or the document's end, is synced.
    return ReplaceFile(JobFile(dir, job.id, "job"), RecordText(job), false);
}

PreparedRecord::~PreparedRecord() { Drop(); }

PreparedRecord& PreparedRecord::operator=(PreparedRecord&& o) noexcept {
    if (this != &o) {
        Drop();
        path_ = std::move(o.path_);
        fd_ = o.fd_;
        o.path_.clear();
        o.fd_ = -1;
    }
    return *this;
}

// Whether the temporary name is still the file this wrote (held open, its inode number is not
// given to another): the job's end may have removed it, and another job taken the name.
bool PreparedRecord::StillOurs() const {
    return fd_ >= 0 && IdentityOf(path_ + ".tmp") == IdentityOfFd(fd_);
}

void PreparedRecord::Drop() {
    if (StillOurs()) unlink((path_ + ".tmp").c_str());
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    path_.clear();
}

bool PreparedRecord::Place() {
    if (!StillOurs()) {
        errno = ENOENT;
        return false;
    }
    if (rename((path_ + ".tmp").c_str(), path_.c_str()) != 0) return false;
    close(fd_);
    fd_ = -1;
    path_.clear();
    return true;
}

PreparedRecord PrepareJobRecord(const JobRecord& job) {
    PreparedRecord r;
    std::string dir = spool::Folder();
    if (dir.empty()) {
        errno = EACCES;
        return r;
    }
    std::string path = JobFile(dir, job.id, "job");
    if (WriteTemp(path + ".tmp", RecordText(job), true, &r.fd_)) r.path_ = path;
    return r;
}

bool FinishJobRecord(const JobRecord& job, PreparedRecord* ahead) {
    std::string dir = spool::Folder();
    if (dir.empty()) {
        errno = EACCES;
        return false;
    }
    std::string running = JobFile(dir, job.id, "job");
    bool written = (ahead && ahead->Place()) || ReplaceFile(running, RecordText(job));
    if (!written || rename(running.c_str(), JobFile(dir, job.id, "done").c_str()) != 0) return false;
    unlink(JobFile(dir, job.id, "deleted").c_str());
    unlink(JobFile(dir, job.id, "lock").c_str());
    PruneDelivered(dir);
    return true;
}

std::optional<JobRecord> ReadJobRecord(int id) {
    WaitForRecordsInWriting();
    std::string dir = spool::Folder();
    if (dir.empty() || id <= 0) return std::nullopt;
    if (auto j = ReadRecordFile(dir, id, "job")) return j;
    return ReadRecordFile(dir, id, "done");
}

void RemoveJob(int id) {
    std::string dir = spool::Folder();
    if (!dir.empty() && id > 0) RemoveFiles(dir, id);
}

void ReleaseJob(int id) {
    std::string dir = spool::Folder();
    if (dir.empty() || id <= 0) return;
    unlink(JobFile(dir, id, "deleted").c_str());
    unlink(JobFile(dir, id, "lock").c_str());
}

std::vector<JobRecord> ListJobs() {
    WaitForRecordsInWriting();
    std::vector<JobRecord> jobs;
    std::string dir = spool::Folder();
    if (dir.empty()) return jobs;
    for (const auto& [id, f] : Scan(dir, nullptr)) {
        if (f.running) {
            bool alive = Alive(dir, id);
            auto j = ReadRecordFile(dir, id, "job");
            if (!j || Exists(JobFile(dir, id, "deleted")) || !HasData(*j)) {
                // unreadable, deleted or without its data: gone for good once nobody writes it
                if (!alive) RemoveFiles(dir, id);
                continue;
            }
            if (Running(*j) && !alive) j->state = "stale";
            jobs.push_back(std::move(*j));
        } else if (f.done) {
            if (auto j = ReadRecordFile(dir, id, "done")) jobs.push_back(std::move(*j));
        }
    }
    return jobs;
}

namespace {
std::atomic<unsigned> g_marks_made{0};
bool MarkMade() {
    g_marks_made.fetch_add(1, std::memory_order_release);
    return true;
}
}  // namespace

unsigned DeletionMarksMade() { return g_marks_made.load(std::memory_order_acquire); }

bool DeleteJob(int id) {
    WaitForRecordsInWriting();
    std::string dir = spool::Folder();
    if (dir.empty() || id <= 0) return false;
    auto j = ReadRecordFile(dir, id, "job");
    if (!j) {
        if (!ReadRecordFile(dir, id, "done")) return false;
        unlink(JobFile(dir, id, "done").c_str());
        return true;
    }
    std::string mark = JobFile(dir, id, "deleted");
    if (Exists(mark)) return false;
    if (Running(*j) && Alive(dir, id)) {
        // The mark is a second name of the job's lock file, so that the writer holding the lock
        // sees it at once; a folder without hard links gets a file of its own, which the writer
        // finds when it looks in the folder.
        if (link(JobFile(dir, id, "lock").c_str(), mark.c_str()) == 0) return MarkMade();
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOTSUP && errno != EMLINK && errno != ENOSYS) return false;
        int fd = open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        close(fd);
        return MarkMade();
    }
    RemoveFiles(dir, id);
    return true;
}

bool JobDeleted(int id) {
    std::string dir = spool::Folder();
    return !dir.empty() && Exists(JobFile(dir, id, "deleted"));
}

bool JobAlive(int id) {
    std::string dir = spool::Folder();
    return !dir.empty() && Alive(dir, id);
}

}  // namespace print
