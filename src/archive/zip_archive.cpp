#include "archive/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "archive/archive_error.h"
#include "archive/archive_settings.h"
#include "archive/member_selection.h"
#include "archive/zip_directory.h"

namespace qb6::archive {
namespace {

// libzip's own word for a few causes, in German for the user.
std::string Reason(int zip_code, const std::string& fallback) {
    switch (zip_code) {
        case ZIP_ER_INCONS:
        case ZIP_ER_NOZIP:
            return "das ZIP-Inhaltsverzeichnis ist beschädigt";
        case ZIP_ER_READ:
        case ZIP_ER_SEEK:
        case ZIP_ER_EOF:
            return "die Daten sind abgeschnitten oder nicht lesbar";
        case ZIP_ER_MEMORY:
            return "zu wenig Arbeitsspeicher";
        case ZIP_ER_COMPNOTSUPP:
            return "das Packverfahren wird nicht unterstützt";
        case ZIP_ER_ENCRNOTSUPP:
            return "das Verschlüsselungsverfahren wird nicht unterstützt";
        case ZIP_ER_OPEN:
            return "die Datei lässt sich nicht öffnen";
        default:
            return fallback;
    }
}

[[noreturn]] void ThrowArchive(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    throw ArchiveError(
        "Die Zeugnisdatei ist beschädigt: " + Reason(zip_error_code_zip(error), text) + ".");
}

[[noreturn]] void ThrowMember(const std::string& name, zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    throw ArchiveError(
        "Die Datei " + PrintableName(name) +
        " in der Zeugnisdatei ist nicht lesbar: " + Reason(zip_error_code_zip(error), text) + ".");
}

[[noreturn]] void ThrowUnsupported(const std::string& name, int zip_code) {
    throw ArchiveError("Die Datei " + PrintableName(name) +
                       " in der Zeugnisdatei ist nicht lesbar: " + Reason(zip_code, "") + ".");
}

[[noreturn]] void ThrowTooLarge(const std::string& name, uint64_t max_size) {
    throw ArchiveError("Die Datei " + PrintableName(name) + " in der Zeugnisdatei ist größer als " +
                       SizeLimitText(max_size) + " und wird nicht entpackt.");
}

[[noreturn]] void ThrowLargerThanDeclared(const std::string& name, uint64_t declared) {
    throw ArchiveError("Die Datei " + PrintableName(name) +
                       " in der Zeugnisdatei ist beschädigt: sie ist größer als die " +
                       std::to_string(declared) + " Bytes, die ihr Verzeichniseintrag angibt.");
}

// Checks the directory of the archive file; false when it is no archive.
bool CheckArchiveFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return false;
    const std::streamoff size = file.tellg();
    if (size <= 0) return false;
    return CheckArchiveDirectory(size, [&](uint64_t offset, size_t count, uint8_t* out) {
        file.clear();
        file.seekg(static_cast<std::streamoff>(offset));
        return static_cast<bool>(
            file.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count)));
    });
}

// Past a plausible end record, only an archive spread over several disks counts as no archive;
// every other failure to read the directory means a damaged one.
bool MeansNoArchive(int zip_code) {
    return zip_code == ZIP_ER_MULTIDISK;
}

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

ZipArchive ZipArchive::OpenFile(const std::string& path) {
    if (!CheckArchiveFile(path)) return ZipArchive(nullptr);
    int code = 0;
    zip_t* handle = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (handle != nullptr) return ZipArchive(handle);
    if (MeansNoArchive(code)) return ZipArchive(nullptr);
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    std::string reason = Reason(code, text);
    zip_error_fini(&error);
    throw ArchiveError("Die Zeugnisdatei ist beschädigt: " + reason + ".");
}

