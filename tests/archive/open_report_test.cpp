// Opening report files made by the real Info-ZIP zip program.

#include "archive/open_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "scratch.h"

namespace qb6::archive {
namespace {

using qb6::testing::RunZip;
using qb6::testing::Scratch;

// Relative to the scratch folder. The work folder shares tmp with a file of another owner, which
// SetUp writes.
constexpr char kWorkName[] = "tmp/QBViewer-test";

// Content that deflates well, distinct per member.
std::string ContentOf(const std::string& name) {
    std::string content;
    // Each line carries the member's name, so mixed-up members would be noticed. For
    // QB6_Zeugnisse.dat this gives 200 lines and 5490 bytes.
    for (int i = 0; i < 200; ++i)
        content += name + " Zeile " + std::to_string(i) + "\n";
    return content;
}

// Gives each test its own scratch folder with a work folder inside. Tests build archives with
// MakeReportFile and open them through Open, which adds the check on the surroundings to every
// call; WorkFiles then shows what was unpacked.
class OpenReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A neighbour beside the work folder: emptying the work folder must not reach into its
        // parent.
        scratch_.Write("tmp/nachbar.txt", "gehört einem anderen Programm");
        settings_.archive_password = "K7p_WD";
    }

    // Every entry of the scratch folder outside the work folder.
    std::vector<std::string> Outside() const {
        std::vector<std::string> outside;
        for (const auto& entry : scratch_.List()) {
            // The prefix covers the work folder itself as well as everything in it, so creating it
            // does not count as a change outside.
            if (!entry.starts_with(kWorkName)) outside.push_back(entry);
        }
        return outside;
    }

    // Zips the given members (written with ContentOf) into input/<archive>.
    std::string MakeReportFile(const std::string& archive, const std::string& comment,
                               const std::string& password,
                               const std::vector<std::string>& members) {
        // For a.qb6 the members go to input/a.qb6.src. zip runs inside that folder, so the names
        // are stored without it, and "../a.qb6" puts the archive into input.
        std::string folder = "input/" + archive + ".src";
        for (const auto& name : members)
            scratch_.Write(folder + "/" + name, ContentOf(name));
        RunZip(scratch_.Path(folder), "../" + archive, comment, password, members);
        return scratch_.Path("input/" + archive);
    }

    // Opens `path` and checks that nothing outside the work folder changed.
    OpenResult Open(const std::string& path) {
        // The list holds paths, not contents: it shows files that were added or removed outside,
        // among them the report file itself.
        std::vector<std::string> before = Outside();
        OpenResult result = OpenReportArchive(path, work_, settings_);
        EXPECT_EQ(Outside(), before) << "written outside the work folder";
        return result;
    }

    std::vector<std::string> WorkFiles() const { return scratch_.List(kWorkName); }

    Scratch scratch_;
    // Declared after scratch_ because its path comes from there. Members are destroyed in reverse
    // order, so the work folder goes before the scratch folder around it.
    files::WorkFolder work_{scratch_.Path(kWorkName)};
    ArchiveSettings settings_;
};

// kind is set whenever the comment was recognised, even if nothing could be unpacked. unpacked has
// to be sorted because it is compared with the folder listing as it stands.
struct ZipCase {
    const char* label;
    std::string comment;
    std::string password;
    std::vector<std::string> members;
    OpenStatus status;
    std::optional<ReportKind> kind;
    std::vector<std::string> unpacked;  // sorted
};

// The text file is no table file and must be left out, so opening these six members leaves five
// files.
const std::vector<std::string> kQb6Members = {"QB6_Zeugnisse.dat", "QB6_Zeugnisse.idx",
                                              "QB6_Zeugnisse.blb", "QB6_Schueler.dat",
                                              "QB6_Schueler.idx",  "liesmich.txt"};

