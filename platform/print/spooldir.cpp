// The spool directory and its job records.
#include "print/spooldir.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "kernel/json.h"

namespace print {
namespace {

// Keeps print jobs as JSON files in a per-user directory, which lets separate processes share them
// without a server. NewJobId claims a number by creating an empty record, WriteJobRecord replaces
// it as the job moves on, and ListJobs and DeleteJob read it back and test the stored pid to tell
// a running job from an abandoned one. A running job is deleted by leaving a mark file that
// JobDeleted looks for. The last directory made is remembered in g_made, under its lock.
bool MakeDirs(const std::string& path, mode_t mode) {
    std::string cur;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            // A leading slash gives an empty cur, which is skipped; for /a/b the calls are mkdir
            // /a, then mkdir /a/b.
            if (!cur.empty() && mkdir(cur.c_str(), mode) != 0 && errno != EEXIST) return false;
        }
        if (i < path.size()) cur += path[i];
    }
    struct stat st;
    // mkdir gives EEXIST for a plain file of that name too, so the end of the path is looked at
    // once more.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The directory the environment names, whether or not it exists.
std::string SpoolDirectoryName() {
    if (const char* o = std::getenv("OST_SPOOL_DIR"); o && *o) return o;
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r) return std::string(r) + "/ostrel/spool";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.cache/ostrel/spool";
    return {};
}

// The directory last made. A job looks at its record on every page, so paths inside a directory
// already made skip the walk that makes it; whoever finds it gone makes it again.
std::mutex g_made_lock;
std::string g_made;

std::string KnownSpoolDirectory() {
    std::string dir = SpoolDirectoryName();
    {
        std::lock_guard<std::mutex> hold(g_made_lock);
        // Comparing with the name just read from the environment means a changed variable leads to
        // SpoolDirectory again.
        if (!dir.empty() && dir == g_made) return dir;
    }
    return SpoolDirectory();
}

std::string RecordPath(const std::string& dir, int id) { return dir + "/" + std::to_string(id) + ".job"; }
std::string RecordPath(int id) { return RecordPath(KnownSpoolDirectory(), id); }
std::string DeletedPath(int id) { return KnownSpoolDirectory() + "/" + std::to_string(id) + ".deleted"; }

// Signal 0 tests for the process without disturbing it, and EPERM means it exists under another
// user. Zero and negative pids would address process groups, so they count as dead.
bool ProcessAlive(long pid) { return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

}  // namespace

std::string SpoolDirectory() {
    std::string dir = SpoolDirectoryName();
    if (dir.empty() || !MakeDirs(dir, 0700)) return {};
    std::lock_guard<std::mutex> hold(g_made_lock);
    g_made = dir;
    return dir;
}

std::string SpoolFileName(int id, int part) {
    std::string name = SpoolDirectory() + "/" + std::to_string(id) + ".spl";
    // Part 0 of job 12 is 12.spl and part 1 is 12.spl.2; there is no 12.spl.1.
    if (part > 0) name += "." + std::to_string(part + 1);
    return name;
}

int NewJobId() {
    std::string dir = SpoolDirectory();
    if (dir.empty()) return 0;
    int next = 1;
    // ListJobs leaves out deleted jobs and records it cannot read, so this is a first guess: with
    // jobs 3 and 7 listed it tries 8, and goes on to 9 if 8.job exists.
    for (const JobRecord& j : ListJobs()) next = std::max(next, j.id + 1);
    for (int tries = 0; tries < 10000; ++tries, ++next) {
        // O_EXCL lets one process win a number when two try it together. The file stays empty
        // until the first WriteJobRecord.
        int fd = open(RecordPath(next).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            close(fd);
            return next;
        }
        if (errno != EEXIST) return 0;
    }
    errno = EEXIST;
    return 0;
}

bool WriteJobRecord(const JobRecord& job) {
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
    std::string text = v.dump() + "\n";
    std::string path = RecordPath(job.id);
    // In the same directory, so rename can replace the record in one step; the name ends in .tmp,
    // so ListJobs passes it by.
    std::string tmp = path + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 && errno == ENOENT) {
        // The directory has gone since it was made: make it again, as the first write did.
        path = RecordPath(SpoolDirectory(), job.id);
        tmp = path + ".tmp";
        fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // close and unlink may change errno, which the caller is to find as write left it.
            int e = errno;
            close(fd);
            unlink(tmp.c_str());
            errno = e;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (close(fd) != 0 || rename(tmp.c_str(), path.c_str()) != 0) {
        int e = errno;
        unlink(tmp.c_str());
        errno = e;
        return false;
    }
    return true;
}

std::optional<JobRecord> ReadJobRecord(int id) {
    std::ifstream in(RecordPath(id));
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    auto v = json::parse(ss.str());
    if (!v || !v->is_object()) return std::nullopt;
    JobRecord j;
    j.id = static_cast<int>(v->get("id").as_int());
    if (j.id != id) return std::nullopt;
    j.document = v->get("document").as_string();
    j.driver = v->get("driver").as_string();
    j.device = v->get("device").as_string();
    j.port = v->get("port").as_string();
    j.state = v->get("state").as_string();
    j.pid = static_cast<long>(v->get("pid").as_int());
    j.pages = static_cast<int>(v->get("pages").as_int());
    for (const json::Value& s : v->get("spool").items()) j.spool.push_back(s.as_string());
    j.error = v->get("error").as_string();
    return j;
}

void RemoveJobRecord(int id) {
    // The record goes before the mark: the other way round, a deleted job could show up in
    // ListJobs for a moment.
    unlink(RecordPath(id).c_str());
    unlink(DeletedPath(id).c_str());
}

std::vector<JobRecord> ListJobs() {
    std::vector<JobRecord> jobs;
    std::string dir = SpoolDirectory();
    DIR* d = dir.empty() ? nullptr : opendir(dir.c_str());
    if (!d) return jobs;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() < 5 || name.compare(name.size() - 4, 4, ".job") != 0) continue;
        std::string num = name.substr(0, name.size() - 4);
        // Nine digits at most keep atoi within an int.
        if (num.empty() || num.find_first_not_of("0123456789") != std::string::npos || num.size() > 9) continue;
        int id = std::atoi(num.c_str());
        auto j = ReadJobRecord(id);
        if (!j) continue;  // being claimed, or not ours to read
        if (JobDeleted(id)) continue;
        // Changed in the returned copy alone; the file keeps its state.
        if ((j->state == "spooling" || j->state == "delivering") && !ProcessAlive(j->pid)) j->state = "stale";
        jobs.push_back(*j);
    }
    closedir(d);
    std::sort(jobs.begin(), jobs.end(), [](const JobRecord& a, const JobRecord& b) { return a.id < b.id; });
    return jobs;
}

bool DeleteJob(int id) {
    auto j = ReadJobRecord(id);
    if (!j || JobDeleted(id)) return false;
    bool owned = (j->state == "spooling" || j->state == "delivering") && ProcessAlive(j->pid);
    if (owned) {
        int fd = open(DeletedPath(id).c_str(), O_WRONLY | O_CREAT, 0600);
        if (fd < 0) return false;
        close(fd);
        return true;
    }
    // Data first: if this is cut short, the record is still there to name the files and the job
    // can be deleted again.
    for (const std::string& s : j->spool) unlink(s.c_str());
    RemoveJobRecord(id);
    return true;
}

bool JobDeleted(int id) {
    struct stat st;
    return stat(DeletedPath(id).c_str(), &st) == 0;
}

}  // namespace print
