// The merge pass: order of the calls, replacement in place, markers kept, idempotent with the
// report rules.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/cp1252.h"
#include "document/merge_pass.h"
#include "document/queries.h"
#include "document_test_text.h"
#include "report/merge_rules.h"
#include "rtf_test_support.h"

namespace qb6::doc {
namespace {

using ::testing::ElementsAre;
using testing::ReadFixture;
using testing::Show;

// The merge rules work on Windows-1252 while the pass hands out UTF-8, so name and text are
// converted on the way in and the replacement on the way back. An empty optional from the rule is
// passed on as it is.
void MergeWithReportRules(Document& document) {
    RunMergePass(document, [](const std::string& name, const std::string& text) {
        std::optional<std::string> replacement =
            MergeReplacement(Utf8ToCp1252(name), Utf8ToCp1252(text));
        return replacement ? std::optional(Cp1252ToUtf8(*replacement)) : std::nullopt;
    });
}

// Pairs come in the order of the names list. The text is looked up by name, so a second field of
// the same name would show the first one's text.
std::vector<std::pair<std::string, std::string>> Fields(const Document& document) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const std::string& name : MergeFieldNames(document))
        fields.emplace_back(name, MergeFieldTextUtf8(document, name));
    return fields;
}

TEST(MergePass, VisitsTheBodyFirstThenTheOtherPartsInStorageOrder) {
    Document document = ReadRtf(ReadFixture("rtf/parts_fields.rtf"));
    std::vector<std::string> calls;
    RunMergePass(document, [&](const std::string& name, const std::string& text) {
        calls.push_back(name + "=" + text);
        // No replacement is given, so the test sees nothing but the order of the calls.
        return std::nullopt;
    });
    // The order is the reverse of the names list, which gives Fuss, Kopf2, Kopf1, Rumpf for the
    // same fixture.
    EXPECT_THAT(calls, ElementsAre("Rumpf=R", "Kopf1=K1", "Kopf2=K2", "Fuss=F"));
}

TEST(MergePass, ReplacementTakesTheFormatAtTheFieldStartAndKeepsTheMarkers) {
    Document document = ReadRtf(ReadFixture("rtf/report_fields.rtf"));
    RunMergePass(
        document,
        [](const std::string& name, const std::string& text) -> std::optional<std::string> {
            // The comparison is exact here, so the field spelled note_deutsch@zeugnis gets no
            // replacement and must still show 3 below.
            if (name == "Note_Deutsch@zeugnis") return "sehr gut";
            // The replacement comes only if the two paragraphs arrive joined by one line feed and
            // in UTF-8; any other text would leave the field as it was and fail the check below.
            if (name == "Text_Deutsch@zeugnis")
                return text == "Erste Zeile\nZweite € Zeile"
                           ? std::optional<std::string>("Eins\tZwei")
                           : std::nullopt;
            if (name == "Feld") return "Drei\nVier";
            return std::nullopt;
        });
    // The field that spanned two paragraphs shrinks to one, and the line feed in "Drei\nVier"
    // becomes a paragraph break with the end marker behind "Vier".
    EXPECT_THAT(
        Show(document.parts[0]),
        ElementsAre("Name: {Name des Schülers|Jörg Müller}",
                    "Note: {Note_Deutsch@zeugnis|sehr gut}", "{Text_Deutsch@zeugnis|Eins\tZwei}",
                    "Nochmals: {note_deutsch@zeugnis|3}", "{Feld|Drei", "Vier}"));
    const Paragraph& grade = std::get<Paragraph>(document.parts[0].blocks[1].content);
    // Inline 0 is the text "Note: ", inline 1 the start marker, so inline 2 is the replacement.
    EXPECT_TRUE(grade.inlines[2].format.bold);  // the stored "2" was bold
    EXPECT_EQ(grade.inlines[2].format.font, "Arial");
    EXPECT_EQ(MergeFieldText(document, "Note_Deutsch@zeugnis"), "sehr gut");
    EXPECT_EQ(MergeFieldText(document, "Feld"), "Drei\nVier");
}

TEST(MergePass, FieldOverTableCellsKeepsTheCells) {
    // The field opens in the first cell and closes in the third, so its markers stand in different
    // cells of one row.
    Document document = ReadRtf(
        R"({\rtf1\ansi\trowd\cellx1000\cellx2000\cellx3000\pard\intbl )"
        R"(vor {\field{\*\fldinst MERGEFIELD X}{\fldrslt a\cell b\cell c}} nach\cell\row})");
    RunMergePass(document, [](const std::string&, const std::string& text) {
        EXPECT_EQ(text, "a\nb\nc");
        return std::optional<std::string>("neu\nzwei");
    });
    // The whole replacement goes into the first cell, where its line feed stays a character inside
    // the paragraph. The old texts b and c are gone, but all three cells and the closing marker
    // remain.
    EXPECT_THAT(Show(document.parts[0]),
                ElementsAre("<td>", "vor {X|neu\nzwei", "</td>", "<td>", "", "</td>", "<td>",
                            "} nach", "</td>", "</tr>"));
    // The emptied cells still end their paragraphs inside the field.
    EXPECT_EQ(MergeFieldText(document, "X"), "neu\nzwei\n\n");
}

TEST(MergePass, ReportRulesTwiceGiveTheTextsOfOnce) {
    Document document = ReadRtf(ReadFixture("libreoffice/zeugnis.rtf"));
    MergeWithReportRules(document);
    std::vector<std::pair<std::string, std::string>> once = Fields(document);
    EXPECT_THAT(once, ::testing::Contains(std::pair<std::string, std::string>(
                          "Note_Englisch@zeugnis", "teilgenommen")));
    EXPECT_THAT(once, ::testing::Contains(
                          std::pair<std::string, std::string>("Note_Sport@zeugnis", "---")));
    // The second run is offered the texts the first one wrote, such as "---", and must not turn
    // them into something else.
    MergeWithReportRules(document);
    EXPECT_EQ(Fields(document), once);
}

}  // namespace
}  // namespace qb6::doc