// The failures come in two sorts. A recognised comment without a readable table file gives
// kUnreadable and keeps the kind; an unrecognised comment gives kInvalidData and no kind, however
// good the members are. Members without encryption open although a password is set.
const ZipCase kZipCases[] = {
    {"complete QB6 file",
     "QB6_Zeugnisse",
     "K7p_WD",
     kQb6Members,
     OpenStatus::kOpened,
     ReportKind::QB6,
     {"QB6_Schueler.dat", "QB6_Schueler.idx", "QB6_Zeugnisse.blb", "QB6_Zeugnisse.dat",
      "QB6_Zeugnisse.idx"}},
    {"QB5 comment decides the kind",
     "QB5_Zeugnisse",
     "K7p_WD",
     {"QB5_Zeugnisse.dat", "QB5_Schueler.dat", "QB6_Zeugnisse.dat"},
     OpenStatus::kOpened,
     ReportKind::QB5,
     {"QB5_Schueler.dat", "QB5_Zeugnisse.dat"}},
    {"members matched without regard to case",
     "QB6_Zeugnisse",
     "K7p_WD",
     {"qb6_zeugnisse.DAT", "Qb6_Schueler.dat"},
     OpenStatus::kOpened,
     ReportKind::QB6,
     {"Qb6_Schueler.dat", "qb6_zeugnisse.DAT"}},
    {"stray member of the other kind",
     "QB6_Zeugnisse",
     "K7p_WD",
     {"QB6_Zeugnisse.dat", "QB5_Schueler.dat"},
     OpenStatus::kOpened,
     ReportKind::QB6,
     {"QB6_Zeugnisse.dat"}},
    {"members without encryption",
     "QB6_Zeugnisse",
     "",
     {"QB6_Zeugnisse.dat"},
     OpenStatus::kOpened,
     ReportKind::QB6,
     {"QB6_Zeugnisse.dat"}},
    {"wrong password",
     "QB6_Zeugnisse",
     "anders",
     kQb6Members,
     OpenStatus::kUnreadable,
     ReportKind::QB6,
     {}},
    {"members only below a folder",
     "QB6_Zeugnisse",
     "K7p_WD",
     {"daten/QB6_Zeugnisse.dat", "daten/QB6_Schueler.dat"},
     OpenStatus::kUnreadable,
     ReportKind::QB6,
     {}},
    {"comment in lower case",
     "qb6_zeugnisse",
     "K7p_WD",
     kQb6Members,
     OpenStatus::kInvalidData,
     std::nullopt,
     {}},
    {"comment with a line end (zip makes it CR LF)",
     "QB6_Zeugnisse\n\n",
     "K7p_WD",
     kQb6Members,
     OpenStatus::kInvalidData,
     std::nullopt,
     {}},
    {"no comment", "", "K7p_WD", kQb6Members, OpenStatus::kInvalidData, std::nullopt, {}},
};

TEST_F(OpenReportTest, ReportFilesMadeByZip) {
    // All cases share one work folder, so each open also has to clear away the files of the case
    // before it.
    for (const auto& c : kZipCases) {
        SCOPED_TRACE(c.label);
        std::string path =
            MakeReportFile(std::string(c.label) + ".qb6", c.comment, c.password, c.members);
        OpenResult result = Open(path);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.unpacked_count, static_cast<int>(c.unpacked.size()));
        std::vector<std::string> files;
        for (const auto& entry : WorkFiles()) {
            if (entry.find('/') == std::string::npos) files.push_back(entry);
        }
        if (c.status == OpenStatus::kInvalidData) {
            EXPECT_EQ(result.message, kInvalidDataMessage);
        } else if (c.status == OpenStatus::kUnreadable) {
            EXPECT_EQ(result.message, kUnreadableMessage);
        } else {
            EXPECT_EQ(result.message, "");
        }
        // An exact comparison: leftovers of an earlier case fail here just as missing files do,
        // and the names must keep the letter case they have in the archive.
        EXPECT_EQ(files, c.unpacked);
        for (const auto& member : result.members) {
            // Compares the bytes after decryption and inflating with what was zipped; the size
            // reported is that of the unpacked content.
            EXPECT_EQ(scratch_.Read(std::string(kWorkName) + "/" + member.name),
                      ContentOf(member.name));
            EXPECT_EQ(member.size, ContentOf(member.name).size());
        }
    }
}

