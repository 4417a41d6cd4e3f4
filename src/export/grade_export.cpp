/*
 * Walks the report table from the first row to EOF, has the session show each report and hands the
 * records and field texts it then holds to a GradeFileBuilder. The result is returned as text or
 * saved through SaveFileReplacing. Cursor, shown records and merge fields are state of the
 * session, so AddReport must come after ShowCurrentReport and before CursorNext.
 */
#include "export/grade_export.h"

#include "document/queries.h"
#include "export/grade_file.h"
#include "files/safe_file.h"

namespace qb6 {

namespace {

// Ends reading ahead with the walk, also when showing a report throws.
class ReadAheadScope {
  public:
    ReadAheadScope(ReportSession& session, unsigned workers) : session_(session) {
        session_.ReadDocumentsAhead(workers);
    }
    ~ReadAheadScope() { session_.ReadDocumentsAhead(0); }
    ReadAheadScope(const ReadAheadScope&) = delete;
    ReadAheadScope& operator=(const ReadAheadScope&) = delete;

  private:
    ReportSession& session_;
};

}  // namespace

std::string BuildGradeFile(ReportSession& session, std::string_view program_version,
                           const ExportProgress& progress, unsigned read_ahead) {
    // Built before CursorFirst because the header copies the report shown at this moment.
    GradeFileBuilder builder(session.Zeugnis(), program_version, session.Today());
    const ReadAheadScope reading_ahead(session, read_ahead);
    const int total = session.RecordCount();
    int done = 0;
    session.CursorFirst();
    while (!session.CursorEof()) {
        session.ShowCurrentReport();
        const doc::MergeFields& fields = session.MergeFields();
        builder.AddReport(session.Zeugnis(), session.Schueler(),
                          CollectFieldTexts(fields.names, [&fields](std::string_view name) {
                              return fields.Text(name);
                          }));
        // Counted before the call, so with three reports the calls read 1, 2, 3 of 3; an empty
        // table makes no call.
        if (progress) progress(++done, total);
        session.CursorNext();
    }
    return builder.Finish();
}

bool ExportGradeFile(ReportSession& session, const std::string& path,
                     std::string_view program_version, const ExportProgress& progress) {
    if (!session.IsOpen() || path.empty()) return false;
    // The whole text exists before the file is touched, so an exception during the walk leaves
    // `path` as it was.
    SaveFileReplacing(path, BuildGradeFile(session, program_version, progress));
    return true;
}

}  // namespace qb6
