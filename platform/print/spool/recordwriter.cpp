// A job's record rewritten beside the job.
#include "platform/print/spool/recordwriter.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/print/spool/background.h"

namespace print {
namespace {

// The writers of this process, for its readers.
std::mutex g_writers_lock;
// Raw pointers that stay valid because the constructor adds each writer and the destructor takes
// it out, both under g_writers_lock.
std::vector<RecordWriter*> g_writers;

}  // namespace

// Keeps the registry locked through every Drain, so a writer cannot be destroyed halfway: its
// destructor waits at the same lock before it touches anything else.
void WaitForRecordsInWriting() {
    std::lock_guard<std::mutex> hold(g_writers_lock);
    for (RecordWriter* w : g_writers) w->Drain();
}

RecordWriter::RecordWriter(Write write) : write_(std::move(write)) {
    {
        std::lock_guard<std::mutex> hold(g_writers_lock);
        g_writers.push_back(this);
    }
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // no thread to be had: each record is written as it is asked for
    }
}

RecordWriter::~RecordWriter() {
    {
        std::lock_guard<std::mutex> hold(g_writers_lock);
        g_writers.erase(std::find(g_writers.begin(), g_writers.end(), this));
    }
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        quit_ = true;
        // Run looks at waiting_ before it leaves, so a record left here would still be written
        // before the join returned.
        waiting_.reset();
    }
    wake_.notify_one();
    thread_.join();
}

void RecordWriter::Submit(const JobRecord& job) {
    std::unique_lock<std::mutex> hold(lock_);
    if (error_) return;
    if (!thread_.joinable()) {
        if (int err = write_(job)) error_ = err, error_pages_ = job.pages;
        return;
    }
    waiting_ = job;
    hold.unlock();
    wake_.notify_one();
}

void RecordWriter::Run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [&] { return quit_ || waiting_; });
        if (!waiting_) return;
        // The record is moved out and busy_ set under one hold of the lock; otherwise Drain could
        // find neither set and return before the write.
        JobRecord job = std::move(*waiting_);
        waiting_.reset();
        busy_ = true;
        hold.unlock();
        int err = write_(job);
        hold.lock();
        busy_ = false;
        if (err && !error_) error_ = err, error_pages_ = job.pages;
        // Drops a record submitted during the failed write, which also lets Drain see the writer
        // idle.
        if (error_) waiting_.reset();
        written_.notify_all();
    }
}

bool RecordWriter::Drain(const std::function<bool()>& keep_going) {
    std::unique_lock<std::mutex> hold(lock_);
    auto idle = [&] { return !busy_ && !waiting_; };
    while (!idle()) {
        if (!keep_going) {
            written_.wait(hold, idle);
            break;
        }
        // half the interval: the waits before and after this one keep to it too
        if (written_.wait_for(hold, kServiceInterval / 2, idle)) break;
        // keep_going runs unlocked, so the thread can finish its write meanwhile and the callback
        // may itself call Submit or Failure.
        hold.unlock();
        bool go_on = keep_going();
        hold.lock();
        if (!go_on) return false;
    }
    return true;
}

int RecordWriter::Failure(int* pages) const {
    std::lock_guard<std::mutex> hold(lock_);
    if (pages) *pages = error_pages_;
    return error_;
}

}  // namespace print
