/*
 * Turns a report file into one flat list of findings. CheckReportFile opens the file through the
 * caller's callback and hands the session to CheckReports, which moves the cursor, has each report
 * shown and passes it to CheckShownReport. A document that fails to load does not stop the walk:
 * the session tells an observer, whose text goes into that report's findings. An exception does
 * stop it and becomes one more finding after those already gathered.
 */
#include "check/report_check.h"

#include <exception>
#include <map>
#include <set>
#include <unordered_map>

#include "base/cp1252.h"
#include "base/text_token.h"
#include "check/field_check.h"
#include "document/queries.h"
#include "report/document_read_ahead.h"

namespace qb6::check {
namespace {

// Collects the reader's message of a document that cannot be read while the walk shows it.
class LoadErrorWatch : public ReportSessionObserver {
  public:
    explicit LoadErrorWatch(ReportSession& session) : session_(session) {
        session_.AddObserver(this);
    }
    ~LoadErrorWatch() override { session_.RemoveObserver(this); }
    // The session is given this object's address, which the destructor takes back. A copy would
    // remove itself without ever having been added, so copying is ruled out.
    LoadErrorWatch(const LoadErrorWatch&) = delete;
    LoadErrorWatch& operator=(const LoadErrorWatch&) = delete;

    void DocumentLoadFailed(const std::string& /*message*/, const std::string& detail) override {
        // An empty detail is replaced so that the finding's sentence does not break off after its
        // colon.
        error_ = detail.empty() ? "unbekannter Fehler" : detail;
    }
    // The message of the report shown last, and forget it for the next one.
    std::string Take() { return std::exchange(error_, {}); }

