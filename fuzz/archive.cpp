// Arbitrary bytes as a report file: comment, member selection and unpacking into a scratch
// work folder, as opening a report file does.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "archive/open_report.h"
#include "files/temp_folder.h"
#include "files/work_folder.h"

namespace {

const std::string& ScratchFolder() {
    static const std::string folder = [] {
        std::string path = qb6::files::GetTempFolder() + "qb6-fuzz-archive-XXXXXX";
        if (::mkdtemp(path.data()) == nullptr) std::abort();
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string input = ScratchFolder() + "/input.qb6";
    static const qb6::files::WorkFolder work(ScratchFolder() + "/work");
    std::ofstream(input, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    qb6::archive::ArchiveSettings settings;
    settings.max_member_size = uint64_t{1} << 20;
    try {
        qb6::archive::OpenReportArchive(input, work, settings);
    } catch (const qb6::archive::ArchiveError&) {
    } catch (const qb6::files::WorkFolderError&) {
    }
    return 0;
}
