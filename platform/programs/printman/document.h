// The document a job left behind, for View and Open: its files, when they are there and still the
// job's, and what kind of document they hold.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/print/spool/spooldir.h"
#include "platform/programs/printman/uniquefd.h"

namespace printman {

enum class DocumentKind { Pdf, PostScript, Png, Text };

struct JobDocument {
    DocumentKind kind = DocumentKind::Text;
    std::vector<std::string> paths;  // one file, or one a page (the image printer)
    std::vector<UniqueFd> files;     // open on each path, checked to be the job's
};

// The files a delivered job's record names ("a.pdf", or "a-1.png;a-2.png"); none for a CUPS queue.
std::vector<std::string> DeliveredFiles(const std::string& delivered);
// Why a job has no document file to look at, from its record alone: it went to a CUPS queue, or it
// is not finished. Empty when it may have one.
std::string WhyNoDocument(const print::JobRecord& j);
// Opens the job's document: a delivered job's files, if each still has the stamp the spooler took
// when it placed it, or a kept job's spooled data. nullopt, with the reason in *why, otherwise.
std::optional<JobDocument> OpenJobDocument(const print::JobRecord& j, std::string* why);
// Whether View can draw the pages of such a document; the reason in *why when not.
bool CanView(DocumentKind kind, std::string* why);
// The kind of document that starts with these bytes.
DocumentKind KindOfContent(const std::string& head);

}  // namespace printman
