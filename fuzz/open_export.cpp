// Arbitrary bytes as a report file, opened and exported as "qb6 export" does: the archive
// unpacked into a scratch work folder, both tables opened, every report shown with its document
// read, and the grade file built. Refusals end in the errors each layer documents.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "archive/archive_error.h"
#include "export/grade_export.h"
#include "files/delete_folder.h"
#include "files/temp_folder.h"
#include "files/work_folder.h"
#include "report/report_session.h"
#include "tables/engine_error.h"

namespace {

// A fresh folder per input, in memory where the system offers it, removed after the input.
std::string MakeScratchFolder() {
    std::string path = "/dev/shm/qb6-fuzz-export-XXXXXX";
    if (::mkdtemp(path.data()) != nullptr) return path;
    path = qb6::files::GetTempFolder() + "qb6-fuzz-export-XXXXXX";
    if (::mkdtemp(path.data()) == nullptr) std::abort();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string scratch = MakeScratchFolder();
    const std::string input = scratch + "/input.qb6";
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    qb6::ReportSessionOptions options;
    options.clock = [] { return 45731.5; };  // 15 March 2025, noon
    options.archive.max_member_size = uint64_t{16} << 20;
    options.work_folder = scratch + "/work";
    try {
        qb6::ReportSession session(options);
        if (session.Open(input).Opened()) qb6::BuildGradeFile(session, "fuzz");
    } catch (const qb6::archive::ArchiveError&) {
    } catch (const qb6::files::WorkFolderError&) {
    } catch (const qb6::tables::EngineError&) {
    } catch (const qb6::tables::DatasetError&) {
    }
    qb6::files::DeleteFolder(scratch);
    return 0;
}
