// Mutations of a report file that reach past its archive: the members are encrypted,
// compressed and checked, so changed bytes of the file itself hardly ever reach the tables
// and documents inside. Most mutations therefore unpack the archive, change the bytes of one
// member and pack it again (compressed, without encryption, which the reader accepts as well);
// the rest change the file's own bytes to exercise the archive layer.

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
#include "zip_builder.h"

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

// Packs the members again, deflated and without encryption, with the test ZIP writer.
std::string Pack(const Unpacked& unpacked) {
    std::vector<qb6::archive::testing::ZipEntry> entries;
    for (const Member& member : unpacked.members) {
        entries.push_back({.name = member.name,
                           .data = std::string(member.bytes.begin(), member.bytes.end()),
                           .deflate = true});
    }
    return qb6::archive::testing::BuildZip(entries, unpacked.comment);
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
    const std::string packed = Pack(*unpacked);
    if (packed.size() > max_size) return LLVMFuzzerMutate(data, size, max_size);
    std::memcpy(data, packed.data(), packed.size());
    return packed.size();
}
