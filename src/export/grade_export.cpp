#include "export/grade_export.h"

#include "document/queries.h"
#include "export/grade_file.h"
#include "export/safe_file.h"

namespace qb6 {

std::string BuildGradeFile(ReportSession& session, std::string_view program_version,
                           const ExportProgress& progress) {
    GradeFileBuilder builder(session.Zeugnis(), program_version, session.Today());
    const int total = session.RecordCount();
    int done = 0;
    session.CursorFirst();
    while (!session.CursorEof()) {
        session.ShowCurrentReport();
        const doc::Document& document = session.Document();
        // One walk collects every field's text; asking per name would walk once per field.
        const auto texts = doc::MergeFieldTextsUtf8(document);
        builder.AddReport(
            session.Zeugnis(), session.Schueler(),
            CollectFieldTexts(doc::MergeFieldNames(document), [&texts](std::string_view name) {
                const auto text = texts.find(doc::FoldedName(name));
                return text == texts.end() ? std::string() : text->second;
            }));
        if (progress) progress(++done, total);
        session.CursorNext();
    }
    return builder.Finish();
}

bool ExportGradeFile(ReportSession& session, const std::string& path,
                     std::string_view program_version, const ExportProgress& progress) {
    if (!session.IsOpen() || path.empty()) return false;
    SaveFileReplacing(path, BuildGradeFile(session, program_version, progress));
    return true;
}

}  // namespace qb6
