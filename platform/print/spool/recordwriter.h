// The rewrites of a running job's record on a thread of their own, so that the sync of each
// (milliseconds on a busy disk) holds up no stage of the job: one write at a time, the newest
// record asked for taking the place of one still waiting. What this process reads of the spool
// folder waits for them, so that it reads what it wrote.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/print/spool/spooldir.h"

namespace print {

class RecordWriter {
public:
    // Writes one record in place; 0 or an errno.
    using Write = std::function<int(const JobRecord&)>;

    explicit RecordWriter(Write write);
    // Drops the record still waiting and waits for the one being written.
    ~RecordWriter();
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // Asks for the record to be written; a record asked for earlier and not begun yet is dropped.
    // Nothing more is written once a write failed. Without a thread (none could be made) it is
    // written here.
    void Submit(const JobRecord& job);
    // Waits until what was asked for is written. `keep_going` is asked at least every
    // kServiceInterval meanwhile; false when it answered false (the write goes on).
    bool Drain(const std::function<bool()>& keep_going = {});
    // The errno of the first failed write, with the page count of its record; 0 when none failed.
    int Failure(int* pages) const;

private:
    void Run();

    Write write_;
    mutable std::mutex lock_;
    std::condition_variable wake_, written_;
    std::optional<JobRecord> waiting_;
    bool busy_ = false, quit_ = false;
    int error_ = 0, error_pages_ = 0;
    std::thread thread_;
};

// Waits until the records asked for in this process are written.
void WaitForRecordsInWriting();

}  // namespace print
