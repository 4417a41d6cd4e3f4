// Form detection, variable lookup and the merge-field queries on RTF documents.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/load.h"
#include "document/queries.h"
#include "document/stored_form.h"
#include "rtf_test_support.h"

namespace qb6::doc {
namespace {

using ::testing::ElementsAre;
using testing::ReadFixture;

TEST(StoredFormDetection, LooksAtTheFirst500Bytes) {
    const std::string mark = "<!WPTools_Format V=610/>";
    // The mark's first 16 characters must lie wholly within the limit: after 484 blanks they end
    // at byte 500, after 485 at byte 501, which is too late. The RTF start is tested before the
    // mark and must be the very first bytes in lower case, so a leading blank or \RTF1 makes plain
    // text.
    const struct {
        std::string stored;
        StoredForm form;
    } cases[] = {
        {"\xFF\xFE{\0\\\0r\0t\0f\0", StoredForm::kUtf16},
        {"{\\rtf1 " + mark, StoredForm::kRtf},
        {std::string(484, ' ') + mark, StoredForm::kTagForm},  // "<!WPTools_Format" ends at 500
        {std::string(485, ' ') + mark, StoredForm::kPlainText},
        {" {\\rtf1 x}", StoredForm::kPlainText},
        {"{\\RTF1 x}", StoredForm::kPlainText},
        {"", StoredForm::kPlainText},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DetectStoredForm(c.stored), c.form) << c.stored.substr(0, 20);
}

TEST(StoredFormDetection, RtfWithTheTagFormMarkIsReadAsRtf) {
    std::string stored = ReadFixture("rtf/rtf_with_tag_mark.rtf");
    // Without the mark in the fixture the test would pass and prove nothing.
    ASSERT_NE(stored.find("<!WPTools_Format"), std::string::npos);
    Document document = LoadDocument(stored);
    EXPECT_EQ(PartText(document.parts.at(0)), "RTF trotz Kennung\n");
    EXPECT_EQ(VariableText(document, "RM"), "100");
}

TEST(Queries, VariableTextIgnoresTheCaseOfAsciiLetters) {
    Document document = ReadRtf(ReadFixture("rtf/report_fields.rtf"));
    EXPECT_EQ(VariableText(document, "HG"), "ersetzt.bmp");  // stored as "hg", replaced by "HG"
    EXPECT_EQ(VariableText(document, "Rm4"), "100;100;100;100");
    // The document holds RM4 but no RM, and a name that merely begins alike does not match.
    EXPECT_EQ(VariableText(document, "RM"), "");

    // The binary variable is put in front on purpose: it matches the name, yet the lookup must
    // pass over it and go on to the text kind.
    document.variables.insert(document.variables.begin(),
                              {"rm", "\x01\x02", VariableKind::kBinary, VariableType::kUntyped});
    document.variables.push_back({"RM", "200", VariableKind::kText, VariableType::kText});
    document.variables.push_back({"rm", "300", VariableKind::kText, VariableType::kText});
    EXPECT_EQ(VariableText(document, "rm"), "200");  // the first text-kind one
    // The stored name is a capital A umlaut in UTF-8, the one asked for below is the small letter.
    document.variables.push_back({"\xC3\x84", "umlaut", VariableKind::kText, VariableType::kText});
    EXPECT_EQ(VariableText(document, "\xC3\xA4"), "");  // only ASCII letters fold
}

TEST(Queries, MergeFieldNamesAndTexts) {
    Document document = ReadRtf(ReadFixture("rtf/report_fields.rtf"));
    // The list keeps the spelling of each field and does not merge names that differ in case only.
    EXPECT_THAT(MergeFieldNames(document),
                ElementsAre("Name des Schülers", "Note_Deutsch@zeugnis", "Text_Deutsch@zeugnis",
                            "note_deutsch@zeugnis", "Feld"));
    // Two fields of one name (without regard to case): the first one's text, both times.
    EXPECT_EQ(MergeFieldText(document, "Note_Deutsch@zeugnis"), "2");
    EXPECT_EQ(MergeFieldText(document, "note_deutsch@zeugnis"), "2");
    // Unlike variable names, field names match across the case of umlauts too.
    EXPECT_EQ(MergeFieldText(document, "NAME DES SCHÜLERS"), "J\xF6rg M\xFCller");
    // A field over two paragraphs: their texts joined by one line feed, in Windows-1252.
    EXPECT_EQ(MergeFieldText(document, "Text_Deutsch@zeugnis"), "Erste Zeile\nZweite \x80 Zeile");
    EXPECT_EQ(MergeFieldTextUtf8(document, "Text_Deutsch@zeugnis"),
              "Erste Zeile\nZweite \u20AC Zeile");
    EXPECT_EQ(MergeFieldText(document, "Fehlt"), "");

    // All texts at once give what the single query gives.
    std::unordered_map<std::string, std::string> texts = MergeFieldTextsUtf8(document);
    // Five fields give four entries, because the two spellings of Note_Deutsch@zeugnis fold to one
    // key.
    EXPECT_EQ(texts.size(), 4u);
    // The map is keyed by folded names, so a lookup must fold the name first. Both spellings then
    // find the first field's text, as the single query does.
    for (const std::string& name : MergeFieldNames(document))
        EXPECT_EQ(texts[FoldedName(name)], MergeFieldTextUtf8(document, name)) << name;
}

TEST(Queries, NamesListVisitsThePartsFromTheLastStored) {
    Document document = ReadRtf(ReadFixture("rtf/parts_fields.rtf"));
    ASSERT_EQ(document.parts.size(), 4u);
    // The body is stored first and therefore comes last here.
    EXPECT_THAT(MergeFieldNames(document), ElementsAre("Fuss", "Kopf2", "Kopf1", "Rumpf"));
    EXPECT_EQ(MergeFieldText(document, "kopf2"), "K2");
    EXPECT_EQ(PartText(document.parts[3]), "Seite 1 Fuß F\n");
}

TEST(Queries, FieldTextRunsToItsOwnClosingMarker) {
    // Markers as the tag form may hold them: the same pairing number nested, characters outside
    // Windows-1252, and a field left open to the end of its part.
    Document document;
    // The reference stays valid because no further part is added below.
    Part& body = document.parts.emplace_back();
    // The name counts on the start marker only; end markers are given an empty one and are matched
    // by their number.
    auto marker = [](InlineKind kind, const char* name, int32_t pairing) {
        Inline item;
        item.kind = kind;
        item.field.name = name;
        item.field.pairing = pairing;
        return item;
    };
    auto text = [](const char* characters) {
        Inline item;
        item.text = characters;
        return item;
    };
    Paragraph first;
    // Both fields carry number 1, so the number alone cannot tell their ends apart. The first end
    // marker closes "Innen", the inner one, and the second closes "Aussen". A query that stopped
    // at the first end with its number would cut "Aussen" short before "b".
    first.inlines = {marker(InlineKind::kFieldStart, "Aussen", 1), text("a"),
                     marker(InlineKind::kFieldStart, "Innen", 1),  text("\xE2\x86\x92"),
                     marker(InlineKind::kFieldEnd, "", 1),         text("b"),
                     marker(InlineKind::kFieldEnd, "", 1),         text("c"),
                     marker(InlineKind::kFieldStart, "Offen", 2),  text("d")};
    Paragraph second;
    second.inlines = {text("e")};
    body.blocks.push_back(Block{first});
    body.blocks.push_back(Block{second});
    // The outer text includes the inner field's text but nothing of the markers, and "c" lies
    // behind the end.
    EXPECT_EQ(MergeFieldTextUtf8(document, "Aussen"),
              "a\xE2\x86\x92"
              "b");
    // U+2192 has no place in Windows-1252 and comes out as a question mark, while the UTF-8 query
    // above keeps it.
    EXPECT_EQ(MergeFieldText(document, "Innen"), "?");
    // With no end marker the field takes in the next paragraph as well. The line feed stands
    // between the two paragraphs, with none after the last.
    EXPECT_EQ(MergeFieldText(document, "Offen"), "d\ne");
}

}  // namespace
}  // namespace qb6::doc
