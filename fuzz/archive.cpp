// Arbitrary bytes as a report file: comment, member selection and unpacking into a scratch
// work folder, as opening a report file does.

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/open_report.h"
#include "files/work_folder.h"
#include "scratch_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const qb6::fuzz::ScratchInput scratch(data, size);

    qb6::archive::ArchiveSettings settings;
    settings.max_member_size = uint64_t{1} << 20;
    settings.max_unpacked_size = uint64_t{4} << 20;
    try {
        qb6::files::WorkFolder work(scratch.Folder() + "/work");
        qb6::archive::OpenReportArchive(scratch.File(), work, settings);
    } catch (const qb6::archive::ArchiveError&) {
    } catch (const qb6::files::WorkFolderError&) {
    }
    return 0;
}
