// Arbitrary bytes as a report file, opened and exported as "qb6 export" does: the archive
// unpacked into a scratch work folder, both tables opened, every report shown with its document's
// merge fields read, and the grade file built. Refusals end in the errors each layer documents.

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/archive_error.h"
#include "export/grade_export.h"
#include "files/work_folder.h"
#include "report/report_session.h"
#include "scratch_input.h"
#include "tables/engine_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const qb6::fuzz::ScratchInput scratch(data, size);

    qb6::ReportSessionOptions options;
    options.clock = [] { return 45731.5; };  // 15 March 2025, noon
    options.archive.max_member_size = uint64_t{16} << 20;
    options.work_folder = scratch.Folder() + "/work";
    options.document_use = qb6::DocumentUse::kMergeFields;
    try {
        qb6::ReportSession session(options);
        if (session.Open(scratch.File()).Opened()) qb6::BuildGradeFile(session, "fuzz");
    } catch (const qb6::archive::ArchiveError&) {
    } catch (const qb6::files::WorkFolderError&) {
    } catch (const qb6::tables::EngineError&) {
    } catch (const qb6::tables::DatasetError&) {
    }
    return 0;
}
