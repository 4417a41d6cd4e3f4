#pragma once
// The current report of a session laid out as pages: its document with the background
// picture of the variable "HG" looked up in the folder the session's tables were unpacked to.
// Printing, the class's PDF files and `qb6 render` all lay reports out here, so that they
// paint the same pages.

#include <memory>

#include "render/document_pages.h"
#include "report/report_session.h"

namespace qb6::render {

// As the viewer shows it, with the merge-field markers as `markers_shown` says.
std::unique_ptr<DocumentPages> ShownReportPages(const ReportSession& session,
                                                bool markers_shown = false);

// As it is printed: after the print merge pass, without markers.
std::unique_ptr<DocumentPages> PrintedReportPages(const ReportSession& session);

}  // namespace qb6::render
