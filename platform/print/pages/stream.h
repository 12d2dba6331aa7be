// A checked, buffered output stream onto one spool file: the first write error is kept, so that a
// page end or the document end reports it even when the writer ignored it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/print/spool/fileidentity.h"

namespace print {

class OutputStream {
public:
    OutputStream() = default;
    ~OutputStream();
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    // Creates the file afresh: a file or link left at that name is replaced, never written
    // through. False and Error() set on failure.
    bool Open(const std::string& path);
    bool Write(const void* data, size_t size);
    bool Write(const std::string& s) { return Write(s.data(), s.size()); }
    // Pushes buffered bytes to the file, so a full disk shows at the page end it belongs to.
    bool Flush();
    // Flushes, syncs to disk and closes.
    bool Close();

    bool ok() const { return error_ == 0; }
    int Error() const { return error_; }  // errno of the first failure, 0 when none
    // SP_OUTOFDISK for a full disk or a file size limit, SP_OUTOFMEMORY, else SP_ERROR; 0 when ok.
    int SpoolCode() const;
    const std::string& path() const { return path_; }
    // The file this stream made (after Prepend, the one that replaced it).
    const FileIdentity& identity() const { return identity_; }
    size_t written() const { return written_; }
    // Bytes written so far, buffered ones included: where the next write lands.
    size_t position() const { return written_ + buf_.size(); }
    // Puts `head` before everything written so far but the first `skip` bytes (a document whose
    // header depends on all its pages); the stream goes on at the end. False and the error kept on
    // failure.
    bool Prepend(const std::string& head, size_t skip = 0);
    // Writes `bytes` over what was written at `at`, which must all lie within the file. False and
    // the error kept on failure.
    bool Overwrite(size_t at, const std::string& bytes);
    // Appends bytes [from, to) of what was written so far once more. False and the error kept on
    // failure.
    bool AppendCopy(size_t from, size_t to);
    // The file goes to the disk as it grows, so that the sync at Close has little left to wait
    // for; for documents that Prepend seldom rewrites.
    void WriteBehind() { write_behind_ = true; }
    // Records a failure that happened outside the stream (e.g. an encoder out of memory).
    void Fail(int err) { if (!error_) error_ = err; }

private:
    int fd_ = -1;
    int error_ = 0;
    size_t written_ = 0;
    bool write_behind_ = false;
    size_t behind_ = 0;  // the bytes already handed to the disk's writeback
    std::string path_;
    FileIdentity identity_;
    std::vector<char> buf_;
};

// Maps an errno of spooling to the escape's error code.
int SpoolCodeForErrno(int err);

}  // namespace print
