/*
 * Works out one overview per input in a batch, each job with its own session below a work folder
 * they share. A job writes only the result at its own index, which keeps the input order without a
 * lock.
 */
#include "cli/overview_files.h"

#include <filesystem>

#include "cli/batch.h"
#include "cli/cli_support.h"
#include "cli/password_prompt.h"
#include "files/work_folder.h"

namespace qb6::cli {

std::vector<FileOverview> OverviewsOfFiles(const std::vector<std::string>& inputs,
                                           const std::vector<std::string>& passwords) {
    files::WorkFolder work_folder = files::WorkFolder::ForThisProcess();
    work_folder.Open();
    // Sized before the jobs start, since growing it would move elements being written.
    std::vector<FileOverview> results(inputs.size());
    RunBatch(inputs, [&](size_t i) {
        ReportSessionOptions options;
        options.work_folder =
            (std::filesystem::path(work_folder.Path()) / std::to_string(i + 1)).string();
        options.document_use = DocumentUse::kMergeFields;  // all that the overview reads
        ReportSession session(options);
        session.TableSession().SetPasswordRequest(MakePasswordRequest(passwords));
        results[i].path = inputs[i];
        results[i].overview = check::OverviewOfReportFile(session, inputs[i]);
        return kExitOk;
    });
    return results;
}

}  // namespace qb6::cli
