// The built `qb6 table` on written tables: its JSON read back with nlohmann, its errors.

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "run_process.h"
#include "table_test_support.h"

namespace qb6::tables::testing {
namespace {

using CommandRun = qb6::testing::ProcessOutcome;

// Runs the built program through the shell and captures its exit code and both output streams.
// Each argument is quoted, so blanks or special characters in a path or password reach the program
// unchanged.
CommandRun RunQb6(const std::vector<std::string>& args) {
    std::string command = qb6::testing::ShellQuote(std::string(QB6_BINARY_DIR) + "/src/cli/qb6");
    for (const auto& a : args)
        command += " " + qb6::testing::ShellQuote(a);
    // With stdin at end of file, a run that tried to read input would end instead of waiting and
    // hanging the test.
    return qb6::testing::RunCaptured(command + " </dev/null");
}

TEST(QbTableCommand, PrintsTheRowsInKeyOrderAsJson) {
    ScratchFolder folder;
    tw::TableSpec spec = ReportSpec();
    spec.password = "Klasse5a";
    // The explicit length of 11 keeps the bytes behind the NUL; built from the literal alone, the
    // string would end after 8.
    tw::Row first = ReportRow(5, 1, std::string("{\\rtf1 A\0B}", 11));
    first.named.push_back({"Klasse", tw::Value::Utf8Text("5ä")});
    // Day 733408 is 1 January 2009, counted with 1 January of the year 1 as day 1; the output
    // below shows it as 01.01.2009.
    first.named.push_back({"Ausstellungsdatum", tw::Value::Date(733408)});
    first.named.push_back({"M", tw::Value::Bool(true)});
    tw::WriteTable(folder.Path(), "QB6_Zeugnisse", spec, {first, ReportRow(2, 9)},
                   {tw::PhysicalOrder::Given}, tw::ExtensionCase::Upper);

    // The wrong password comes first, so the table opens only if every listed one is tried. The
    // name ends in .dat while the files were written with upper-case extensions.
    const CommandRun run = RunQb6({"table", folder.Str(), "QB6_Zeugnisse.dat", "--password",
                                   "falsch", "--password", "Klasse5a"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const nlohmann::json json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["table"], "QB6_Zeugnisse.dat");
    EXPECT_EQ(json["RecordCount"], 2);
    ASSERT_EQ(json["fields"].size(), 15u);
    EXPECT_EQ(json["fields"][0], "ID");
    EXPECT_EQ(json["fields"][14], "Zeugnisdaten");
    ASSERT_EQ(json["rows"].size(), 2u);
    // ID 5 was written first but follows ID 2 in the key order, so it is the second row. Rows are
    // arrays in the order of json["fields"], hence index 14 for the last field.
    const auto& row = json["rows"][1];
    EXPECT_EQ(row[0], "5");
    EXPECT_EQ(row[3], "Wahr");
    EXPECT_EQ(row[8], "01.01.2009");
    EXPECT_EQ(row[12], "5ä");
    EXPECT_EQ(row[14], 11);  // bytes of the BLOB value, its NUL included
    EXPECT_EQ(json["rows"][0][0], "2");
    // A null BLOB counts as 0 bytes, which keeps it apart from an unreadable one, printed as JSON
    // null.
    EXPECT_EQ(json["rows"][0][14], 0);
    EXPECT_EQ(run.err.find("Klasse5a"), std::string::npos);
}

TEST(QbTableCommand, EngineErrorsGoToStderrWithExitCode1) {
    ScratchFolder folder;
    tw::TableSpec spec = ReportSpec();
    spec.password = "geheim";
    tw::WriteTable(folder.Path(), "T", spec, {ReportRow(1, 1)});
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"table", folder.Str(), "T", "--password", "falsch"},
         "DBISAM Engine Error # 10498 Insufficient rights to the table 'T', a password is "
         "required"},
        {{"table", folder.Str(), "Fehlt"},
         "DBISAM Engine Error # 11010 Table or backup file 'Fehlt' does not exist"},
    };
    for (const auto& [args, message] : cases) {
        const CommandRun run = RunQb6(args);
        EXPECT_EQ(run.exit_code, 1) << message;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        // A failed opening leaves stdout empty, so a caller never receives half a JSON document.
        EXPECT_EQ(run.out, "");
        // A password given on the command line must not be echoed in the error output.
        EXPECT_EQ(run.err.find("falsch"), std::string::npos);
    }
    // A missing table name is a usage error and exits with 2, distinct from the 1 of engine
    // errors.
    EXPECT_EQ(RunQb6({"table", folder.Str()}).exit_code, 2);
}

TEST(QbTableCommand, AnUnreadableValueIsNamedAndTheDumpGoesOn) {
    ScratchFolder folder;
    tw::WrittenTable written = tw::BuildTable(
        ReportSpec(), {ReportRow(1, 1, "{\\rtf1 eins}"), ReportRow(2, 2, "{\\rtf1 zwei}")});
    // A negative block number does not prevent opening; it fails when the value of this row is
    // read.
    tw::SetBlobReference(written, 0, "Zeugnisdaten", -1);
    written.WriteTo(folder.Path(), "T");

    const CommandRun run = RunQb6({"table", folder.Str(), "T"});
    // The exit code reports the bad value even though the JSON on stdout is complete and parses.
    EXPECT_EQ(run.exit_code, 1);
    const nlohmann::json json = nlohmann::json::parse(run.out);
    ASSERT_EQ(json["rows"].size(), 2u);
    EXPECT_TRUE(json["rows"][0][14].is_null());
    EXPECT_EQ(json["rows"][1][14], 12);
    // Compared as a whole, so one bad value gives exactly one line. The record is counted from 1.
    EXPECT_EQ(run.err,
              "qb6: Datensatz 1, Feld Zeugnisdaten: DBISAM Engine Error # 9998 Invalid BLOB "
              "offset into the table 'T' specified\n");
}

}  // namespace
}  // namespace qb6::tables::testing
