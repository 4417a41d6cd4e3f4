#pragma once
// Opening a report file for the subcommands that walk its reports (list, export, fields):
// the table passwords of "--password" (then a hidden prompt on a terminal), refusals as German
// messages, and the notice of a report whose document cannot be read as a warning on stderr.

#include <memory>
#include <string>
#include <vector>

#include "report/report_session.h"

namespace qb6::cli {

class ReportFileSession : public ReportSessionObserver {
  public:
    explicit ReportFileSession(const std::vector<std::string>& passwords);
    ~ReportFileSession() override;

    // Opens the file and shows its first report. Prints the message of a missing or refused
    // file and returns false; archive and engine errors are thrown.
    bool Open(const std::string& path);

    ReportSession& Session() { return *session_; }

    void DocumentLoadFailed(const std::string& message, const std::string& detail) override;

  private:
    std::unique_ptr<ReportSession> session_;
};

}  // namespace qb6::cli
