#pragma once
// Opening a report file, the one way for every subcommand that reads one:
// the table passwords of "--password" (then a hidden prompt on a terminal), refusals as German
// messages, and the notice of a report whose document cannot be read as a warning on stderr.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "report/report_session.h"

namespace qb6::cli {

// Whether opening a file shows its first report (reads its document) or only opens the tables.
enum class FirstReport { kShown, kNotShown };

// Whether a report whose document cannot be read is named in a warning on stderr, or left to
// the command (which reports it its own way).
enum class DocumentWarnings { kPrinted, kNotPrinted };

class ReportFileSession : public ReportSessionObserver {
  public:
    // The tables are unpacked into `work_folder` when given, else into the process's own.
    explicit ReportFileSession(const std::vector<std::string>& passwords,
                               std::optional<std::string> work_folder = std::nullopt,
                               FirstReport first_report = FirstReport::kShown,
                               DocumentUse document_use = DocumentUse::kWhole,
                               DocumentWarnings document_warnings = DocumentWarnings::kPrinted);
    ~ReportFileSession() override;

    // Opens the file and shows its first report (unless told not to). Gives the German message
    // of a missing, unreadable or refused file, nothing when the file is open; archive and
    // engine errors are thrown.
    std::optional<std::string> TryOpen(const std::string& path);
    // TryOpen that prints the message and returns false.
    bool Open(const std::string& path);

    ReportSession& Session() { return *session_; }
    // What opening the archive found: its kind and members.
    const archive::OpenResult& Archive() const { return archive_; }

    void DocumentLoadFailed(const std::string& message, const std::string& detail) override;

  private:
    std::unique_ptr<ReportSession> session_;
    archive::OpenResult archive_;
    std::set<int> warned_reports_;
    bool warns_ = true;
};

}  // namespace qb6::cli
