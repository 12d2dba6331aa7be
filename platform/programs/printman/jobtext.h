// How the Print Manager words a job: one line for the list, the whole of it for the selected one.
#pragma once

#include <string>

#include "platform/print/spool/spooldir.h"

namespace printman {

// Where a delivered document went: its files, or the CUPS queue and the job there.
std::string WhereTo(const std::string& delivered);
// "12  notes.txt  (PDF Printer on PDF:)  delivered, 3 pages to /home/u/Printed/notes.pdf"
std::string Summary(const print::JobRecord& j);
// Everything known of the job, in sentences.
std::string Details(const print::JobRecord& j);

}  // namespace printman
