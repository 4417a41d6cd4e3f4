/*
 * Keeps the cursor of the report table and everything derived from its current row in step. Open
 * unpacks a file and hands the folder to OpenTables; each move then places the cursor and calls
 * ShowCurrentReport, which refills the records, texts and document and notifies the observers
 * last. The raw cursor moves skip that step, so after them the records still belong to the report
 * shown before. An open report table implies an open pupil table, which is why most methods test
 * only `reports_`.
 */
#include "report/report_session.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "base/cp1252.h"

namespace qb6 {
namespace {

// The name the table engine's messages give each table.
const tables::OpenOptions kPupilTableOptions{"tbImportSchueler"};
const tables::OpenOptions kReportTableOptions{"tbImportZeugnisse"};

}  // namespace

ReportSession::ReportSession(ReportSessionOptions options) : options_(std::move(options)) {
    zeugnis_.Clear(Today());
    schueler_.Clear(Today());
}

ReportSession::~ReportSession() {
    Close();
}

void ReportSession::AddObserver(ReportSessionObserver* observer) {
    observers_.push_back(observer);
}

// Drops every registration of the pointer. Observers are called while the list is being iterated,
// so a callback must not add or remove any.
void ReportSession::RemoveObserver(ReportSessionObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

double ReportSession::Today() const {
    return options_.clock();
}

archive::OpenResult ReportSession::Open(const std::string& path) {
    std::error_code error;
    // The error_code overload reports a failed check as "does not exist" instead of throwing, and
    // the tables open so far stay open.
    if (path.empty() || !std::filesystem::exists(path, error)) return {};
    // The tables must be closed before their files in the work folder are replaced.
    CloseTables();
    // Created at the first successful check of a path and reused by later calls, also after Close.
    if (!work_folder_) {
        work_folder_ =
            options_.work_folder
                ? std::make_unique<files::WorkFolder>(*options_.work_folder)
                : std::make_unique<files::WorkFolder>(files::WorkFolder::ForThisProcess());
    }
    archive::OpenResult result = archive::OpenReportArchive(path, *work_folder_, options_.archive);
    if (result.Opened()) OpenTables(work_folder_->Path(), *result.kind);
    return result;
}

void ReportSession::OpenTables(const std::string& folder, archive::ReportKind kind) {
    CloseTables();
    try {
        // The pupil table comes first because `reports_` marks the session as open and
        // ShowCurrentReport then uses `pupils_` unchecked.
        pupils_.emplace(tables::Table::Open(folder, archive::PupilTableName(kind), table_session_,
                                            kPupilTableOptions));
        pupils_->First();
        reports_.emplace(tables::Table::Open(folder, archive::ReportTableName(kind), table_session_,
                                             kReportTableOptions));
        reports_->First();
    } catch (...) {
        // If the report table fails, the pupil table is already open; closing both keeps the pair
        // together.
        CloseTables();
        throw;
    }
    // Set before the first report is shown, so that an observer called from there already sees the
    // kind and the folder.
    kind_ = kind;
    table_folder_ = folder;
    if (options_.show_first_report) ShowCurrentReport();
}

void ReportSession::CloseTables() {
    read_ahead_.reset();
    // Without this, the first report of the next file would pass for position 1 of this one and
    // keep the old document. Records and texts are left as last shown.
    document_position_ = 0;
    reports_.reset();
    pupils_.reset();
    kind_.reset();
    table_folder_.clear();
}

void ReportSession::Close() {
    CloseTables();
    if (work_folder_) work_folder_->Delete();
}

// The order matters: the record is cleared before reading, so a column that throws leaves no
// values of the previous report behind it, and observers are called only when all parts match the
// row.
void ReportSession::ShowCurrentReport() {
    if (!reports_) return;
    tables::Table& t = *reports_;
    const double today = Today();
    zeugnis_.Clear(today);
    pupil_id_ = 0;
    pupil_found_ = false;
    zeugnis_.ID = t.FieldByName("ID").AsInteger();
    zeugnis_.Schuljahr = t.FieldByName("Schuljahr").AsString();
    zeugnis_.Halbjahr = t.FieldByName("Halbjahr").AsInteger();
    zeugnis_.Klasse = t.FieldByName("Klasse").AsString();
    zeugnis_.Bundesland = t.FieldByName("Bundesland").AsString();
    zeugnis_.Schulform = t.FieldByName("Schulform").AsString();
    zeugnis_.Stufe = t.FieldByName("Stufe").AsInteger();
    zeugnis_.Ausstellungsdatum = t.FieldByName("Ausstellungsdatum").AsDateTime();

    pupil_id_ = t.FieldByName("SchuelerID").AsInteger();
    pupil_found_ = schueler_.LoadPupil(*pupils_, pupil_id_, today);

    position_text_ =
        "Zeugnis " + std::to_string(t.RecNo()) + " von " + std::to_string(t.RecordCount());
    // SID comes from the loaded pupil record, not from the report's column: if SchuelerID is 57
    // and no such pupil exists, `pupil_id_` stays 57 while the line shows SID 0 and an empty name.
    std::string status = " Zeugnis:  " + t.FieldByName("Halbjahr").AsString() + ". Halbjahr " +
                         t.FieldByName("Schuljahr").AsString() +
                         "    Stufe: " + t.FieldByName("Schulform").AsString() + " " +
                         t.FieldByName("Stufe").AsString() +
                         "     Klasse: " + t.FieldByName("Klasse").AsString() +
                         "    ZID: " + std::to_string(t.FieldByName("ID").AsInteger()) +
                         "    SID: " + std::to_string(schueler_.ID) + "  (" + schueler_.Vorname +
                         " " + schueler_.Name + ")";
    // The column texts are Windows-1252 and the literals plain ASCII, so the joined line can be
    // converted in one go.
    status_text_ = Cp1252ToUtf8(status);

    form_type_ = t.FieldByName("Formulartyp").AsString();
    ShowDocument(form_type_);

    // Any shown report offers both arrows; ShowNext, ShowPrior, ShowFirst and ShowLast narrow this
    // afterwards, so observers of ReportShown still see both offered.
    can_step_back_ = true;
    can_step_forward_ = true;
    for (ReportSessionObserver* observer : observers_)
        observer->ReportShown(*this);
}

// A report that carries no stored document shows an empty one, so no report is ever shown with
// the previous report's document.
void ReportSession::ShowDocument(const std::string& form_type) {
    const int position = reports_->RecNo();
    // The tables are only read: the document read for this row is still its document (as the
    // export walk shows the report that opening showed). A document that could not be read is
    // read again, so that a password given since counts.
    if (has_document_ && document_position_ == position && CarriesDocument(form_type)) return;
    document_ = doc::Document{};
    merge_fields_.reset();
    has_document_ = false;
    document_position_ = 0;
    if (!CarriesDocument(form_type)) return;
    std::optional<ReadDocument> ahead;
    if (read_ahead_) ahead = read_ahead_->Take(position);
    // A document not delivered by the read-ahead is read here from the open table, so the walk
    // works with or without worker threads.
    ReadDocument read =
        ahead ? std::move(*ahead) : ReadStoredDocument(*reports_, options_.document_use);
    // The document stays empty and the position 0; ShowCurrentReport goes on, so observers get
    // ReportShown after this failure message.
    if (read.error) {
        for (ReportSessionObserver* observer : observers_)
            observer->DocumentLoadFailed(kDocumentLoadMessage, *read.error);
        return;
    }
    document_ = std::move(read.document);
    // For a whole document the fields stay unset and MergeFields gathers them on first use.
    if (options_.document_use == DocumentUse::kMergeFields)
        merge_fields_ = std::move(read.merge_fields);
    has_document_ = true;
    document_position_ = position;
}

// Caches its result in a mutable member. The reference holds only until another report's document
// replaces this one.
const doc::MergeFields& ReportSession::MergeFields() const {
    if (!merge_fields_) merge_fields_ = doc::MergeFieldsOf(document_);
    return *merge_fields_;
}

void ReportSession::ReadDocumentsAhead(unsigned workers) {
    // An earlier read-ahead ends before a new one starts; with 0 workers none follows.
    read_ahead_.reset();
    if (workers == 0 || !reports_) return;
    read_ahead_ = std::make_unique<DocumentReadAhead>(
        table_folder_, archive::ReportTableName(*kind_), table_session_, kReportTableOptions,
        options_.document_use, workers);
}

std::string ReportSession::StoredDocument() const {
    return reports_ ? reports_->FieldByName("Zeugnisdaten").AsString() : std::string();
}

void ReportSession::ShowNext() {
    if (!CursorEof()) {
        reports_->Next();
        ShowCurrentReport();
    }
    UpdateArrowButtons();
}

void ReportSession::ShowPrior() {
    // A closed table counts as being at BOF, so nothing moves and both arrows end up off.
    if (!(reports_ ? reports_->Bof() : true)) {
        reports_->Prior();
        ShowCurrentReport();
    }
    UpdateArrowButtons();
}

void ReportSession::ShowFirst() {
    if (!reports_) return;
    reports_->First();
    ShowCurrentReport();
    UpdateArrowButtons();
}

void ReportSession::ShowLast() {
    if (!reports_) return;
    // Steps until the cursor raises EOF, not just to the last row number, so that
    // UpdateArrowButtons switches the forward arrow off.
    while (!reports_->Eof())
        reports_->Next();
    ShowCurrentReport();
    UpdateArrowButtons();
}

bool ReportSession::ShowReportAt(int position) {
    if (!reports_ || position < 1 || position > reports_->RecordCount()) return false;
    // Restarts from the top when that is the shorter way: from report 20 to 5 it takes First and 4
    // steps instead of 15 back, while 12 is reached by 8 steps back.
    if (position < reports_->RecNo() / 2) reports_->First();
    // The EOF and BOF tests end the loops if the cursor can go no further.
    while (reports_->RecNo() < position && !reports_->Eof())
        reports_->Next();
    while (reports_->RecNo() > position && !reports_->Bof())
        reports_->Prior();
    ShowCurrentReport();
    return true;
}

void ReportSession::UpdateArrowButtons() {
    can_step_back_ = reports_ && !reports_->Bof();
    can_step_forward_ = reports_ && !reports_->Eof();
}

void ReportSession::CursorFirst() {
    if (reports_) reports_->First();
}

void ReportSession::CursorNext() {
    if (reports_) reports_->Next();
}

bool ReportSession::CursorEof() const {
    return reports_ ? reports_->Eof() : true;
}

int ReportSession::RecNo() const {
    return reports_ ? reports_->RecNo() : 0;
}

int ReportSession::RecordCount() const {
    return reports_ ? reports_->RecordCount() : 0;
}

}  // namespace qb6