  private:
    ReportSession& session_;
    // Holds text only between a failed load and the next Take(); a second failure in between
    // replaces the first.
    std::string error_;
};

// For failures of the file as a whole: position and IDs keep the defaults of Finding. A caller
// that knows the report sets the position afterwards, as the catch block of CheckReports does.
Finding FileFinding(std::string text) {
    Finding finding;
    finding.severity = Severity::kError;
    finding.kind = FindingKind::kFileUnreadable;
    finding.text = std::move(text);
    return finding;
}

std::string Quoted(std::string_view text) {
    return "„" + std::string(text) + "“";
}

// `report` is a template with position, IDs and pupil filled in; each finding starts as a copy of
// it, so only severity, kind, field and text are set here.
void CheckMergeFields(const doc::MergeFields& fields, const Finding& report,
                      std::vector<Finding>& findings) {
    const std::unordered_map<std::string, std::string>& texts = fields.texts;
    std::set<std::string> seen;
    bool any_report_field = false;
    // The body is printed first; a field that occurs several times prints its first text.
    for (const std::string& name : fields.names) {
        const std::string folded = doc::FoldedName(name);
        // Names are compared in folded form, so spellings that fold alike count as one field and
        // are checked once. The finding keeps the spelling met first.
        if (!seen.insert(folded).second) continue;
        // Noted before the check's early `continue`, so that a field without a finding still marks
        // the document as a report form.
        if (TextToken(name, '@', 2) == "zeugnis") any_report_field = true;
        const auto text = texts.find(folded);
        // The texts are keyed by folded name. A field without an entry is checked like one whose
        // text is empty.
        std::optional<FieldFinding> found =
            CheckMergeField(name, text == texts.end() ? std::string() : text->second);
        if (!found) continue;
        Finding finding = report;
        finding.severity = found->severity;
        finding.kind = found->kind;
        finding.field = name;
        finding.text = std::move(found->text);
        findings.push_back(std::move(finding));
    }
    // Also reached when the document has no merge fields at all, since the loop then never sets
    // the flag.
    if (!any_report_field) {
        Finding finding = report;
        finding.severity = Severity::kWarning;
        finding.kind = FindingKind::kNotAReportForm;
        finding.field = "Zeugnisdaten";
        finding.text = "Das Zeugnisdokument enthält keine Datenfelder des Zeugnisses.";
        findings.push_back(std::move(finding));
    }
}

}  // namespace

// Expects the report to be shown already. The record's own fields are checked first and the
// document last, and one fault does not hide the next: a report without pupil, class and half-year
// gives three findings before its document is looked at.
std::vector<Finding> CheckShownReport(const ReportSession& session, const std::string& load_error) {
    std::vector<Finding> findings;
    Finding report;
    report.position = session.RecNo();
    report.report_id = session.Zeugnis().ID;
    report.pupil_id = session.PupilId();
    // The pupil record is read only when one was found; otherwise the name in the findings stays
    // empty.
    if (session.PupilFound()) {
        const PupilRecord& pupil = session.Schueler();
        report.pupil = Cp1252ToUtf8(pupil.Vorname + " " + pupil.Name);
    }
    auto add = [&](Severity severity, FindingKind kind, const char* field, std::string text) {
        Finding finding = report;
        finding.severity = severity;
        finding.kind = kind;
        finding.field = field;
        finding.text = std::move(text);
        findings.push_back(std::move(finding));
    };

    if (!session.PupilFound())
        add(Severity::kError, FindingKind::kNoPupil, "SchuelerID",
            "Zum Zeugnis gibt es keinen Schüler mit der ID " + std::to_string(session.PupilId()) +
                ".");
    const ReportRecord& zeugnis = session.Zeugnis();
    // npos comes back for an empty text as well as for one made only of spaces, so both count as
    // missing.
    if (zeugnis.Klasse.find_first_not_of(' ') == std::string::npos)
        add(Severity::kError, FindingKind::kMissingClass, "Klasse", "Die Klasse fehlt.");
    if (zeugnis.Schuljahr.find_first_not_of(' ') == std::string::npos)
        add(Severity::kError, FindingKind::kMissingSchoolYear, "Schuljahr", "Das Schuljahr fehlt.");
    // 0 stands for a half-year not filled in. Another wrong value, such as 3, gives the same kind
    // of finding but quotes the number.
    if (zeugnis.Halbjahr == 0)
        add(Severity::kError, FindingKind::kMissingHalfYear, "Halbjahr", "Das Halbjahr fehlt.");
    else if (zeugnis.Halbjahr != 1 && zeugnis.Halbjahr != 2)
        add(Severity::kError, FindingKind::kMissingHalfYear, "Halbjahr",
            "Das Halbjahr " + Quoted(std::to_string(zeugnis.Halbjahr)) + " ist weder 1 noch 2.");

    // The form type is asked first: a form that carries no document gets this one finding rather
    // than a complaint about an unreadable document. Merge fields are read only once a document is
    // known to be there.
    if (!CarriesDocument(session.FormType())) {
        add(Severity::kError, FindingKind::kNotAReportForm, "Formulartyp",
            "Der Formulartyp " + Quoted(Cp1252ToUtf8(session.FormType())) +
                " ist kein Zeugnisformular: Einzeln gezeigt und gedruckt wird eine leere Seite; "
                "beim Drucken und Speichern aller Zeugnisse wird es ausgelassen.");
    } else if (!session.HasDocument()) {
        add(Severity::kError, FindingKind::kUnreadableDocument, "Zeugnisdaten",
            "Das Zeugnisdokument kann nicht gelesen werden: " + load_error);
    } else {
        CheckMergeFields(session.MergeFields(), report, findings);
    }
    return findings;
}

std::vector<Finding> CheckReports(ReportSession& session, const CheckProgress& progress) {
    std::vector<Finding> findings;
    if (!session.IsOpen()) return findings;
    // Must be listening before the first report is shown, or that report's load error would be
    // lost.
    LoadErrorWatch watch(session);
    // Maps a pupil's ID to the record number of the first report seen for it.
    std::map<int32_t, int> first_report_of_pupil;
    const int total = session.RecordCount();
    int done = 0;
    try {
        for (session.CursorFirst(); !session.CursorEof(); session.CursorNext()) {
            session.ShowCurrentReport();
            // Taking the message straight after showing ties it to this report and leaves nothing
            // behind for the next one.
            std::vector<Finding> report = CheckShownReport(session, watch.Take());
            findings.insert(findings.end(), report.begin(), report.end());
            // Reports without a pupil stay out of the comparison; they already have a finding of
            // their own.
            if (session.PupilFound()) {
                auto [first, inserted] =
                    first_report_of_pupil.emplace(session.PupilId(), session.RecNo());
                // emplace leaves an existing entry alone, so later reports all point to the first:
                // with reports 2, 5 and 9 for one pupil, 5 and 9 each name 2.
                if (!inserted) {
                    Finding duplicate;
                    duplicate.severity = Severity::kWarning;
                    duplicate.kind = FindingKind::kDuplicatePupil;
                    duplicate.position = session.RecNo();
                    duplicate.report_id = session.Zeugnis().ID;
                    duplicate.pupil_id = session.PupilId();
                    duplicate.pupil =
                        Cp1252ToUtf8(session.Schueler().Vorname + " " + session.Schueler().Name);
                    duplicate.field = "SchuelerID";
                    duplicate.text = "Der Schüler hat schon das Zeugnis " +
                                     std::to_string(first->second) + " in dieser Datei.";
                    findings.push_back(std::move(duplicate));
                }
            }
            // Comes after the duplicate check, so stopping here keeps every finding of the current
            // report.
            if (progress && !progress(session, ++done, total)) break;
        }
    } catch (const std::exception& error) {
        // The cursor has not moved since the failure, so RecNo() is used to name the report
        // concerned.
        Finding finding = FileFinding("Das Zeugnis " + std::to_string(session.RecNo()) +
                                      " kann nicht gelesen werden: " + ErrorText(error));
        finding.position = session.RecNo();
        findings.push_back(std::move(finding));
    }
    return findings;
}

std::vector<Finding> CheckReportFile(ReportSession& session, const OpenReportFile& open,
                                     const CheckProgress& progress) {
    try {
        // Only opening is guarded here, because CheckReports turns exceptions of its walk into
        // findings itself.
        if (const std::optional<std::string> refusal = open()) return {FileFinding(*refusal)};
    } catch (const std::exception& error) {
        return {FileFinding("Die Zeugnisdatei kann nicht geöffnet werden: " + ErrorText(error))};
    }
    return CheckReports(session, progress);
}

}  // namespace qb6::check
