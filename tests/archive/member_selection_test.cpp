/*
 * Pins down which archives and members count as report data. The archive comment decides the kind,
 * the kind decides which table files are taken from the archive's root, and the settings supply
 * the password and the size limit for unpacking. Comments must match exactly, while file and
 * member names are compared without regard to case. The tables of cases consist mostly of near
 * misses.
 */
#include "archive/member_selection.h"

#include <gtest/gtest.h>

#include "archive/archive_settings.h"
#include "archive/report_kind.h"

namespace qb6::archive {
namespace {

TEST(ReportKindTest, OnlyTheExactCommentTellsTheKind) {
    // The case with a zero byte gives its length, 14 for 13 letters and the zero; without it the
    // string would end before the zero and equal the valid comment.
    const std::pair<std::string, std::optional<ReportKind>> cases[] = {
        {"QB6_Zeugnisse", ReportKind::QB6},
        {"QB5_Zeugnisse", ReportKind::QB5},
        {"qb6_zeugnisse", std::nullopt},
        {"QB6_Zeugnisse\r\n", std::nullopt},
        {" QB6_Zeugnisse", std::nullopt},
        {"QB6_Zeugnisse ", std::nullopt},
        {std::string("QB6_Zeugnisse\0", 14), std::nullopt},
        {"QB4_Zeugnisse", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [comment, kind] : cases) {
        EXPECT_EQ(KindFromComment(comment), kind) << comment;
    }
}

TEST(ReportKindTest, TableNamesAndReportFilesByName) {
    EXPECT_EQ(ReportTableName(ReportKind::QB6), "QB6_Zeugnisse");
    EXPECT_EQ(PupilTableName(ReportKind::QB5), "QB5_Schueler");
    // The report table's name and the archive comment are the same text, so turning a kind into
    // one and back must give the same kind.
    for (ReportKind kind : {ReportKind::QB6, ReportKind::QB5})
        EXPECT_EQ(KindFromComment(ReportTableName(kind)), kind);

    // Only the last extension counts, in any case: "Klasse.qb6.xml" is no report file, ".qb6" with
    // nothing before the dot is one, and "qb6" without a dot is not.
    const std::pair<const char*, bool> cases[] = {
        {"Klasse_7b.qb6", true},   {"ordner/ALT.QB5", true}, {"x.Qb6", true}, {".qb6", true},
        {"Klasse.qb6.xml", false}, {"Klasse.qb7", false},    {"qb6", false},  {"", false},
    };
    for (const auto& [path, report_file] : cases)
        EXPECT_EQ(IsReportFile(path), report_file) << path;
}

TEST(MemberSelectionTest, OnlyTheKindsTableFilesAtTheRoot) {
    struct Case {
        ReportKind kind;
        std::string path;
        bool selected;
    };
    // The extension must be exactly one of the table files' and nothing may follow it, not even a
    // zero byte (length 18, one more than the name). A path with a folder or a leading slash is
    // refused, so a selected name can be joined to the work folder without leaving it.
    const Case cases[] = {
        {ReportKind::QB6, "QB6_Zeugnisse.dat", true},
        {ReportKind::QB6, "QB6_Schueler.blb", true},
        {ReportKind::QB6, "qb6_SCHUELER.IDX", true},
        {ReportKind::QB5, "QB5_Schueler.dat", true},
        {ReportKind::QB6, "QB6_Zeugnisse.", false},
        {ReportKind::QB6, "QB6_Zeugnisse.da", false},
        {ReportKind::QB6, "QB6_Zeugnisse.datx", false},
        {ReportKind::QB6, "QB6_Zeugnisse.txt", false},
        {ReportKind::QB6, "QB6_Zeugnisse.dat/unter.dat", false},
        {ReportKind::QB6, "QB6_Zeugnisse.x/../../QB6_Zeugnisse.dat", false},
        {ReportKind::QB6, "QB6_Zeugnisse", false},
        {ReportKind::QB6, "QB6_Zeugnisse_dat", false},
        {ReportKind::QB6, "daten/QB6_Zeugnisse.dat", false},
        {ReportKind::QB6, "/QB6_Zeugnisse.dat", false},
        {ReportKind::QB6, std::string("QB6_Zeugnisse.dat\0", 18), false},
        {ReportKind::QB6, "QB5_Schueler.dat", false},
        {ReportKind::QB6, "QB6_Lehrer.dat", false},
        {ReportKind::QB5, "QB6_Schueler.dat", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsTableFile(c.kind, c.path), c.selected) << c.path;
    }
}

// The variable belongs to the whole process, so it is removed first to see the default and again
// after the override, to keep it from reaching later tests.
TEST(ArchiveSettingsTest, PasswordFromEnvironment) {
    ::unsetenv(kArchivePasswordVariable);
    EXPECT_EQ(ArchiveSettings::FromEnvironment().archive_password, "K7p_WD");
    ::setenv(kArchivePasswordVariable, "anderes", 1);
    EXPECT_EQ(ArchiveSettings::FromEnvironment().archive_password, "anderes");
    ::unsetenv(kArchivePasswordVariable);
    // 64 << 20 is 67108864 bytes, the default limit for one member.
    EXPECT_EQ(ArchiveSettings::FromEnvironment().max_member_size, uint64_t{64} << 20);
}

}  // namespace
}  // namespace qb6::archive
