// Arbitrary bytes as a report file: comment, member selection and unpacking into a scratch
// work folder, as opening a report file does.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "archive/open_report.h"
#include "files/delete_folder.h"
#include "files/temp_folder.h"
#include "files/work_folder.h"

namespace {

// A fresh folder per input, in memory where the system offers it, removed after the input.
std::string MakeScratchFolder() {
    std::string path = "/dev/shm/qb6-fuzz-archive-XXXXXX";
    if (::mkdtemp(path.data()) != nullptr) return path;
    path = qb6::files::GetTempFolder() + "qb6-fuzz-archive-XXXXXX";
    if (::mkdtemp(path.data()) == nullptr) std::abort();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string scratch = MakeScratchFolder();
    const std::string input = scratch + "/input.qb6";
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    qb6::archive::ArchiveSettings settings;
    settings.max_member_size = uint64_t{1} << 20;
    settings.max_unpacked_size = uint64_t{4} << 20;
    try {
        qb6::files::WorkFolder work(scratch + "/work");
        qb6::archive::OpenReportArchive(input, work, settings);
    } catch (const qb6::archive::ArchiveError&) {
    } catch (const qb6::files::WorkFolderError&) {
    }
    qb6::files::DeleteFolder(scratch);
    return 0;
}
