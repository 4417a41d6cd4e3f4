// Report files of a few kilobytes made as an attacker would make them, opened by the built qb6
// as a user would: each ends quickly with its German message, within a memory bound, and leaves
// nothing behind in the run folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "run_process.h"
#include "samplegen/report_file.h"
#include "samplegen/sample_class.h"
#include "scratch.h"
#include "zip_builder.h"

namespace qb6::archive {
namespace {

namespace fs = std::filesystem;
using qb6::archive::testing::BuildZip;
using qb6::archive::testing::ZipEntry;
using qb6::testing::Scratch;

// The runs below hand the tool no password, so this has to be the one it uses by default.
// Otherwise the cases would end at the decryption and not reach their damage.
constexpr char kPassword[] = "K7p_WD";

// The table files of a small class as encrypted and deflated ZIP entries: the first report's
// document replaced by `document` when given, the report table damaged by `damage`.
std::vector<ZipEntry> ClassMembers(
    const Scratch& scratch, const std::string* document = nullptr,
    const std::function<void(tablewriter::WrittenTable&)>& damage = {}) {
    samplegen::ReportFileTables tables = samplegen::TablesOf(samplegen::LargeClass(2));
    // Only the field Zeugnisdaten of the first report is replaced; the rest of the class stays
    // valid, so a failure can be traced to this one document.
    if (document) {
        for (auto& [name, value] : tables.reports.at(0).named)
            if (name == "Zeugnisdaten") value = tablewriter::Value::Blob(*document);
    }
    const std::string folder = scratch.Path("tabellen");
    // The folder is read back as a whole below, so files of an earlier call must be gone or they
    // would become members too.
    fs::remove_all(folder);
    fs::create_directories(folder);
    tablewriter::BuildTable(tables.pupil_spec, tables.pupils).WriteTo(folder, "QB6_Schueler");
    tablewriter::WrittenTable reports = tablewriter::BuildTable(tables.report_spec, tables.reports);
    // Applied to the finished table in memory, after BuildTable has laid out the fields and before
    // it is written, so that the damage reaches the file as it is.
    if (damage) damage(reports);
    reports.WriteTo(folder, "QB6_Zeugnisse");
    std::vector<ZipEntry> members;
    // The order of directory entries is unspecified, so no case may rely on the position of a
    // member in this list.
    for (const auto& file : fs::directory_iterator(folder)) {
        std::ifstream in(file.path(), std::ios::binary);
        members.push_back({.name = file.path().filename().string(),
                           .data = std::string(std::istreambuf_iterator<char>(in), {}),
                           .deflate = true,
                           .password = kPassword});
    }
    return members;
}

// The file is built by a function and not stored, so the large contents exist only while their own
// case runs. The command may hold several words, since it goes unquoted into the shell line.
struct HostileCase {
    const char* what;
    std::function<std::string(const Scratch&)> make;  // the report file's bytes
    const char* command;
    int exit_code;
    std::string message;  // part of standard error; empty: none expected
    long max_memory_mib;
};

// The list is built at the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<HostileCase>& HostileCases() {
    static const std::vector<HostileCase> cases = {
        {"document inflating past its limit",
         [](const Scratch& s) {
             // 48 << 20 is 50331648 spaces. Deflate shrinks such a run about a thousandfold, which
             // keeps the file below the 64 KiB checked in the test. The failure belongs to one
             // report, so the exit code expected is 0 although the message goes to standard error.
             const std::string document(48 << 20, ' ');
             return BuildZip(ClassMembers(s, &document), "QB6_Zeugnisse");
         },
         "fields --report 1", 0, "Zeugnis 1: Datenbankfehler:", 64},
        {"eight directory entries sharing one member's data",
         [](const Scratch&) {
             // The only entry with data of its own: 8 MiB of zeros. With the seven entries added
             // below that point back to it, unpacking every entry would write 8 times 8, or 64
             // MiB, from one small stream.
             std::vector<ZipEntry> entries = {{.name = "QB6_Zeugnisse.blb",
                                               .data = std::string(8 << 20, '\0'),
                                               .deflate = true,
                                               .password = kPassword}};
             for (int i = 1; i < 8; ++i)
                 entries.push_back({.name = "QB6_Zeugnisse.b" + std::to_string(i), .data_of = 0});
             return BuildZip(entries, "QB6_Zeugnisse");
         },
         "info", 1,
         "qb6: Die Zeugnisdatei ist beschädigt: mehrere Einträge ihres Inhaltsverzeichnisses "
         "verweisen auf dieselben Daten.",
         64},
        {"member inflating far past its declared size",
         [](const Scratch&) {
             // The data is 24 << 20, or 25165824 bytes, while the entry declares 300000. The
             // message has to name the declared size, which is the bound for unpacking.
             return BuildZip({{.name = "QB6_Zeugnisse.blb",
                               .data = std::string(24 << 20, '\0'),
                               .deflate = true,
                               .password = kPassword,
                               .stored_size = 300000}},
                             "QB6_Zeugnisse");
         },
         "info", 1,
         "qb6: Die Datei QB6_Zeugnisse.blb in der Zeugnisdatei ist beschädigt: sie ist größer "
         "als die 300000 Bytes, die ihr Verzeichniseintrag angibt.",
         64},
        {"member declaring 0xFFFFFFFF bytes",
         [](const Scratch&) {
             // The largest value of the 32-bit size field, which ZIP reserves to say that the real
             // size is kept elsewhere. The member holds a single byte, so the entry alone must
             // lead to the message.
             return BuildZip({{.name = "QB6_Zeugnisse.dat",
                               .data = "x",
                               .password = kPassword,
                               .stored_size = 0xffffffffu}},
                             "QB6_Zeugnisse");
         },
         "info", 1,
         "qb6: Die Datei QB6_Zeugnisse.dat in der Zeugnisdatei ist beschädigt: ihr "
         "Verzeichniseintrag nennt keine gültige Größe.",
         64},
        {"report table with a field at the wrong offset",
         [](const Scratch& s) {
             // Overwrites the stored offset of field 2 with 99. The fields before it end at 30, so
             // the message reads "Offset 99, erwartet 30".
             const auto damage = [](tablewriter::WrittenTable& t) {
                 t.PatchU16(tablewriter::TableFile::Data,
                            t.FieldDefinitionOffset(2) + tablewriter::fielddef::kOffset, 99);
             };
             return BuildZip(ClassMembers(s, nullptr, damage), "QB6_Zeugnisse");
         },
         "info", 1,
         "qb6: DBISAM Engine Error # 8961 Header information corrupt in the table "
         "'QB6_Zeugnisse'\nqb6: Grund: Feld 2: Offset 99, erwartet 30\n",
         64},
        {"unneeded member with a 300-character name",
         [](const Scratch& s) {
             std::vector<ZipEntry> entries = ClassMembers(s);
             // The name is 14 + 300 = 314 characters, more than the 255 bytes common Linux file
             // systems allow. The tool does not need this member, so the list must succeed without
             // a message, which it could not if it tried to create the file.
             entries.push_back({.name = "QB6_Zeugnisse." + std::string(300, 'x'),
                                .data = "x",
                                .password = kPassword});
             return BuildZip(entries, "QB6_Zeugnisse");
         },
         "list", 0, "", 64},
    };
    return cases;
}

TEST(HostileReportFiles, EndWithTheirMessageWithinBounds) {
    for (const HostileCase& c : HostileCases()) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, so that the run folder starts empty and the last check
        // sees only what this run left.
        Scratch scratch;
        const std::string bytes = c.make(scratch);
        EXPECT_LT(bytes.size(), size_t{64} << 10) << "not a few kilobytes";
        const std::string file = scratch.Path("feindlich.qb6");
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the tool starts.
        std::ofstream(file, std::ios::binary) << bytes;
        fs::create_directories(scratch.Path("laufzeit"));
        // XDG_RUNTIME_DIR makes the empty folder the tool's run folder. Paths are quoted but the
        // command is not, so "fields --report 1" arrives as three arguments. Input from /dev/null
        // keeps a password question from waiting for ever.
        const auto run = qb6::testing::RunCaptured(
            "XDG_RUNTIME_DIR=" + qb6::testing::ShellQuote(scratch.Path("laufzeit")) + " " +
            qb6::testing::ShellQuote(QB6_TOOL) + " " + c.command + " " +
            qb6::testing::ShellQuote(file) + " </dev/null");
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        // An empty message demands a silent standard error; otherwise the text only has to occur
        // somewhere in it.
        if (c.message.empty())
            EXPECT_EQ(run.err, "");
        else
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The limit is given in MiB and the measured peak in KiB: 64 becomes 65536, then scaled by
        // the factor for peak memory.
        EXPECT_LT(run.peak_memory_kib, c.max_memory_mib * 1024 * qb6::testing::kPeakMemoryFactor);
        // Checked after the process has ended, for failed runs as well: unpacked files must be
        // removed on the error paths too.
        EXPECT_TRUE(scratch.List("laufzeit").empty()) << "left in the run folder";
    }
}

}  // namespace
}  // namespace qb6::archive
