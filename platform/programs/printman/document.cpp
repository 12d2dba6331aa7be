// The document a job left behind: found, opened and checked.
#include "platform/programs/printman/document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/print/spool/fileidentity.h"

namespace printman {
namespace {

// Decides from a job's record whether it has a document to look at, then opens the files and tells
// their kind. OpenJobDocument starts with the verdict of WhyNoDocument, which lets through only
// delivered jobs that name a file and failed jobs that kept data. The checks are made on the open
// descriptor, not on the name, so a file renamed or replaced afterwards does not change what the
// caller reads.
bool IsCups(const std::string& delivered) { return delivered.rfind("cups:", 0) == 0; }

}  // namespace

std::vector<std::string> DeliveredFiles(const std::string& delivered) {
    std::vector<std::string> files;
    if (IsCups(delivered)) return files;
    for (size_t from = 0; from < delivered.size();) {
        size_t cut = delivered.find(';', from);
        if (cut == std::string::npos) cut = delivered.size();
        // Empty pieces are dropped, so "a.pdf;" gives one file. For "a-1.png;a-2.png" the cuts
        // fall at 7 and at 15, the string's size; from then becomes 16 and ends the loop.
        if (cut > from) files.push_back(delivered.substr(from, cut - from));
        from = cut + 1;
    }
    return files;
}

std::string WhyNoDocument(const print::JobRecord& j) {
    if (j.state == "delivered") {
        if (IsCups(j.delivered)) return "it went to a CUPS queue: there is no file of it here";
        if (DeliveredFiles(j.delivered).empty()) return "its record names no file";
        return "";
    }
    if (j.state == "failed") return j.spool.empty() ? "none of it was kept" : "";
    if (j.state == "stale") return "its program ended before the job did, so its document is not whole";
    return j.state == "delivering" ? "it is being delivered" : "it is still being spooled";
}

std::optional<JobDocument> OpenJobDocument(const print::JobRecord& j, std::string* why) {
    *why = WhyNoDocument(j);
    if (!why->empty()) return std::nullopt;
    JobDocument doc;
    bool kept = j.state == "failed";
    doc.paths = kept ? j.spool : DeliveredFiles(j.delivered);
    // Stamps are matched to paths by index below, so the counts must agree. Kept data has no stamp
    // to compare. paths[0] exists because WhyNoDocument has already refused an empty list.
    if (!kept && j.stamps.size() != doc.paths.size()) {
        *why = "its record does not say which file was delivered, so nothing tells that " + doc.paths[0] +
               " is the document printed";
        return std::nullopt;
    }
    for (size_t i = 0; i < doc.paths.size(); ++i) {
        const std::string& path = doc.paths[i];
        // Spooled data is only ever the spool folder's own file; a delivered file may be reached
        // through a link (a file port naming one), and its stamp says whether it is the one placed.
        int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (kept ? O_NOFOLLOW : 0);
        // O_NONBLOCK keeps the open from waiting for a writer if the name turns out to be a FIFO;
        // what was really opened is judged only afterwards, from its stamp.
        UniqueFd fd(open(path.c_str(), flags));
        if (!fd.valid()) {
            *why = errno == ENOENT ? path + " is no longer there"
                                   : path + " cannot be read (" + std::strerror(errno) + ")";
            return std::nullopt;
        }
        print::FileStamp now = print::StampOfFd(fd.get());
        if (!now.known()) {
            *why = path + " is not a plain file";
            return std::nullopt;
        }
        if (!kept && !(now == j.stamps[i])) {
            *why = path + " has been changed or replaced since it was printed";
            return std::nullopt;
        }
        doc.files.push_back(std::move(fd));
    }
    // Eight bytes are enough for the longest signature tested, PNG's. An empty file or a failed
    // read leaves head empty, which counts as Text. Only the first file is looked at, and pread
    // leaves its position where it was.
    std::string head(8, '\0');
    ssize_t n = pread(doc.files[0].get(), head.data(), head.size(), 0);
    head.resize(n > 0 ? static_cast<size_t>(n) : 0);
    doc.kind = KindOfContent(head);
    return doc;
}

DocumentKind KindOfContent(const std::string& head) {
    if (head.rfind("%PDF-", 0) == 0) return DocumentKind::Pdf;
    // This is looser than ReadDscHeader, which wants "%!PS": a document can be PostScript here and
    // still be refused when its pages are opened.
    if (head.rfind("%!", 0) == 0) return DocumentKind::PostScript;
    if (head.rfind("\x89PNG\r\n\x1a\n", 0) == 0) return DocumentKind::Png;
    return DocumentKind::Text;
}

bool CanView(DocumentKind kind, std::string* why) {
    if (kind != DocumentKind::Text) return true;
    // a text printer's plain text, or data of no kind the window knows
    *why = "it is no PDF, PostScript or PNG document, so there are no pictures of its pages";
    return false;
}

}  // namespace printman
