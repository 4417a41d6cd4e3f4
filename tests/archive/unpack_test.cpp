// Unpacking archives built byte by byte: hostile names, damaged data, odd encryption headers,
// oversized members and a hostile work folder.

#include "archive/unpack.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/open_report.h"
#include "scratch.h"
#include "zip_builder.h"

namespace qb6::archive {
namespace {

using qb6::archive::testing::BuildZip;
using qb6::archive::testing::ZipEntry;
using qb6::testing::Scratch;

constexpr char kWorkName[] = "tmp/QBViewer-test";

// Cycles through seven characters from `fill` on, so 'a' gives "abcdefgabc...". Different letters
// give different contents, which lets a test tell which member a file came from.
std::string Table(char fill) {
    std::string data;
    for (int i = 0; i < 3000; ++i)
        data += static_cast<char>(fill + i % 7);
    return data;
}

class UnpackTest : public ::testing::Test {
  protected:
    void SetUp() override { scratch_.Write("tmp/nachbar.txt", "bleibt"); }

    // Gives names, not contents, so an overwritten file does not show here; a test that cares
    // about contents has to read the file itself, as the one with tmp/nachbar.txt does.
    std::vector<std::string> Outside() const {
        std::vector<std::string> outside;
        for (const auto& entry : scratch_.List()) {
            if (!entry.starts_with(kWorkName)) outside.push_back(entry);
        }
        return outside;
    }

    // Writes the archive to input/test.qb6 and opens it, checking nothing outside the work
    // folder changed, also when the open throws.
    OpenResult Open(const std::vector<ZipEntry>& entries,
                    const std::string& comment = "QB6_Zeugnisse") {
        // Written before the listing is taken, so the archive itself is in both listings and does
        // not show up as a change.
        scratch_.Write("input/test.qb6", BuildZip(entries, comment));
        std::vector<std::string> before = Outside();
        // The destructor runs on return and while an exception unwinds, so both ways out are
        // compared. It uses EXPECT_EQ because a fatal ASSERT cannot be used in a destructor.
        struct Check {
            const UnpackTest* test;
            std::vector<std::string> before;
            ~Check() { EXPECT_EQ(test->Outside(), before) << "written outside the work folder"; }
        } check{this, before};
        return OpenReportArchive(scratch_.Path("input/test.qb6"), work_, settings_);
    }

    // The message of the ArchiveError that opening the archive throws; a failure when none.
    std::string OpenError(const std::vector<ZipEntry>& entries) {
        try {
            Open(entries);
        } catch (const ArchiveError& e) {
            return e.what();
        }
        ADD_FAILURE() << "no error";
        return {};
    }

    std::vector<std::string> WorkFiles() const { return scratch_.List(kWorkName); }
    std::string WorkFile(const std::string& name) const {
        return scratch_.Read(std::string(kWorkName) + "/" + name);
    }

    // Declared before work_, whose initializer calls scratch_.Path(); swapping the two would use
    // the folder before it is constructed.
    Scratch scratch_;
    files::WorkFolder work_{scratch_.Path(kWorkName)};
    // GoogleTest builds a new fixture for each test, so limits lowered in one test do not reach
    // the next.
    ArchiveSettings settings_;
};

// One archive mixes encrypted and plain members. The member with a data descriptor has zeros for
// CRC and sizes in its local header, and its password check byte comes from the file time instead
// of the CRC.
TEST_F(UnpackTest, StoredDeflatedAndDataDescriptorMembers) {
    const std::string password = settings_.archive_password;
    OpenResult result = Open({
        {.name = "QB6_Zeugnisse.dat", .data = Table('a'), .password = password},
        {.name = "QB6_Zeugnisse.blb", .data = Table('b'), .deflate = true, .password = password},
        {.name = "QB6_Schueler.dat",
         .data = Table('c'),
         .deflate = true,
         .password = password,
         .data_descriptor = true},
        {.name = "QB6_Schueler.idx", .data = Table('d')},
    });
    ASSERT_TRUE(result.Opened());
    EXPECT_EQ(result.unpacked_count, 4);
    EXPECT_EQ(WorkFile("QB6_Zeugnisse.dat"), Table('a'));
    EXPECT_EQ(WorkFile("QB6_Zeugnisse.blb"), Table('b'));
    EXPECT_EQ(WorkFile("QB6_Schueler.dat"), Table('c'));
    EXPECT_EQ(WorkFile("QB6_Schueler.idx"), Table('d'));
}

// The last entry named exactly QB6_Zeugnisse.dat wins: "erste" gives way to Table('z'), and the
// spelling qb6_zeugnisse.DAT leaves no file of its own. The count is 2 because it counts files
// rather than entries.
TEST_F(UnpackTest, OnlyTableFilesAreWrittenAndEachOnce) {
    OpenResult result = Open({
        {.name = "QB6_Zeugnisse.dat/../../../ausserhalb.dat", .data = "x"},
        {.name = "QB6_Zeugnisse.x/../../nachbar.txt", .data = "x"},
        {.name = "QB6_Schueler.dat\\..\\..\\ausserhalb.dat", .data = "x"},
        {.name = "QB6_Schueler.d/./", .data = ""},
        {.name = "QB6_Zeugnisse." + std::string(300, 'x'), .data = "zu lang"},
        {.name = "QB6_Schueler.d/unter/QB6_Schueler.dat", .data = Table('s')},
        {.name = "QB6_Zeugnisse.txt", .data = "unnötig"},
        {.name = "QB6_Zeugnisse.dat", .data = "erste"},
        {.name = "qb6_zeugnisse.DAT", .data = "zweite"},
        {.name = "QB6_Schueler.idx", .data = Table('i')},
        {.name = "QB6_Zeugnisse.dat", .data = Table('z')},
    });
    EXPECT_EQ(result.unpacked_count, 2);
    EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"QB6_Schueler.idx", "QB6_Zeugnisse.dat"}));
    EXPECT_EQ(WorkFile("QB6_Zeugnisse.dat"), Table('z'));
    EXPECT_EQ(scratch_.Read("tmp/nachbar.txt"), "bleibt");
}

