// qb6 overview --xlsx in qb6-render: the spreadsheet of the class overviews. It lives here, with
// the other outputs that need libraries of their own, so that qb6 starts without them.

#include <algorithm>

#include "cli/cli_support.h"
#include "cli/input_file.h"
#include "cli/overview_files.h"
#include "cli/overview_sheet.h"
#include "files/work_folder.h"

namespace qb6::cli {

int RunOverviewFiles(const Args& args) {
    const ParsedArgs parsed = ParseArgs(args, kOverviewValuedOptions, kOverviewFlags);
    const std::optional<std::string> target = parsed.Value("--xlsx");
    if (parsed.positionals.empty()) throw UsageError("Mindestens eine Zeugnisdatei angeben");
    if (!target || target->empty()) throw UsageError("--xlsx braucht den Namen der Ausgabedatei");
    const std::vector<std::string> inputs = ReportFileInputs(parsed.positionals).files;
    if (inputs.empty()) {
        PrintError("Keine Zeugnisdateien (*.qb6, *.qb5) gefunden");
        return kExitRefused;
    }
    const std::vector<FileOverview> files = OverviewsOfFiles(inputs, parsed.Values("--password"));
    int code = kExitOk;
    for (const FileOverview& file : files) {
        if (!file.overview.rows.empty()) continue;
        for (const check::Finding& finding : file.overview.file_findings)
            PrintError(file.path + ": " + finding.text);
        code = kExitRefused;
    }
    if (std::none_of(files.begin(), files.end(),
                     [](const FileOverview& f) { return !f.overview.rows.empty(); }))
        return code;
    files::WorkFolder work_folder = files::WorkFolder::ForThisProcess();
    work_folder.Open();
    WriteOverviewSheet(files, *target, work_folder.Path());
    Err() << "Notenübersicht gespeichert: " << *target << '\n';
    return code;
}

}  // namespace qb6::cli
