// Hostile report files, each a few kilobytes, run through qb6 as a user would: every one ends
// with its clean outcome (exit code, German message on stderr) within a bounded amount of
// memory, measured as the peak resident size of the child process.
//
// One row per case: add a case by adding a row.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "run_process.h"
#include "samplegen/hostile_documents.h"
#include "samplegen/hostile_pictures.h"
#include "samplegen/report_file.h"
#include "samplegen/sample_class.h"
#include "scratch.h"
#include "tablewriter/table_writer.h"
#include "zip_builder.h"

namespace {

using qb6::archive::testing::BuildZip;
using qb6::archive::testing::ZipEntry;
using qb6::testing::Scratch;
namespace sg = qb6::samplegen;

// CPU seconds after which a child is killed: a case that runs away fails instead of hanging.
// AddressSanitizer's checked debug build does the same work many times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kMostCpuSeconds = 600;
#else
constexpr int kMostCpuSeconds = 60;
#endif

// Runs qb6 with `arguments` in `folder`, its run folder below folder/tmp: without a runtime folder
// the run folder goes to the temporary folder.
qb6::testing::ProcessOutcome RunQb6(const std::string& folder,
                                    const std::vector<std::string>& arguments) {
    using qb6::testing::ShellQuote;
    const std::string tmp = ShellQuote(folder + "/tmp");
    std::filesystem::create_directories(folder + "/tmp");
    std::string line = "cd " + ShellQuote(folder) + " && ulimit -t " +
                       std::to_string(kMostCpuSeconds) + " && TMPDIR=" + tmp +
                       " exec env -u XDG_RUNTIME_DIR " + ShellQuote(QB6_TOOL);
    for (const std::string& argument : arguments)
        line += " " + ShellQuote(argument);
    return qb6::testing::RunCaptured(line + " </dev/null");
}

// A report file of three reports of class 7b whose first report stores `document`.
void WriteClassWithDocument(const std::string& path, const std::string& document) {
    sg::SampleClass c = sg::ComprehensiveClass7b();
    c.pupils.resize(3);
    c.reports.resize(3);
    for (auto& report : c.reports)
        report.form = sg::DocumentForm::kRtf;
    sg::ReportFileTables tables = sg::TablesOf(c);
    tables.reports.front().named.back().second = qb6::tablewriter::Value::Blob(document);
    sg::WriteReportFile(path, tables);
}

// A report file whose first report stores the document `make` gives.
std::function<void(const std::string&)> StoredDocument(std::function<std::string()> make) {
    return [make](const std::string& path) { WriteClassWithDocument(path, make()); };
}

// The archive password of report files.
constexpr char kPassword[] = "K7p_WD";

// The table files of a small class as encrypted and deflated ZIP entries: the first report's
// document replaced by `document` when given, the report table damaged by `damage`.
std::vector<ZipEntry> ClassMembers(
    const Scratch& scratch, const std::string* document = nullptr,
    const std::function<void(qb6::tablewriter::WrittenTable&)>& damage = {}) {
    sg::ReportFileTables tables = sg::TablesOf(sg::LargeClass(2));
    if (document) {
        for (auto& [name, value] : tables.reports.at(0).named)
            if (name == "Zeugnisdaten") value = qb6::tablewriter::Value::Blob(*document);
    }
    const std::string folder = scratch.Path("tabellen");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    qb6::tablewriter::BuildTable(tables.pupil_spec, tables.pupils).WriteTo(folder, "QB6_Schueler");
    qb6::tablewriter::WrittenTable reports =
        qb6::tablewriter::BuildTable(tables.report_spec, tables.reports);
    if (damage) damage(reports);
    reports.WriteTo(folder, "QB6_Zeugnisse");
    std::vector<ZipEntry> members;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(file.path(), std::ios::binary);
        members.push_back({.name = file.path().filename().string(),
                           .data = std::string(std::istreambuf_iterator<char>(in), {}),
                           .deflate = true,
                           .password = kPassword});
    }
    return members;
}

