#include "cli/report_file_session.h"

#include "cli/cli_support.h"
#include "cli/password_prompt.h"

namespace qb6::cli {

ReportFileSession::ReportFileSession(const std::vector<std::string>& passwords)
    : session_(std::make_unique<ReportSession>()) {
    session_->TableSession().SetPasswordRequest(MakePasswordRequest(passwords));
    session_->AddObserver(this);
}

ReportFileSession::~ReportFileSession() {
    session_->RemoveObserver(this);
}

bool ReportFileSession::Open(const std::string& path) {
    archive::OpenResult result = session_->Open(path);
    if (result.status == archive::OpenStatus::kFileMissing) {
        PrintError("Die Datei wurde nicht gefunden: " + path);
        return false;
    }
    if (!result.Opened()) {
        PrintError(result.message + ": " + path);
        return false;
    }
    return true;
}

void ReportFileSession::DocumentLoadFailed(const std::string& message, const std::string& detail) {
    std::string text = "Warnung: Zeugnis " + std::to_string(session_->RecNo()) + ": ";
    for (char c : message) {
        if (c == '\r') continue;
        text += c == '\n' ? ' ' : c;
    }
    PrintError(text + " (" + detail + ")");
}

}  // namespace qb6::cli