ZipArchive ZipArchive::OpenBuffer(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    const bool archive =
        CheckArchiveDirectory(size, [&](uint64_t offset, size_t count, uint8_t* out) {
            std::copy_n(bytes + offset, count, out);
            return true;
        });
    if (!archive) return ZipArchive(nullptr);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
    if (source == nullptr) {
        zip_error_fini(&error);
        throw ArchiveError("Die Zeugnisdatei ist beschädigt: zu wenig Arbeitsspeicher.");
    }
    zip_t* handle = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (handle != nullptr) {
        zip_error_fini(&error);
        return ZipArchive(handle);
    }
    zip_source_free(source);
    int code = zip_error_code_zip(&error);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    if (MeansNoArchive(code)) return ZipArchive(nullptr);
    throw ArchiveError("Die Zeugnisdatei ist beschädigt: " + Reason(code, text) + ".");
}

ZipArchive::ZipArchive(ZipArchive&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) zip_discard(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

ZipArchive::~ZipArchive() {
    if (handle_ != nullptr) zip_discard(handle_);
}

std::string ZipArchive::Comment() const {
    if (handle_ == nullptr) return {};
    int length = 0;
    const char* comment = zip_get_archive_comment(handle_, &length, ZIP_FL_ENC_RAW);
    if (comment == nullptr || length <= 0) return {};
    return std::string(comment, static_cast<size_t>(length));
}

size_t ZipArchive::MemberCount() const {
    if (handle_ == nullptr) return 0;
    zip_int64_t count = zip_get_num_entries(handle_, 0);
    return count > 0 ? static_cast<size_t>(count) : 0;
}

namespace {

zip_stat_t StatMember(zip_t* handle, size_t index) {
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat_index(handle, index, ZIP_FL_ENC_RAW, &info) != 0) {
        ThrowArchive(zip_get_error(handle));
    }
    return info;
}

}  // namespace

ZipMember ZipArchive::Member(size_t index) const {
    zip_stat_t info = StatMember(handle_, index);
    ZipMember member;
    if (info.valid & ZIP_STAT_NAME) member.name = info.name;
    if (info.valid & ZIP_STAT_SIZE) member.size = info.size;
    member.is_folder = !member.name.empty() && member.name.back() == '/';
    return member;
}

MemberCopy ZipArchive::CopyMember(size_t index, const std::string& password, uint64_t max_size,
                                  MemberSink& sink) const {
    zip_stat_t info = StatMember(handle_, index);
    const std::string name = (info.valid & ZIP_STAT_NAME) ? info.name : "";
    if ((info.valid & ZIP_STAT_SIZE) && info.size > max_size) ThrowTooLarge(name, max_size);
    // Checked here rather than left to zip_fopen, whose error path for these leaks memory.
    if ((info.valid & ZIP_STAT_COMP_METHOD) &&
        !zip_compression_method_supported(info.comp_method, 0)) {
        ThrowUnsupported(name, ZIP_ER_COMPNOTSUPP);
    }
    if ((info.valid & ZIP_STAT_ENCRYPTION_METHOD) && info.encryption_method != ZIP_EM_NONE &&
        !zip_encryption_method_supported(info.encryption_method, 0)) {
        ThrowUnsupported(name, ZIP_ER_ENCRNOTSUPP);
    }
    std::unique_ptr<zip_file_t, FileCloser> file(
        zip_fopen_index_encrypted(handle_, index, 0, password.c_str()));
    if (!file) {
        zip_error_t* error = zip_get_error(handle_);
        if (zip_error_code_zip(error) == ZIP_ER_WRONGPASSWD) return MemberCopy::kWrongPassword;
        ThrowMember(name, error);
    }
    std::vector<char> buffer(uint64_t{256} << 10);
    uint64_t total = 0;
    while (true) {
        zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
        if (n == 0) return MemberCopy::kCopied;
        if (n < 0) {
            zip_error_t* error = zip_file_get_error(file.get());
            int code = zip_error_code_zip(error);
            if (code == ZIP_ER_CRC || code == ZIP_ER_ZLIB) return MemberCopy::kDamaged;
            ThrowMember(name, error);
        }
        total += static_cast<uint64_t>(n);
        if ((info.valid & ZIP_STAT_SIZE) && total > info.size)
            ThrowLargerThanDeclared(name, info.size);
        if (total > max_size) ThrowTooLarge(name, max_size);
        sink.Write(buffer.data(), static_cast<size_t>(n));
    }
}

}  // namespace qb6::archive