TEST_F(OpenReportTest, FilesThatAreNoZipArchive) {
    // The end record contains zero bytes, so its pieces are given with their lengths. Its comment
    // length, 0x0d, is 13, the length of "QB6_Zeugnisse": the comment is valid, yet no kind may be
    // reported.
    const std::pair<const char*, std::string> cases[] = {
        {"leer.qb6", ""},
        {"text.qb6", "Dies ist keine Zeugnisdatei.\r\nZweite Zeile\r\n"},
        {"fast-zip.qb6", "PK\x05\x06 abgeschnitten"},
        // An end record of the second disk, with a report file's comment.
        {"mehrteilig.qb6", std::string("PK\x05\x06\x01\x00\x01\x00", 8) + std::string(12, '\0') +
                               std::string("\x0d\x00", 2) + "QB6_Zeugnisse"},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        scratch_.Write(std::string("input/") + name, content);
        OpenResult result = Open(scratch_.Path(std::string("input/") + name));
        EXPECT_EQ(result.status, OpenStatus::kInvalidData);
        EXPECT_EQ(result.message, kInvalidDataMessage);
        EXPECT_FALSE(result.kind.has_value());
    }
}

// A file is opened first so that there is something to lose. An empty path, a missing file and a
// folder must all be turned away before the work folder is emptied, so the five files stay.
TEST_F(OpenReportTest, MissingFileLeavesWorkFolderAlone) {
    std::string path = MakeReportFile("a.qb6", "QB6_Zeugnisse", "K7p_WD", kQb6Members);
    ASSERT_TRUE(Open(path).Opened());
    for (const std::string& missing :
         {std::string(), scratch_.Path("input/fehlt.qb6"), scratch_.Path("input")}) {
        OpenResult result = Open(missing);
        EXPECT_EQ(result.status, OpenStatus::kFileMissing);
        EXPECT_EQ(WorkFiles().size(), 5u);
    }
}

TEST_F(OpenReportTest, SecondFileRemovesEveryFileOfTheFirst) {
    std::string first = MakeReportFile("a.qb6", "QB6_Zeugnisse", "K7p_WD", kQb6Members);
    std::string second = MakeReportFile("b.qb5", "QB5_Zeugnisse", "K7p_WD", {"QB5_Schueler.dat"});
    scratch_.Write("input/c.qb6", "kein ZIP");

    ASSERT_TRUE(Open(first).Opened());
    OpenResult result = Open(second);
    EXPECT_TRUE(result.Opened());
    EXPECT_EQ(WorkFiles(), std::vector<std::string>{"QB5_Schueler.dat"});

    ASSERT_TRUE(Open(first).Opened());
    // Unlike a missing file, an existing one that is no archive does empty the work folder, so the
    // data of the first file cannot be taken for that of the second.
    EXPECT_EQ(Open(scratch_.Path("input/c.qb6")).status, OpenStatus::kInvalidData);
    EXPECT_TRUE(WorkFiles().empty());
}

TEST_F(OpenReportTest, WorkFolderIsPrivateAndGoesWithItsOwner) {
    std::string path = MakeReportFile("a.qb6", "QB6_Zeugnisse", "K7p_WD", kQb6Members);
    {
        // Has a path of its own, since the fixture's work folder lives until the end of the test;
        // this one is destroyed at the end of the block.
        files::WorkFolder work(scratch_.Path("tmp/QBViewer-kurz"));
        ASSERT_TRUE(OpenReportArchive(path, work, settings_).Opened());
        // Exactly the owner's read, write and search rights: the unpacked pupil data must not be
        // open to other users.
        EXPECT_EQ(std::filesystem::status(work.Path()).permissions(),
                  std::filesystem::perms::owner_all);
    }
    // Checked after the block, with files still unpacked when the owner went: its destructor has
    // to remove the contents along with the folder.
    EXPECT_FALSE(std::filesystem::exists(scratch_.Path("tmp/QBViewer-kurz")));
}

}  // namespace
}  // namespace qb6::archive
