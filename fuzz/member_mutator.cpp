// Mutations of a report file that reach past its archive: the members are encrypted,
// compressed and checked, so changed bytes of the file itself hardly ever reach the tables
// and documents inside. Most mutations therefore unpack the archive, change the bytes of one
// member and pack it again (compressed, without encryption, which the reader accepts as well);
// the rest change the file's own bytes to exercise the archive layer.

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "archive/archive_error.h"
#include "archive/archive_settings.h"
#include "archive/zip_archive.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

// A member this large is not unpacked for mutation: the file's own bytes change instead.
constexpr uint64_t kLargestMutatedMember = 4 << 20;

struct Member {
    std::string name;
    std::vector<uint8_t> bytes;
};

struct Unpacked {
    std::string comment;
    std::vector<Member> members;
};

// Collects a member's bytes as the archive layer hands them out.
class MemberBytes : public qb6::archive::MemberSink {
  public:
    explicit MemberBytes(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    void Write(const char* data, size_t size) override {
        bytes_.insert(bytes_.end(), data, data + size);
    }

  private:
    std::vector<uint8_t>& bytes_;
};

// Unpacked through the archive layer itself, which refuses what it would refuse in a report
// file; nullopt for an archive that is damaged, empty or holds folders.
std::optional<Unpacked> Unpack(const uint8_t* data, size_t size) {
    try {
        const auto archive = qb6::archive::ZipArchive::OpenBuffer(data, size);
        if (archive.MemberCount() == 0) return std::nullopt;
        Unpacked unpacked{archive.Comment(), {}};
        for (size_t index = 0; index < archive.MemberCount(); ++index) {
            const qb6::archive::ZipMember info = archive.Member(index);
            if (info.is_folder || info.size > kLargestMutatedMember) return std::nullopt;
            Member member{info.name, {}};
            MemberBytes sink(member.bytes);
            if (archive.CopyMember(index, qb6::archive::kDefaultArchivePassword,
                                   kLargestMutatedMember,
                                   sink) != qb6::archive::MemberCopy::kCopied)
                return std::nullopt;
            unpacked.members.push_back(std::move(member));
        }
        return unpacked;
    } catch (const qb6::archive::ArchiveError&) {
        return std::nullopt;
    }
}

std::optional<std::vector<uint8_t>> Pack(const Unpacked& unpacked) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (buffer == nullptr) return std::nullopt;
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (archive == nullptr) zip_source_free(buffer);  // the reference the archive did not take
    bool complete = archive != nullptr;
    for (const Member& member : unpacked.members) {
        if (!complete) break;
        zip_source_t* bytes =
            zip_source_buffer(archive, member.bytes.data(), member.bytes.size(), 0);
        complete = bytes != nullptr && zip_file_add(archive, member.name.c_str(), bytes, 0) >= 0;
        if (!complete && bytes != nullptr) zip_source_free(bytes);
    }
    if (complete && !unpacked.comment.empty()) {
        zip_set_archive_comment(archive, unpacked.comment.data(),
                                static_cast<zip_uint16_t>(unpacked.comment.size()));
    }
    if (archive != nullptr && (!complete || zip_close(archive) != 0)) {
        zip_discard(archive);
        complete = false;
    }
    std::vector<uint8_t> packed;
    if (complete && zip_source_open(buffer) == 0) {
        zip_source_seek(buffer, 0, SEEK_END);
        packed.resize(static_cast<size_t>(zip_source_tell(buffer)));
        zip_source_seek(buffer, 0, SEEK_SET);
        complete = zip_source_read(buffer, packed.data(), packed.size()) ==
                   static_cast<zip_int64_t>(packed.size());
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    if (!complete || packed.empty()) return std::nullopt;
    return packed;
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned int seed) {
    std::minstd_rand random(seed);
    std::optional<Unpacked> unpacked;
    if (random() % 4 != 0) unpacked = Unpack(data, size);
    if (!unpacked) return LLVMFuzzerMutate(data, size, max_size);

    Member& member = unpacked->members[random() % unpacked->members.size()];
    const size_t length = member.bytes.size();
    member.bytes.resize(length + length / 4 + 64);
    member.bytes.resize(LLVMFuzzerMutate(member.bytes.data(), length, member.bytes.size()));
    const std::optional<std::vector<uint8_t>> packed = Pack(*unpacked);
    if (!packed || packed->size() > max_size) return LLVMFuzzerMutate(data, size, max_size);
    std::memcpy(data, packed->data(), packed->size());
    return packed->size();
}