// A report file whose bytes `make` gives (a scratch folder at hand): a few kilobytes at most.
std::function<void(const std::string&)> ArchiveBytes(
    std::function<std::string(const Scratch&)> make) {
    return [make](const std::string& path) {
        Scratch scratch;
        const std::string bytes = make(scratch);
        EXPECT_LT(bytes.size(), size_t{64} << 10) << "not a few kilobytes";
        std::ofstream(path, std::ios::binary) << bytes;
    };
}

// A report file built in memory by `make` that may be larger than a few kilobytes: many members,
// or members that inflate far.
std::function<void(const std::string&)> GeneratedArchive(
    std::function<std::string(const Scratch&)> make) {
    return [make](const std::string& path) {
        Scratch scratch;
        std::ofstream(path, std::ios::binary) << make(scratch);
    };
}

void PutLittleEndian(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// An end record naming a directory of `size` bytes at `offset` with `entries` entries (all ones
// when a Zip64 record says more), commented as a report file.
std::string EndRecord(uint64_t entries, uint64_t size, uint64_t offset) {
    std::string record;
    PutLittleEndian(record, 0x06054b50, 4);
    PutLittleEndian(record, 0, 4);  // this disk, the directory's disk
    PutLittleEndian(record, entries, 2);
    PutLittleEndian(record, entries, 2);
    PutLittleEndian(record, size, 4);
    PutLittleEndian(record, offset, 4);
    PutLittleEndian(record, 13, 2);
    return record + "QB6_Zeugnisse";
}

// A Zip64 end record at `at` claiming a directory of `size` bytes and `entries` entries at 0,
// its locator, and the end record that defers to it.
std::string Zip64EndRecords(uint64_t at, uint64_t entries, uint64_t size) {
    std::string records;
    PutLittleEndian(records, 0x06064b50, 4);
    PutLittleEndian(records, 44, 8);  // size of the rest of the record
    PutLittleEndian(records, 45, 2);
    PutLittleEndian(records, 45, 2);
    PutLittleEndian(records, 0, 8);  // this disk, the directory's disk
    PutLittleEndian(records, entries, 8);
    PutLittleEndian(records, entries, 8);
    PutLittleEndian(records, size, 8);
    PutLittleEndian(records, 0, 8);  // the directory's offset
    PutLittleEndian(records, 0x07064b50, 4);
    PutLittleEndian(records, 0, 4);
    PutLittleEndian(records, at, 8);
    PutLittleEndian(records, 1, 4);
    return records + EndRecord(0xffff, 0xffffffff, 0);
}

// A file of `size` bytes that are zero (a hole, which takes no disk) but for `tail`, which
// `make` gives for the offset it starts at.
std::function<void(const std::string&)> SparseFile(uint64_t size,
                                                   std::function<std::string(uint64_t)> make) {
    return [size, make](const std::string& path) {
        const uint64_t tail_size = make(0).size();
        std::ofstream(path, std::ios::binary).close();
        std::filesystem::resize_file(path, size - tail_size);
        std::ofstream(path, std::ios::binary | std::ios::app) << make(size - tail_size);
    };
}

// The members of a small class and `extra` further members of `data` named "<name><n>".
std::vector<ZipEntry> ClassAndMore(const Scratch& s, int extra, const std::string& name,
                                   const std::string& data = "x") {
    std::vector<ZipEntry> entries = ClassMembers(s);
    for (int i = 0; i < extra; ++i)
        entries.push_back({.name = name + std::to_string(i),
                           .data = data,
                           .deflate = true,
                           .password = kPassword});
    return entries;
}

// Deeply nested folders: "d/d/…/d/".
std::string Nested(int depth) {
    std::string path;
    for (int i = 0; i < depth; ++i)
        path += "d/";
    return path;
}

// A class whose names and form types carry terminal escape sequences.
void WriteClassWithEscapes(const std::string& path) {
    sg::SampleClass c = sg::ComprehensiveClass7b();
    c.pupils.resize(2);
    c.reports.resize(2);
    c.klasse = "7b\x1b[2J";
    c.pupils[0].name = "M\x1b]0;gehackt\x07ller";
    c.reports[1].form_type =
        "\x1b"
        "c";  // resets the terminal
    sg::WriteReportFile(path, sg::TablesOf(c));
}

constexpr char kDirectoryTooLarge[] =
    "qb6: Die Datei ist keine gültige Zeugnisdatei: ihr ZIP-Inhaltsverzeichnis ist größer als "
    "1 MiB oder hat mehr als 1024 Einträge.";

// The reader's reason, after the warning that the report's document cannot be read.
constexpr char kTooLarge[] = "(Das Dokument ist zu groß: mehr als ";

const std::vector<std::string> kRenderFirst = {"render", "FILE", "--report", "1", "-o", "out.pdf"};

struct HostileCase {
    const char* name;
    // Writes the hostile file at the given path.
    std::function<void(const std::string&)> build;
    // qb6's arguments; "FILE" stands for the file's path.
    std::vector<std::string> arguments;
    int exit_code;
    std::string err_part;  // expected on stderr; empty: stderr stays empty
    long most_megabytes;   // peak resident size of the run
    std::string out_part;  // expected on stdout; empty: not looked at
};

const std::vector<HostileCase>& Cases() {
    static const std::vector<HostileCase> cases = {
        // Archives and tables: refused with their message, nothing unpacked past a bound.
        {"document inflating past its limit",
         ArchiveBytes([](const Scratch& s) {
             const std::string document(48 << 20, ' ');
             return BuildZip(ClassMembers(s, &document), "QB6_Zeugnisse");
         }),
         {"fields", "FILE", "--report", "1"},
         0,
         "Zeugnis 1: Datenbankfehler:",
         64,
         ""},
        {"end record claiming a directory of 1 GiB",
         SparseFile((uint64_t{1} << 30) + 35,
                    [](uint64_t) { return EndRecord(0xffff, uint64_t{1} << 30, 0); }),
         {"info", "FILE"},
         1,
         kDirectoryTooLarge,
         64,
         ""},
        {"Zip64 record claiming a directory of 3 GiB",
         SparseFile((uint64_t{3} << 30) + 111,
                    [](uint64_t at) { return Zip64EndRecords(at, 1'000'000, uint64_t{3} << 30); }),
         {"info", "FILE"},
         1,
         kDirectoryTooLarge,
         64,
         ""},
        {"2,000 members that look like table files",
         GeneratedArchive([](const Scratch& s) {
             return BuildZip(ClassAndMore(s, 2000, "QB6_Zeugnisse."), "QB6_Zeugnisse");
         }),
         {"info", "FILE"},
         1,
         kDirectoryTooLarge,
         64,
         ""},
        {"1,000 members 31 folders deep beside the class",
         GeneratedArchive([](const Scratch& s) {
             return BuildZip(ClassAndMore(s, 1000, "QB6_Zeugnisse.d/" + Nested(30)),
                             "QB6_Zeugnisse");
         }),
         {"list", "FILE"},
         0,
         "",
         64,
         ""},
        {"unneeded member of 200 MiB beside the class",
         GeneratedArchive([](const Scratch& s) {
             return BuildZip(ClassAndMore(s, 1, "QB6_Zeugnisse.", std::string(200 << 20, '\0')),
                             "QB6_Zeugnisse");
         }),
         {"info", "FILE"},
         0,
         "",
         64,
         "Art: QB6"},
        {"table files past the total unpack limit",
         GeneratedArchive([](const Scratch&) {
             std::vector<ZipEntry> entries;
             for (const char* name : {"QB6_Zeugnisse.blb", "QB6_Schueler.blb", "QB6_Zeugnisse.dat"})
                 entries.push_back({.name = name,
                                    .data = std::string(60 << 20, '\0'),
                                    .deflate = true,
                                    .password = kPassword});
             return BuildZip(entries, "QB6_Zeugnisse");
         }),
         {"info", "FILE"},
         1,
         "qb6: Die Tabellendateien der Zeugnisdatei sind zusammen größer als 64 MiB und werden "
         "nicht entpackt.",
         64,
         ""},
        {"names and form types with escape sequences",
         WriteClassWithEscapes,
         {"list", "FILE"},
         0,
         "",
         64,
         "M?]0;gehackt?ller"},
        {"eight directory entries sharing one member's data",
         ArchiveBytes([](const Scratch&) {
             std::vector<ZipEntry> entries = {{.name = "QB6_Zeugnisse.blb",
                                               .data = std::string(8 << 20, '\0'),
                                               .deflate = true,
                                               .password = kPassword}};
             for (int i = 1; i < 8; ++i)
                 entries.push_back({.name = "QB6_Zeugnisse.b" + std::to_string(i), .data_of = 0});
             return BuildZip(entries, "QB6_Zeugnisse");
         }),
         {"info", "FILE"},
         1,
         "qb6: Die Zeugnisdatei ist beschädigt: mehrere Einträge ihres Inhaltsverzeichnisses "
         "verweisen auf dieselben Daten.",
         64,
         ""},
        {"member inflating far past its declared size",
         ArchiveBytes([](const Scratch&) {
             return BuildZip({{.name = "QB6_Zeugnisse.blb",
                               .data = std::string(24 << 20, '\0'),
                               .deflate = true,
                               .password = kPassword,
                               .stored_size = 300000}},
                             "QB6_Zeugnisse");
         }),
         {"info", "FILE"},
         1,
         "qb6: Die Datei QB6_Zeugnisse.blb in der Zeugnisdatei ist beschädigt: sie ist größer "
         "als die 300000 Bytes, die ihr Verzeichniseintrag angibt.",
         64,
         ""},
        {"member declaring 0xFFFFFFFF bytes",
         ArchiveBytes([](const Scratch&) {
             return BuildZip({{.name = "QB6_Zeugnisse.dat",
                               .data = "x",
                               .password = kPassword,
                               .stored_size = 0xffffffffu}},
                             "QB6_Zeugnisse");
         }),
         {"info", "FILE"},
         1,
         "qb6: Die Datei QB6_Zeugnisse.dat in der Zeugnisdatei ist beschädigt: ihr "
         "Verzeichniseintrag nennt keine gültige Größe.",
         64,
         ""},
        {"report table with a field at the wrong offset",
         ArchiveBytes([](const Scratch& s) {
             const auto damage = [](qb6::tablewriter::WrittenTable& t) {
                 t.PatchU16(qb6::tablewriter::TableFile::Data,
                            t.FieldDefinitionOffset(2) + qb6::tablewriter::fielddef::kOffset, 99);
             };
             return BuildZip(ClassMembers(s, nullptr, damage), "QB6_Zeugnisse");
         }),
         {"info", "FILE"},
         1,
         "qb6: DBISAM Engine Error # 8961 Header information corrupt in the table "
         "'QB6_Zeugnisse'\nqb6: Grund: Feld 2: Offset 99, erwartet 30\n",
         64,
         ""},
        {"unneeded member with a 300-character name",
         ArchiveBytes([](const Scratch& s) {
             std::vector<ZipEntry> entries = ClassMembers(s);
             entries.push_back({.name = "QB6_Zeugnisse." + std::string(300, 'x'),
                                .data = "x",
                                .password = kPassword});
             return BuildZip(entries, "QB6_Zeugnisse");
         }),
         {"list", "FILE"},
         0,
         "",
         64,
         ""},
        // Document model: each limit ends reading that report; the class still lists and exports.
        {"a million table cells",
         StoredDocument([] { return sg::RtfManyCells(1'000'000); }),
         {"list", "FILE"},
         0,
         std::string(kTooLarge) + "20000 Tabellenzellen.)",
         120,
         ""},
        {"a million paragraphs",
         StoredDocument([] { return sg::RtfManyParagraphs(1'000'000); }),
         {"export", "FILE", "-o", "-"},
         0,
         std::string(kTooLarge) + "50000 Absätze.)",
         120,
         ""},
        {"a million text runs",
         StoredDocument([] { return sg::RtfManyRuns(1'000'000); }),
         {"list", "FILE"},
         0,
         std::string(kTooLarge) + "200000 Textabschnitte.)",
         150,
         ""},
        {"ten thousand pictures",
         StoredDocument([] { return sg::RtfManyPictures(10'000); }),
         {"list", "FILE"},
         0,
         std::string(kTooLarge) + "256 Bilder.)",
         120,
         ""},
        {"a million footnotes",
         StoredDocument([] { return sg::RtfManyFootnotes(1'000'000); }),
         {"list", "FILE"},
         0,
         std::string(kTooLarge) + "50000 Absätze.)",
         120,
         ""},
        {"tag form of a million cells",
         StoredDocument([] { return sg::TagFormManyCells(1'000'000); }),
         {"list", "FILE"},
         0,
         std::string(kTooLarge) + "20000 Tabellenzellen.)",
         120,
         ""},
        {"plain text of a million lines",
         StoredDocument([] { return sg::PlainManyLines(1'000'000); }),
         {"list", "FILE"},
         0,
         std::string(kTooLarge) + "50000 Absätze.)",
         120,
         ""},
        // Read in full, in little memory and time.
        {"a million row definitions",
         StoredDocument([] { return sg::RtfManyRowDefinitions(1'000'000); }),
         {"list", "FILE"},
         0,
         "",
         120,
         ""},
        {"40,000 variables",
         StoredDocument([] { return sg::RtfManyVariables(40'000); }),
         {"fields", "FILE", "--report", "1"},
         0,
         "",
         120,
         ""},
        {"40,000 variables in the tag form",
         StoredDocument([] { return sg::TagFormManyVariables(40'000); }),
         {"fields", "FILE", "--report", "1"},
         0,
         "",
         120,
         ""},
        // Page layout: work bounded per paragraph, per page and per document.
        {"a word of a million letters", StoredDocument([] { return sg::RtfLongWord(1'000'000); }),
         kRenderFirst, 0, "", 200, "out.pdf: "},
        // A PNG picture cut off inside its header: the page goes out without it and without
        // libpng's English "Read Error".
        {"PNG picture cut short", StoredDocument([] {
             return std::string(
                 "{\\rtf1 Bild: {\\pict\\pngblip\\picw10\\pich10 "
                 "89504e470d0a1a0a0000000d4948445200000010}\\par}");
         }),
         kRenderFirst, 0, "", 200, "out.pdf: 1 Seiten"},
        {"700 pages of text", StoredDocument([] { return sg::RtfLongBody(700); }), kRenderFirst, 0,
         "", 300, "out.pdf: "},
        {"tables nested 16 deep, ten times",
         StoredDocument([] { return sg::RtfNestedTables(16, 10); }), kRenderFirst, 0, "", 200,
         "out.pdf: "},
        {"a numbered header of 20,000 paragraphs on 3,000 pages",
         StoredDocument([] { return sg::RtfNumberedHeader(20'000, 3'000); }), kRenderFirst, 0,
         "hostile-1: Das Dokument ist länger als 2000 Seiten; nur die ersten 2000 werden "
         "ausgegeben.",
         400, "out.pdf: 2000 Seiten"},
        {"90,000 tabs with leaders", StoredDocument([] { return sg::RtfLeaderTabs(90'000); }),
         kRenderFirst, 0, "", 200, "out.pdf: "},
        {"150,000 note numbers", StoredDocument([] { return sg::RtfNoteNumbers(150'000); }),
         kRenderFirst, 0, "", 300, "out.pdf: "},
        // Pictures and pages: the work of a document's pictures is bounded together, a picture
        // past its share ends where its budget does.
        {"256 clip holes in a WMF", StoredDocument([] { return sg::RtfClipHoles(false, 256, 0); }),
         kRenderFirst, 0, "", 120, "out.pdf: 1 Seiten"},
        {"2,000 saves and restores of a WMF clip of 256 holes",
         StoredDocument([] { return sg::RtfClipHoles(false, 256, 2000); }), kRenderFirst, 0, "",
         120, "out.pdf: 1 Seiten"},
        {"100 saves and restores of an EMF clip of 256 holes",
         StoredDocument([] { return sg::RtfClipHoles(true, 256, 100); }), kRenderFirst, 0, "", 120,
         "out.pdf: 1 Seiten"},
        {"a clip path of 100,000 points saved 1,024 times",
         StoredDocument([] { return sg::RtfSavedClipPath(100'000, 1024); }), kRenderFirst, 0, "",
         120, "out.pdf: 1 Seiten"},
        {"256 pictures of four 4096 x 4096 bitmaps",
         StoredDocument([] { return sg::RtfLargeBitmaps(256); }), kRenderFirst, 0, "", 120,
         "out.pdf: "},
        {"100,000 rectangles", StoredDocument([] { return sg::RtfManyRectangles(100'000); }),
         kRenderFirst, 0, "", 120, "out.pdf: 1 Seiten"},
        {"a polygon of a million points",
         StoredDocument([] { return sg::RtfLongPolygon(1'000'000); }), kRenderFirst, 0, "", 150,
         "out.pdf: 1 Seiten"},
        {"a line far past its picture with a pen 1000 units wide",
         StoredDocument([] { return sg::RtfWidePenLine(); }),
         {"render", "FILE", "--report", "1", "--png", "png"},
         0,
         "",
         120,
         "png: 1 Seiten"},
        {"eight JPEG files of 5700 x 5700 pixels",
         StoredDocument([] { return sg::RtfHugeJpegs(8, true); }), kRenderFirst, 0, "", 200,
         "out.pdf: "},
        {"paper 300,000 twips square",
         StoredDocument([] { return sg::RtfHugePaper(300'000); }),
         {"render", "FILE", "--report", "1", "--png", "png"},
         0,
         "",
         120,
         "png: 1 Seiten"},
    };
    return cases;
}

class HostileFilesTest : public ::testing::TestWithParam<size_t> {
  protected:
    Scratch scratch_;
};

TEST_P(HostileFilesTest, EndsCleanlyInBoundedMemory) {
    const HostileCase& c = Cases()[GetParam()];
    const std::string file = scratch_.Path("hostile.qb6");
    c.build(file);
    std::vector<std::string> arguments = c.arguments;
    for (std::string& argument : arguments)
        if (argument == "FILE") argument = file;

    const auto run = RunQb6(scratch_.Root(), arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    if (c.err_part.empty()) {
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_NE(run.err.find(c.err_part), std::string::npos) << run.err;
    }
    EXPECT_NE(run.out.find(c.out_part), std::string::npos) << run.out.substr(0, 2000);
    for (const std::string* text : {&run.out, &run.err})
        EXPECT_EQ(text->find('\x1b'), std::string::npos) << "escape sequence on the terminal";
    EXPECT_LE(run.peak_memory_kib, c.most_megabytes * qb6::testing::kPeakMemoryFactor * 1024)
        << "peak " << run.peak_memory_kib / 1024 << " MB";
    EXPECT_TRUE(scratch_.List("tmp").empty()) << "work folder left behind";
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFilesTest, ::testing::Range<size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& param) {
                             std::string name;
                             for (char c : std::string(Cases()[param.param].name))
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

// One report past a limit: the other reports of the class are still listed and exported.
TEST(HostileDocumentTest, TheRestOfTheClassStillExports) {
    Scratch scratch;
    const std::string file = scratch.Path("class.qb6");
    WriteClassWithDocument(file, sg::RtfManyCells(1'000'000));
    auto run = RunQb6(scratch.Root(), {"list", file});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3) << run.out;
    run = RunQb6(scratch.Root(), {"export", file, "-o", "-"});
    EXPECT_EQ(run.exit_code, 0);
    // All three reports, with the grades of the two readable ones.
    size_t reports = 0;
    for (size_t at = 0; (at = run.out.find("<Zeugnis ID=", at)) != std::string::npos; ++at)
        ++reports;
    EXPECT_EQ(reports, 3u) << run.out.substr(0, 2000);
    EXPECT_NE(run.out.find("<Fach F="), std::string::npos) << run.out.substr(0, 2000);
}

}  // namespace
