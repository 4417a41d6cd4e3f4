// qb6 check: the content check of report files, as lines of findings or as JSON, several
// files at a time on all cores.

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "base/terminal_text.h"
#include "check/report_check.h"
#include "cli/batch.h"
#include "cli/cli_support.h"
#include "cli/input_file.h"
#include "cli/json_text.h"
#include "cli/report_file_session.h"
#include "files/work_folder.h"

namespace qb6::cli {
namespace {

namespace fs = std::filesystem;

// Kept apart from 0, 1 and 2 of the shared exit codes, so a script can tell findings from a
// refused run or wrong usage.
constexpr int kExitWarnings = 3;
constexpr int kExitErrors = 4;

// One slot per input file, filled by the worker that checks it and read after the batch has ended.
struct FileResult {
    std::string path;
    int reports = 0;
    std::vector<check::Finding> findings;
};

// Position 0 marks a finding about the file as a whole, which gets no prefix. Otherwise the result
// reads "Zeugnis 3: ", with the pupil in brackets before the colon when the name is known.
std::string Where(const check::Finding& finding) {
    if (finding.position == 0) return "";
    std::string where = "Zeugnis " + std::to_string(finding.position);
    if (!finding.pupil.empty()) where += " (" + PrintableLine(finding.pupil) + ")";
    return where + ": ";
}

// Texts that stem from the report file pass through PrintableLine before they reach the output.
// The closing count line is written even when there are no findings.
void PrintLines(const FileResult& result) {
    for (const check::Finding& finding : result.findings) {
        Out() << result.path << ": " << Where(finding) << check::SeverityText(finding.severity)
              << ": " << PrintableLine(finding.text);
        if (!finding.field.empty()) Out() << " [" << PrintableLine(finding.field) << ']';
        Out() << '\n';
    }
    const check::FindingCounts counts = check::CountFindings(result.findings);
    Out() << result.path << ": " << result.reports << " Zeugnisse geprüft, " << counts.errors
          << " Fehler, " << counts.warnings << " Warnungen\n";
}

nlohmann::json FileJson(const FileResult& result) {
    nlohmann::json findings = nlohmann::json::array();
    for (const check::Finding& f : result.findings) {
        // nlohmann::json turns a braced list of pairs that each begin with a string into an
        // object, so this appends one object per finding. The texts go in as they are, without
        // PrintableLine.
        findings.push_back(
            {{"severity", f.severity == check::Severity::kError ? "error" : "warning"},
             {"kind", check::KindKey(f.kind)},
             {"position", f.position},
             {"report_id", f.report_id},
             {"pupil_id", f.pupil_id},
             {"pupil", f.pupil},
             {"field", f.field},
             {"text", f.text}});
    }
    const check::FindingCounts counts = check::CountFindings(result.findings);
    return {{"path", result.path},
            {"reports", result.reports},
            {"errors", counts.errors},
            {"warnings", counts.warnings},
            {"findings", std::move(findings)}};
}

// One file alone shows how far its reports are on a terminal; a batch shows files instead.
class ReportProgress {
  public:
    explicit ReportProgress(bool shown) : shown_(shown) {}
    ~ReportProgress() {
        // Goes back to the start of the line and erases it, so the results printed next do not
        // follow leftover progress text.
        if (shown_) std::cerr << "\r\033[K" << std::flush;
    }
    ReportProgress(const ReportProgress&) = delete;
    ReportProgress& operator=(const ReportProgress&) = delete;

    void Show(const std::string& path, int done, int total) const {
        // Writes to std::cerr directly: the work runs under an OutputCapture, and Err() would hold
        // the progress back until the file is finished.
        if (shown_)
            std::cerr << "\r\033[K" << fs::path(path).filename().string() << ": Zeugnis " << done
                      << " von " << total << std::flush;
    }

  private:
    bool shown_;
};

}  // namespace

// Runs in two phases: the batch fills one result per input, then this thread prints them all and
// derives the exit code from the totals.
int RunCheck(const Args& args) {
    ParsedArgs parsed = ParseArgs(args, {"--password"}, {"--json"});
    if (parsed.positionals.empty()) throw UsageError("Mindestens eine Zeugnisdatei angeben");
    const std::vector<std::string> inputs = ReportFileInputs(parsed.positionals).files;
    if (inputs.empty()) {
        PrintError("Keine Zeugnisdateien (*.qb6, *.qb5) gefunden");
        return kExitRefused;
    }
    const bool json = parsed.Has("--json");
    const std::vector<std::string> passwords = parsed.Values("--password");

    // Each report file is unpacked into a folder of its own inside this run's work folder.
    files::WorkFolder work_folder = files::WorkFolder::ForThisProcess();
    work_folder.Open();
    // Sized before the threads start, so each worker writes only to its own element and needs no
    // lock.
    std::vector<FileResult> results(inputs.size());
    {
        // Shown only for a single input, while the pool shows its own line only for more than one,
        // so the two never compete. The block ends before printing starts, which clears the line.
        const ReportProgress progress(inputs.size() == 1 && isatty(STDERR_FILENO) != 0);
        // Each call has a session of its own and a folder named i + 1, so inputs with the same
        // file name do not unpack over each other.
        RunBatch(inputs, [&](size_t i) {
            // The merge fields are all that the checks look at; a document that cannot be read
            // is a finding.
            ReportFileSession file(
                passwords, (fs::path(work_folder.Path()) / std::to_string(i + 1)).string(),
                FirstReport::kNotShown, DocumentUse::kMergeFields, DocumentWarnings::kNotPrinted);
            results[i].path = inputs[i];
            // TryOpen is handed over as a callback so that a refusal or an exception while opening
            // becomes a finding of this file. The progress callback always returns true, so it
            // never cuts the walk short.
            results[i].findings = check::CheckReportFile(
                file.Session(), [&] { return file.TryOpen(inputs[i]); },
                [&](const ReportSession&, int done, int total) {
                    progress.Show(inputs[i], done, total);
                    return true;
                });
            // Read here because the session ends with this call.
            results[i].reports = file.Session().RecordCount();
            return kExitOk;
        });
    }

    check::FindingCounts total;
    nlohmann::json files = nlohmann::json::array();
    for (const FileResult& result : results) {
        const check::FindingCounts counts = check::CountFindings(result.findings);
        total.errors += counts.errors;
        total.warnings += counts.warnings;
        // JSON is gathered into one object for the whole run and printed after the loop; lines are
        // printed file by file, in the order of the inputs.
        if (json)
            files.push_back(FileJson(result));
        else
            PrintLines(result);
    }
    if (json)
        Out() << JsonText(nlohmann::json{{"files", std::move(files)},
                                         {"errors", total.errors},
                                         {"warnings", total.warnings}})
              << '\n';
    // Errors outweigh warnings: 1 error and 5 warnings give 4, 5 warnings alone give 3, and no
    // findings give 0.
    if (total.errors > 0) return kExitErrors;
    return total.warnings > 0 ? kExitWarnings : kExitOk;
}

}  // namespace qb6::cli
