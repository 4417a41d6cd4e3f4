/*
 * Lays a session's report out as pages, either as it stands or after the print merge pass. Both
 * ways share one helper, which sets picture folder and markers before it hands over the document.
 */
#include "render/report_pages.h"

#include "document/merge_pass.h"
#include "report/print_merge.h"

namespace qb6::render {
namespace {

std::unique_ptr<DocumentPages> LaidOut(const ReportSession& session, doc::Document document,
                                       bool markers_shown) {
    auto pages = std::make_unique<DocumentPages>();
    pages->SetPictureFolder(session.TableFolder());
    // Switched before the document comes, so that it is laid out once.
    pages->SetMarkersShown(markers_shown);
    pages->SetDocument(std::move(document));
    return pages;
}

}  // namespace

std::unique_ptr<DocumentPages> ShownReportPages(const ReportSession& session, bool markers_shown) {
    return LaidOut(session, session.Document(), markers_shown);
}

std::unique_ptr<DocumentPages> PrintedReportPages(const ReportSession& session) {
    doc::Document printed = session.Document();
    // The pass edits this local document in place, before it is moved into the pages.
    doc::RunMergePass(printed, PrintMergeCallback());
    return LaidOut(session, std::move(printed), false);
}

}  // namespace qb6::render
