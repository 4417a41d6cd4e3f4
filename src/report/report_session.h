#pragma once
// The report session: one opened report file, its two tables, the current report with its
// records, position and status texts and its document, and the moves between reports with
// the cursor rules that decide which arrow buttons are offered. It holds no windows: the
// viewer and the grade-file export follow it through observers.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/open_report.h"
#include "document/model.h"
#include "files/work_folder.h"
#include "report/clock.h"
#include "report/document_read_ahead.h"
#include "report/records.h"
#include "tables/session.h"
#include "tables/table.h"

namespace qb6 {

class ReportSession;

// Shown when a report's stored document cannot be read (lines end in CR LF).
inline constexpr char kDocumentLoadMessage[] =
    "Datenbankfehler:\r\n\r\nDas Zeugnis konnte nicht richtig gelesen werden.";

class ReportSessionObserver {
  public:
    virtual ~ReportSessionObserver() = default;
    // A report has been shown: records, texts and document are those of the current row.
    virtual void ReportShown(const ReportSession& /*session*/) {}
    // The current report's document could not be read; `message` is kDocumentLoadMessage,
    // `detail` the reader's or the engine's own text. The report shows an empty document.
    virtual void DocumentLoadFailed(const std::string& /*message*/, const std::string& /*detail*/) {
    }
};

struct ReportSessionOptions {
    Clock clock = SystemClock();
    archive::ArchiveSettings archive = archive::ArchiveSettings::FromEnvironment();
    // Where the table files are unpacked; default: this process's own work folder.
    std::optional<std::string> work_folder;
    // Whether opening shows the first report. A caller that only looks at the tables turns it
    // off: then no document is read until a report is shown.
    bool show_first_report = true;
    // What is kept of a report's document. A caller that needs only the merge fields (the
    // grade-file export of the command line) takes kMergeFields: Document() then stays empty.
    DocumentUse document_use = DocumentUse::kWhole;
};

class ReportSession {
  public:
    explicit ReportSession(ReportSessionOptions options = {});
    ~ReportSession();
    ReportSession(const ReportSession&) = delete;
    ReportSession& operator=(const ReportSession&) = delete;

    void AddObserver(ReportSessionObserver* observer);
    void RemoveObserver(ReportSessionObserver* observer);

    // The password list of the encrypted tables, and where a prompt hooks in.
    tables::Session& TableSession() { return table_session_; }

    // Opens a report file. A path that names no file changes nothing (kFileMissing). Otherwise
    // the open tables are closed and the work folder is emptied first; a refused file then
    // gives its status and German message and leaves no table open. On success both tables are
    // open on their first rows and the first report is shown. Throws the archive's error for a
    // damaged archive and the engine's error for a table that cannot be opened; either way
    // no table stays open.
    archive::OpenResult Open(const std::string& path);

    // Opens both tables of `kind` from `folder` (the second half of Open). Same guarantees.
    void OpenTables(const std::string& folder, archive::ReportKind kind);

    // Closes both tables and deletes the work folder.
    void Close();

    bool IsOpen() const { return reports_.has_value(); }
    // The folder the open tables were read from (the work folder after Open): where the
    // pictures named by a document's variables are looked for. Empty when no file is open.
    const std::string& TableFolder() const { return table_folder_; }
    std::optional<archive::ReportKind> Kind() const { return kind_; }

    // Fills the records for the report table's current row, finds the pupil, builds the
    // position and status texts and loads the document; nothing when no table is open. A
    // missing column throws (the records then hold what was read before it).
    void ShowCurrentReport();

    // "nächstes Zeugnis" / "vorheriges Zeugnis": unless at EOF (BOF), move and show; then the
    // arrow buttons follow the cursor's BOF and EOF flags.
    void ShowNext();
    void ShowPrior();
    // The first and the last report (keys of the viewer): move there and show it; the arrow
    // buttons then follow the cursor as after ShowNext and ShowPrior.
    void ShowFirst();
    void ShowLast();
    // Moves to the report at `position` (from 1, in the report table's order) and shows it, as
    // a pick from a list of all reports does; afterwards both arrow buttons are offered, as
    // after any move that shows a report. A position outside 1 … RecordCount() changes
    // nothing and gives false.
    bool ShowReportAt(int position);
    bool CanStepBack() const { return can_step_back_; }
    bool CanStepForward() const { return can_step_forward_; }

    // Raw cursor moves of the report table for walking all reports (the export); they show
    // nothing. A closed table is at BOF and EOF.
    void CursorFirst();
    void CursorNext();
    bool CursorEof() const;
    // Reads the documents of the reports that follow on `workers` threads of their own while
    // the caller walks the reports in order (CursorNext, ShowCurrentReport), as the export
    // does; 0 ends that, and each document is read when its report is shown. Closing the
    // tables ends it too.
    void ReadDocumentsAhead(unsigned workers);

    // Position of the current report (1-based) and number of reports; 0 when none is open.
    int RecNo() const;
    int RecordCount() const;

    const ReportRecord& Zeugnis() const { return zeugnis_; }
    const PupilRecord& Schueler() const { return schueler_; }
    // The current report's column "SchuelerID", and whether the pupil table has that pupil.
    int32_t PupilId() const { return pupil_id_; }
    bool PupilFound() const { return pupil_found_; }
    // "Zeugnis 3 von 27" and the status line, UTF-8.
    const std::string& PositionText() const { return position_text_; }
    const std::string& StatusText() const { return status_text_; }
    // The current report's column "Formulartyp", Windows-1252.
    const std::string& FormType() const { return form_type_; }
    // The current report's stored document ("Zeugnisdaten") as it lies in the table.
    std::string StoredDocument() const;
    // The current report's document; empty unless the report is of form type "QBZ" and its
    // document was read (HasDocument), and with DocumentUse::kMergeFields.
    const doc::Document& Document() const { return document_; }
    bool HasDocument() const { return has_document_; }
    // The merge fields of the current report's document, with either DocumentUse (of a whole
    // document gathered when first asked: the viewer seldom asks).
    const doc::MergeFields& MergeFields() const;

    double Today() const;

    // The open tables; null while none is open.
    const tables::Table* PupilTable() const { return pupils_ ? &*pupils_ : nullptr; }
    const tables::Table* ReportTable() const { return reports_ ? &*reports_ : nullptr; }

  private:
    void CloseTables();
    void ShowDocument(const std::string& form_type);
    void UpdateArrowButtons();

    ReportSessionOptions options_;
    std::unique_ptr<files::WorkFolder> work_folder_;
    tables::Session table_session_;
    std::optional<tables::Table> pupils_;
    std::optional<tables::Table> reports_;
    std::optional<archive::ReportKind> kind_;
    std::string table_folder_;
    std::unique_ptr<DocumentReadAhead> read_ahead_;  // while the export walks the reports
    std::vector<ReportSessionObserver*> observers_;

    ReportRecord zeugnis_;
    PupilRecord schueler_;
    int32_t pupil_id_ = 0;
    bool pupil_found_ = false;
    std::string position_text_;
    std::string status_text_;
    std::string form_type_;
    doc::Document document_;
    mutable std::optional<doc::MergeFields> merge_fields_;  // none: not gathered yet
    bool has_document_ = false;
    // The position whose document document_ is: showing it again reads nothing (0: none).
    int document_position_ = 0;
    bool can_step_back_ = false;
    bool can_step_forward_ = false;
};

}  // namespace qb6
