/*
 * Wraps a report session for commands: the constructor installs the password request and registers
 * this object as observer, then opening a file turns refusals into messages. Documents that fail
 * to load come back through the observer call and become warnings. The destructor ends the
 * registration before the session is destroyed.
 */
#include "cli/report_file_session.h"

#include "cli/cli_support.h"
#include "cli/input_file.h"
#include "cli/password_prompt.h"

namespace qb6::cli {
namespace {

ReportSessionOptions Options(std::optional<std::string> work_folder, FirstReport first_report,
                             DocumentUse document_use) {
    ReportSessionOptions options;
    options.work_folder = std::move(work_folder);
    options.show_first_report = first_report == FirstReport::kShown;
    options.document_use = document_use;
    return options;
}

}  // namespace

ReportFileSession::ReportFileSession(const std::vector<std::string>& passwords,
                                     std::optional<std::string> work_folder,
                                     FirstReport first_report, DocumentUse document_use,
                                     DocumentWarnings document_warnings)
    : session_(std::make_unique<ReportSession>(
          Options(std::move(work_folder), first_report, document_use))),
      warns_(document_warnings == DocumentWarnings::kPrinted) {
    // Both must be in place before a file is opened, since opening may need a password and may
    // already load the first document.
    session_->TableSession().SetPasswordRequest(MakePasswordRequest(passwords));
    session_->AddObserver(this);
}

ReportFileSession::~ReportFileSession() {
    session_->RemoveObserver(this);
}

std::optional<std::string> ReportFileSession::TryOpen(const std::string& path) {
    if (auto problem = InputFileProblem(path)) return problem;
    // Stored before the status is checked, so Archive() also describes a refused file.
    archive_ = session_->Open(path);
    if (archive_.status == archive::OpenStatus::kFileMissing)
        return "Die Datei wurde nicht gefunden: " + path;
    if (!archive_.Opened()) return path + ": " + archive_.message;
    return std::nullopt;
}

bool ReportFileSession::Open(const std::string& path) {
    const std::optional<std::string> refusal = TryOpen(path);
    if (refusal) PrintError(*refusal);
    return !refusal;
}

void ReportFileSession::DocumentLoadFailed(const std::string& message, const std::string& detail) {
    if (!warns_) return;
    // Opening shows the first report and a command's walk shows it again: one warning each.
    if (!warned_reports_.insert(session_->RecNo()).second) return;
    // The message's lines on one line, each break a single blank.
    std::string text = "Warnung: Zeugnis " + std::to_string(session_->RecNo()) + ": ";
    // "A\r\nB" becomes "A B": the second break character finds a blank already at the end.
    for (char c : message) {
        if (c != '\r' && c != '\n')
            text += c;
        else if (text.back() != ' ')
            text += ' ';
    }
    // Cannot run past the fixed prefix, whose colon stops it even when the message is empty.
    while (text.back() == ' ')
        text.pop_back();
    PrintError(text + " (" + detail + ")");
}

}  // namespace qb6::cli
