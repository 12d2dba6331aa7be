// The user's spool directory and the job records in it, shared by every printing process and the
// Print Manager: ID.job (JSON state), ID.spl[.N] (spooled data), ID.deleted (deleted by the user).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace print {

struct JobRecord {
    int id = 0;
    std::string document;
    std::string driver;
    std::string device;
    std::string port;
    std::string state;  // "spooling", "delivering", "failed" (delivery failed; the spool data kept)
    long pid = 0;
    int pages = 0;
    std::vector<std::string> spool;  // the job's spool files
    std::string error;               // why the delivery failed
};

// ${XDG_RUNTIME_DIR or ~/.cache}/ostrel/spool (OST_SPOOL_DIR overrides), made mode 0700 when
// missing. Empty when it cannot be made.
std::string SpoolDirectory();

// Claims a fresh job id in the spool directory; 0 and errno set when that fails.
int NewJobId();
// Atomic replace of the job's record; false and errno set on failure.
bool WriteJobRecord(const JobRecord& job);
std::optional<JobRecord> ReadJobRecord(int id);
// Removes the record and the deleted mark (not the spool data).
void RemoveJobRecord(int id);
std::string SpoolFileName(int id, int part);

// Jobs in id order. A job whose process has gone while spooling shows as "stale".
std::vector<JobRecord> ListJobs();
// Marks a job deleted; its process notices at the next page end. A job nobody owns any more
// (failed delivery, dead process) is removed with its spool data at once. False: no such job.
bool DeleteJob(int id);
bool JobDeleted(int id);

}  // namespace print
