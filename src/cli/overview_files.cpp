#include "cli/overview_files.h"

#include <filesystem>

#include "cli/batch.h"
#include "cli/cli_support.h"
#include "cli/report_file_session.h"
#include "files/work_folder.h"

namespace qb6::cli {

std::vector<FileOverview> OverviewsOfFiles(const std::vector<std::string>& inputs,
                                           const std::vector<std::string>& passwords) {
    files::WorkFolder work_folder = files::WorkFolder::ForThisProcess();
    work_folder.Open();
    std::vector<FileOverview> results(inputs.size());
    RunBatch(inputs, [&](size_t i) {
        // The merge fields are all that the overview reads; a document that cannot be read is
        // a finding.
        ReportFileSession file(
            passwords, (std::filesystem::path(work_folder.Path()) / std::to_string(i + 1)).string(),
            FirstReport::kNotShown, DocumentUse::kMergeFields, DocumentWarnings::kNotPrinted);
        results[i].path = inputs[i];
        results[i].overview =
            check::OverviewOfReportFile(file.Session(), [&] { return file.TryOpen(inputs[i]); });
        return kExitOk;
    });
    return results;
}

}  // namespace qb6::cli
