/*
 * Reads the class of an open report file into rows, findings and grades. OpenClassSession supplies
 * the session that both readers walk and then drop. A failure to open it comes back as a finding
 * in an otherwise empty overview, so the callers get a result to show; with no file open the
 * overview is simply empty.
 */
#include "app/class_overview.h"

#include "app/class_print.h"

#include <algorithm>

#include "base/cp1252.h"
#include "check/report_check.h"

namespace qb6::app {
namespace {

// Table texts are Windows-1252, while fromStdString expects UTF-8.
QString FromTable(const std::string& text) {
    return QString::fromStdString(Cp1252ToUtf8(text));
}

check::Finding UncheckableFile(const std::exception& error) {
    check::Finding finding;
    finding.text = "Die Zeugnisdatei kann nicht geprüft werden: " + check::ErrorText(error);
    return finding;
}

}  // namespace

// Empty when both parts are empty; one part alone stands without the comma.
QString PupilRow::Name() const {
    if (first_name.isEmpty()) return surname;
    if (surname.isEmpty()) return first_name;
    return surname + QStringLiteral(", ") + first_name;
}

bool ClassOverview::HasFindings(int position) const {
    return std::any_of(findings.begin(), findings.end(),
                       [position](const check::Finding& f) { return f.position == position; });
}

std::unique_ptr<ReportSession> OpenClassSession(ReportSession& shown) {
    if (!shown.IsOpen() || !shown.Kind()) return nullptr;
    auto session = std::make_unique<ReportSession>();
    // The passwords come before OpenTables, which needs them for protected tables.
    session->TableSession().AddPasswordsOf(shown.TableSession());
    session->OpenTables(shown.TableFolder(), *shown.Kind());
    return session;
}

ClassOverview ReadClassOverview(ReportSession& shown) {
    ClassOverview overview;
    std::unique_ptr<ReportSession> session;
    try {
        session = OpenClassSession(shown);
    } catch (const std::exception& error) {
        overview.findings.push_back(UncheckableFile(error));
        return overview;
    }
    if (!session) return overview;
    // One walk serves both results: the check returns the findings, while its callback adds a row
    // for each report it is handed. Returning true lets the walk go on.
    overview.findings = check::CheckReports(
        *session, [&](const ReportSession& report, int /*done*/, int /*total*/) {
            const PupilRecord& pupil = report.Schueler();
            overview.rows.push_back({report.RecNo(), FromTable(pupil.Name),
                                     FromTable(pupil.Vorname), FromTable(report.Zeugnis().Klasse),
                                     FromTable(report.FormType()), PupilPdfFileName(report)});
            return true;
        });
    return overview;
}

check::ClassOverview ReadGradeOverview(ReportSession& shown, const check::CheckProgress& progress) {
    check::ClassOverview overview;
    std::unique_ptr<ReportSession> session;
    try {
        session = OpenClassSession(shown);
    } catch (const std::exception& error) {
        overview.file_findings.push_back(UncheckableFile(error));
        return overview;
    }
    if (!session) return overview;
    // The tables are open already: nothing is left for the check to open.
    return check::OverviewOfReportFile(
        *session, [] { return std::optional<std::string>(); }, progress);
}

}  // namespace qb6::app