// Damage found in a member's data drops that member without an exception: alone it makes the
// archive unreadable, beside a good member the archive still opens.
TEST_F(UnpackTest, DamagedMembersDoNotCountAndLeaveNoFile) {
    struct Case {
        const char* label;
        ZipEntry damaged;
    };
    const std::string password = settings_.archive_password;
    // In the "geheim" cases the password from the settings passes the check byte although it is
    // wrong, so the error can show only in the decrypted data or its CRC. Both short streams keep
    // 4 bytes of deflate data: the encrypted one says 16 because the 12-byte encryption header is
    // part of the compressed size.
    const Case cases[] = {
        {"stored, wrong CRC", {.name = "QB6_Schueler.dat", .data = Table('s'), .stored_crc = 1}},
        {"deflated, wrong CRC",
         {.name = "QB6_Schueler.dat", .data = Table('s'), .deflate = true, .stored_crc = 1}},
        {"stored, wrong password passes the check byte",
         {.name = "QB6_Schueler.dat",
          .data = Table('s'),
          .password = "geheim",
          .also_passing_password = password}},
        {"deflated, wrong password passes the check byte",
         {.name = "QB6_Schueler.dat",
          .data = Table('s'),
          .deflate = true,
          .password = "geheim",
          .also_passing_password = password}},
        {"deflated, stream cut short",
         {.name = "QB6_Schueler.dat",
          .data = Table('s'),
          .deflate = true,
          .stored_compressed_size = 4}},
        {"encrypted, deflated, stream cut short",
         {.name = "QB6_Schueler.dat",
          .data = Table('s'),
          .deflate = true,
          .password = password,
          .stored_compressed_size = 16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        OpenResult alone = Open({c.damaged});
        EXPECT_EQ(alone.status, OpenStatus::kUnreadable);
        EXPECT_EQ(alone.message, kUnreadableMessage);
        // From the second case on, the folder still held QB6_Zeugnisse.dat from the round before,
        // so this also shows that opening an archive removes the files of the previous one.
        EXPECT_TRUE(WorkFiles().empty());

        OpenResult with_good = Open({c.damaged, {.name = "QB6_Zeugnisse.dat", .data = "gut"}});
        EXPECT_TRUE(with_good.Opened());
        EXPECT_EQ(with_good.unpacked_count, 1);
        EXPECT_EQ(WorkFiles(), std::vector<std::string>{"QB6_Zeugnisse.dat"});
    }
}

TEST_F(UnpackTest, OversizedMembersAreRefusedWithoutPartialFile) {
    // Set around the 3000-byte tables. Two tables in one member make 6000 bytes, over 4096 but
    // under 8000, so the first case hits only the member limit. In the last case 5 + 3000 + 3000 =
    // 6005 passes, and the third table would make 9005.
    settings_.max_member_size = 4096;
    settings_.max_unpacked_size = 8000;
    // Comes first in each case to show that a member finished before the refusal stays in the work
    // folder.
    const ZipEntry small{.name = "QB6_Schueler.dat", .data = "klein"};
    struct Case {
        const char* label;
        std::vector<ZipEntry> entries;
        std::string message;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"past the member limit",
         {small, {.name = "QB6_Zeugnisse.dat", .data = Table('a') + Table('b'), .deflate = true}},
         "Die Datei QB6_Zeugnisse.dat in der Zeugnisdatei ist größer als 4096 Bytes und wird "
         "nicht entpackt.",
         {"QB6_Schueler.dat"}},
        {"past its declared size",
         {small,
          {.name = "QB6_Zeugnisse.dat", .data = Table('a'), .deflate = true, .stored_size = 100}},
         "Die Datei QB6_Zeugnisse.dat in der Zeugnisdatei ist beschädigt: sie ist größer als die "
         "100 Bytes, die ihr Verzeichniseintrag angibt.",
         {"QB6_Schueler.dat"}},
        {"all members past the total limit",
         {small,
          {.name = "QB6_Zeugnisse.dat", .data = Table('a'), .deflate = true},
          {.name = "QB6_Zeugnisse.blb", .data = Table('b'), .deflate = true},
          {.name = "QB6_Zeugnisse.idx", .data = Table('c'), .deflate = true}},
         "Die Tabellendateien der Zeugnisdatei sind zusammen größer als 8000 Bytes und werden "
         "nicht entpackt.",
         {"QB6_Schueler.dat", "QB6_Zeugnisse.blb", "QB6_Zeugnisse.dat"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(OpenError(c.entries), c.message);
        EXPECT_EQ(WorkFiles(), c.kept);
    }
}

// Unlike damaged data, these members make the whole open throw, even with a good member in front,
// and that good member's file stays.
TEST_F(UnpackTest, MemberThatCannotBeReadIsRefusedWithItsReason) {
    const std::string password = settings_.archive_password;
    const ZipEntry first{.name = "QB6_Zeugnisse.dat", .data = Table('a')};
    struct Case {
        const char* label;
        ZipEntry member;
        std::string reason;
    };
    // Method 12 is reported as a packing method, but 99 on an encrypted entry as an encryption
    // method. Flag 0x40 comes on top of flag 1, which the password sets.
    const Case cases[] = {
        {"bzip2",
         {.name = "QB6_Schueler.dat", .data = "x", .stored_method = 12},
         "das Packverfahren wird nicht unterstützt"},
        {"AES",
         {.name = "QB6_Schueler.dat", .data = "x", .password = password, .stored_method = 99},
         "das Verschlüsselungsverfahren wird nicht unterstützt"},
        {"strong encryption",
         {.name = "QB6_Schueler.dat", .data = "x", .password = password, .more_flags = 0x40},
         "das Verschlüsselungsverfahren wird nicht unterstützt"},
        // Its data would start behind the first member and run 3000 bytes past the archive.
        {"data running past the end of the archive",
         {.name = "QB6_Schueler.dat", .data = "x", .stored_compressed_size = 3000},
         "die Daten sind abgeschnitten oder nicht lesbar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(
            OpenError({first, c.member}),
            "Die Datei QB6_Schueler.dat in der Zeugnisdatei ist nicht lesbar: " + c.reason + ".");
        EXPECT_EQ(WorkFiles(), std::vector<std::string>{"QB6_Zeugnisse.dat"});
    }
}

TEST_F(UnpackTest, DirectoryWithSharedDataOrMissingSizeIsRefusedBeforeUnpacking) {
    const ZipEntry member{.name = "QB6_Zeugnisse.dat", .data = Table('a'), .deflate = true};
    // One real member plus 1024 empty ones makes 1025 entries, one over the limit. Their directory
    // stays under 60 KB, so the count triggers the refusal, not the size.
    std::vector<ZipEntry> many = {member};
    for (int i = 0; i < 1024; ++i)
        many.push_back({.name = "anhang" + std::to_string(i)});
    struct Case {
        const char* label;
        std::vector<ZipEntry> entries;
        std::string message;
    };
    // A size of 0xffffffff says in ZIP that the real size is in a Zip64 extra field, but BuildZip
    // writes no extra fields.
    const Case cases[] = {
        {"entries sharing one member's data",
         {member,
          {.name = "QB6_Zeugnisse.idx", .data_of = 0},
          {.name = "QB6_Zeugnisse.blb", .data_of = 0}},
         "Die Zeugnisdatei ist beschädigt: mehrere Einträge ihres Inhaltsverzeichnisses "
         "verweisen auf dieselben Daten."},
        {"size in a Zip64 field that is missing",
         {{.name = "QB6_Zeugnisse.dat", .data = Table('a'), .stored_size = 0xffffffffu}},
         "Die Datei QB6_Zeugnisse.dat in der Zeugnisdatei ist beschädigt: ihr "
         "Verzeichniseintrag nennt keine gültige Größe."},
        {"more entries than a report file has", many,
         "Die Datei ist keine gültige Zeugnisdatei: ihr ZIP-Inhaltsverzeichnis ist größer als "
         "1 MiB oder hat mehr als 1024 Einträge."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(OpenError(c.entries), c.message);
        // In the first and last case the first entry is an intact member, so an empty folder shows
        // that the directory is checked before a member is written.
        EXPECT_TRUE(WorkFiles().empty());
    }
}

TEST_F(UnpackTest, DamagedDirectoryOrUnknownMethodRaisesArchiveError) {
    std::string zip =
        BuildZip({{.name = "QB6_Zeugnisse.dat", .data = Table('a')}}, "QB6_Zeugnisse");
    // The signature of the first directory entry. The member data holds only the letters a to g,
    // so the search cannot stop early inside it.
    size_t directory = zip.find("PK\x01\x02");
    ASSERT_NE(directory, std::string::npos);
    std::string bad_signature = zip;
    bad_signature[directory + 2] = 'X';
    std::string bad_local_offset = zip;
    // Low byte of the little-endian local header offset: 0 becomes 127, which lies inside the
    // table data, since the local header and name take 47 bytes.
    bad_local_offset[directory + 42] = '\x7f';
    std::string unknown_method = zip;
    // The method is at offset 8 of the local header and at offset 10 of the directory entry. Both
    // are changed so that they agree and the method itself causes the error.
    unknown_method[8] = unknown_method[directory + 10] = 99;
    for (const auto& bytes : {bad_signature, bad_local_offset, unknown_method}) {
        scratch_.Write("input/kaputt.qb6", bytes);
        EXPECT_THROW(OpenReportArchive(scratch_.Path("input/kaputt.qb6"), work_, settings_),
                     ArchiveError);
        EXPECT_TRUE(WorkFiles().empty());
    }
}

TEST_F(UnpackTest, ExistingFileOrLinkIsReplacedNotFollowed) {
    scratch_.Write("ziel.txt", "unverändert");
    std::filesystem::create_directories(work_.Path());
    // The link stands where the member is to be written. Opening that path for writing would
    // follow it and change ziel.txt outside the work folder.
    std::filesystem::create_symlink(scratch_.Path("ziel.txt"), work_.Path() + "/QB6_Zeugnisse.dat");
    scratch_.Write(std::string(kWorkName) + "/QB6_Schueler.dat", "alt");

    // Opening an empty buffer must not throw; the assignment below then replaces this archive,
    // which exercises ZipArchive's assignment too.
    ZipArchive archive = ZipArchive::OpenBuffer(nullptr, 0);
    std::string bytes = BuildZip(
        {{.name = "QB6_Zeugnisse.dat", .data = "neu"}, {.name = "QB6_Schueler.dat", .data = "neu"}},
        "QB6_Zeugnisse");
    archive = ZipArchive::OpenBuffer(bytes.data(), bytes.size());
    // Called directly so that the link and the old file are still there: the damaged-member test
    // shows that opening a report archive removes earlier files.
    UnpackResult result = UnpackMembers(archive, ReportKind::QB6, work_, settings_);
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(scratch_.Read("ziel.txt"), "unverändert");
    EXPECT_FALSE(std::filesystem::is_symlink(work_.Path() + "/QB6_Zeugnisse.dat"));
    EXPECT_EQ(WorkFile("QB6_Zeugnisse.dat"), "neu");
    EXPECT_EQ(WorkFile("QB6_Schueler.dat"), "neu");
}

TEST_F(UnpackTest, UnsafeWorkFolderIsRefused) {
    std::filesystem::create_directories(scratch_.Path("fremd"));
    std::filesystem::create_directories(scratch_.Path("tmp"));
    std::filesystem::create_directory_symlink(scratch_.Path("fremd"), work_.Path());
    // The archive has no members, so the folder has to be checked even when there is nothing to
    // write.
    EXPECT_THROW(
        UnpackMembers(ZipArchive::OpenBuffer(nullptr, 0), ReportKind::QB6, work_, settings_),
        files::WorkFolderError);
    EXPECT_TRUE(scratch_.List("fremd").empty());
}

}  // namespace
}  // namespace qb6::archive
