// qb6 doc as a process: the JSON of a stored document, the merged texts, the body text and the
// exit codes.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "run_process.h"
#include "scratch.h"

namespace {

using Outcome = qb6::testing::ProcessOutcome;

// The arguments are joined into a shell command, so callers quote their paths themselves.
Outcome Doc(const std::string& arguments) {
    return qb6::testing::RunCaptured("'" + std::string(QB6_TOOL) + "' doc " + arguments);
}

// Carries its own quotes, ready to be appended to an option.
const std::string kReportCard =
    "'" + std::string(QB6_SOURCE_DIR) + "/tests/document/data/libreoffice/zeugnis.rtf'";

TEST(DocCommand, PrintsFormVariablesAndFieldsAsJson) {
    Outcome outcome = Doc(kReportCard);
    // Stops before the parse, which would throw on empty output from a failed run.
    ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
    nlohmann::json json = nlohmann::json::parse(outcome.out);
    EXPECT_EQ(json["form"], "rtf");
    EXPECT_EQ(json["variables"]["hg"], "logo.bmp;100;200;500;300");
    EXPECT_EQ(json["variables"]["title"], "Halbjahreszeugnis");
    // A field is a pair of name and text. Two plain strings in braces become a JSON array; an
    // object would need nested pairs.
    ASSERT_EQ(json["fields"].size(), 9u);
    // Header and footer, stored after the body, come first.
    EXPECT_EQ(json["fields"][0], nlohmann::json({"Schuljahr@zeugnis", "2025/26"}));
    EXPECT_EQ(json["fields"][1], nlohmann::json({"Vorname Name", "Jörg Müller"}));
    // Empty as stored; at the same index the merged texts below show "---".
    EXPECT_EQ(json["fields"][5], nlohmann::json({"Note_Sport@zeugnis", ""}));
}

TEST(DocCommand, MergedShowsTheTextsAfterThePrintMerge) {
    Outcome outcome = Doc("--merged " + kReportCard);
    ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
    nlohmann::json fields = nlohmann::json::parse(outcome.out)["fields"];
    EXPECT_EQ(fields[4], nlohmann::json({"Note_Englisch@zeugnis", "teilgenommen"}));
    EXPECT_EQ(fields[5], nlohmann::json({"Note_Sport@zeugnis", "---"}));
    EXPECT_EQ(fields[6], nlohmann::json({"FTG@zeugnis", "3"}));
}

TEST(DocCommand, TextPrintsTheBodyOneParagraphPerLine) {
    Outcome outcome = Doc("--text " + kReportCard);
    ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
    // Compares the first three paragraphs of the body. The header fields, which the JSON lists
    // first, do not come before them here.
    EXPECT_TRUE(outcome.out.starts_with("Halbjahreszeugnis\nfür Jörg Müller, Klasse 7b\nFach\n"))
        << outcome.out;
}

TEST(DocCommand, RefusesUnreadableDocumentsAndWrongCalls) {
    qb6::testing::Scratch scratch;
    // The control word \bin999 announces 999 raw bytes, but the text ends long before that, so the
    // reader has to give up.
    scratch.Write("kaputt.rtf", "{\\rtf1 {\\pict\\bin999 x}}");
    std::string broken = scratch.Path("kaputt.rtf");
    Outcome unreadable = Doc("'" + broken + "'");
    EXPECT_EQ(unreadable.exit_code, 1);
    EXPECT_NE(unreadable.err.find("qb6: Das Dokument kann nicht gelesen werden: RTF: "),
              std::string::npos)
        << unreadable.err;
    // A damaged document has to be reported as such, not as a database error.
    EXPECT_EQ(unreadable.err.find("Datenbankfehler"), std::string::npos) << unreadable.err;
    EXPECT_TRUE(unreadable.out.empty());

    Outcome missing = Doc("'" + scratch.Path("gibt-es-nicht.rtf") + "'");
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.err.find("gibt-es-nicht.rtf"), std::string::npos) << missing.err;

    Outcome folder = Doc("'" + scratch.Root() + "'");
    EXPECT_EQ(folder.exit_code, 1);
    EXPECT_NE(folder.err.find("Das ist ein Ordner, keine Datei"), std::string::npos) << folder.err;

    // A wrong call gives 2, apart from the 1 of a document that cannot be read.
    EXPECT_EQ(Doc("").exit_code, 2);
    EXPECT_EQ(Doc("--unbekannt " + kReportCard).exit_code, 2);
}

}  // namespace
