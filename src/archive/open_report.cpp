/*
 * Turns a chosen path into unpacked tables in three steps that each can end the call early: check
 * the path, read the kind from the archive comment, unpack that kind's members. Refusals come back
 * as a status, while exceptions from the archive or work folder calls pass through to the caller.
 */
#include "archive/open_report.h"

#include <filesystem>
#include <system_error>

#include "archive/zip_archive.h"

namespace qb6::archive {

OpenResult OpenReportArchive(const std::string& path, const files::WorkFolder& work_folder,
                             const ArchiveSettings& settings) {
    OpenResult result;
    std::error_code error;
    // The error_code overload reports a failed lookup as false instead of throwing.
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        result.status = OpenStatus::kFileMissing;
        return result;
    }
    // From here on the previous file's tables are gone, whatever follows.
    work_folder.Delete();

    ZipArchive archive = ZipArchive::OpenFile(path);
    // A file that is no ZIP opens with an empty comment, which matches no kind, so it needs no
    // test of its own.
    result.kind = KindFromComment(archive.Comment());
    if (!result.kind) {
        result.status = OpenStatus::kInvalidData;
        result.message = kInvalidDataMessage;
        return result;
    }
    UnpackResult unpacked = UnpackMembers(archive, *result.kind, work_folder, settings);
    result.unpacked_count = unpacked.count;
    result.members = std::move(unpacked.members);
    // One kept member is enough to count as opened; callers that need both tables must look at
    // members.
    if (result.unpacked_count == 0) {
        result.status = OpenStatus::kUnreadable;
        result.message = kUnreadableMessage;
        return result;
    }
    result.status = OpenStatus::kOpened;
    return result;
}

}  // namespace qb6::archive
