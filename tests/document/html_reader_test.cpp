/*
 * Feeds small HTML texts to the reader and compares the resulting document model with what a
 * browser user would expect to see. Most tests call ReadHtml() and flatten the body with Show(),
 * which gives text, breaks and markers but no formats, so formats are checked on the inlines and
 * paragraphs directly. Merge fields are read back through the query functions, which join a
 * field's text across paragraphs. The last test covers PassesHtmlTest(), which judges from the
 * beginning of a text whether it is HTML at all.
 */
#include "document/html_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "document/queries.h"
#include "document_test_text.h"

namespace qb6::doc {
namespace {

using ::testing::ElementsAre;
using testing::FirstParagraph;
using testing::Show;

TEST(HtmlReader, ReadsParagraphsBreaksAndCharacterReferences) {
    // Runs of white space shrink to one space and vanish at paragraph edges, but a no-break space
    // stays. The contents of title, style and script are dropped. The number 150 is read as its
    // Windows-1252 character, an en dash, as is the raw byte E4 as ä. An unknown reference stays
    // as typed, and an open paragraph ends where the next block begins.
    const Document document = ReadHtml(
        "<!DOCTYPE html><html><head><title>Titel</title><style>p{}</style></head>\n"
        "<body>\n<h1>Zeugnis</h1>\n<p>  Erste\n   Zeile<br>zweite&nbsp;Zeile  </p>\n"
        "<p>Gr&ouml;&szlig;e &amp; &lt;Ma&szlig;&gt; &#8364; &#x41; &#150; &euro; &bogus;"
        "<script>var x = '<p>nein</p>';</script> Ende\n"
        "<p>offen ohne Ende\n<div align=center>mittig \xE4</div></body></html>");
    ASSERT_EQ(document.parts.size(), 1u);
    EXPECT_EQ(document.parts[0].kind, PartKind::kBody);
    EXPECT_THAT(Show(document.parts[0]),
                ElementsAre("Zeugnis", "Erste Zeile\nzweite\u00A0Zeile",
                            "Gr\u00F6\u00DFe & <Ma\u00DF> \u20AC A \u2013 \u20AC &bogus; Ende",
                            "offen ohne Ende", "mittig \u00E4"));
    const auto& blocks = document.parts[0].blocks;
    // Bold comes from the heading tag itself, as the markup contains no b element.
    EXPECT_TRUE(std::get<Paragraph>(blocks[0].content).inlines[0].format.bold);
    EXPECT_EQ(std::get<Paragraph>(blocks[4].content).format.alignment, Alignment::kCenter);
}

TEST(HtmlReader, AppliesInlineFormats) {
    const Document document = ReadHtml(
        "<p>a<b>b<i>c</b>d</i><u>e</u><font face=\"Arial, sans\" size=5 color=#0000ff>f</font>"
        "<sup>g</sup></p>");
    const Paragraph& paragraph = FirstParagraph(document.parts[0]);
    // One inline per letter a to g: each change of format starts a new run, and the indexes below
    // depend on this count.
    ASSERT_EQ(paragraph.inlines.size(), 7u);
    EXPECT_FALSE(paragraph.inlines[0].format.bold);
    EXPECT_TRUE(paragraph.inlines[1].format.bold);
    EXPECT_TRUE(paragraph.inlines[2].format.bold && paragraph.inlines[2].format.italic);
    // "</b>" ends the formats opened inside it as well.
    EXPECT_FALSE(paragraph.inlines[3].format.bold || paragraph.inlines[3].format.italic);
    EXPECT_EQ(paragraph.inlines[4].format.underline, Underline::kSingle);
    EXPECT_EQ(paragraph.inlines[5].format.font, "Arial");
    // HTML font size 5 stands for 18 points, which is 36 half-points.
    EXPECT_EQ(paragraph.inlines[5].format.size_half_points, 36);
    EXPECT_EQ(paragraph.inlines[5].format.color, (Color{0, 0, 255}));
    EXPECT_EQ(paragraph.inlines[6].format.vertical, VerticalPosition::kSuperscript);
}

TEST(HtmlReader, ReadsTablesAndLists) {
    // The cells "Deutsch" and "2" and all list items lack end tags, so the next cell, item or
    // closing parent must end them. The line feed between the rows must not become a paragraph.
    const Document document = ReadHtml(
        "<table border=1><tr><th>Fach</th><td>Note</td></tr>\n"
        "<tr><td>Deutsch<td>2</tr></table><ol><li>eins<li>zwei</ol><ul><li>Punkt</ul>");
    EXPECT_THAT(
        Show(document.parts[0]),
        ElementsAre("<td>", "Fach", "</td>", "<td>", "Note", "</td>", "</tr>", "<td>", "Deutsch",
                    "</td>", "<td>", "2", "</td>", "</tr>", "eins", "zwei", "Punkt"));
    const auto& blocks = document.parts[0].blocks;
    // The number or bullet is kept in the paragraph format, not in its text, which is why Show()
    // does not print it. The table is block 0, so the list begins at 1.
    EXPECT_EQ(std::get<Paragraph>(blocks[1].content).format.list_text, "1.\t");
    EXPECT_EQ(std::get<Paragraph>(blocks[2].content).format.list_text, "2.\t");
    EXPECT_EQ(std::get<Paragraph>(blocks[3].content).format.list_text, "\u2022\t");
}

TEST(HtmlReader, ReadsTheMergefieldTag) {
    // The second field opens in one paragraph and closes in the next, so the end of a paragraph
    // must not close it. Its name contains a character reference for the underscore, and its tag
    // is in capitals.
    const Document document = ReadHtml(
        "<p>Note: <mergefield name=\"Note_Deutsch@zeugnis\" command=\"x\">2"
        "</mergefield></p><p><MERGEFIELD name=\"Text&#95;Deutsch@zeugnis\">eins"
        "<br>zwei</p><p>drei</mergefield></p>");
    EXPECT_THAT(MergeFieldNames(document),
                ElementsAre("Note_Deutsch@zeugnis", "Text_Deutsch@zeugnis"));
    EXPECT_EQ(MergeFieldTextUtf8(document, "Note_Deutsch@zeugnis"), "2");
    // The br and the paragraph border both read as a line feed.
    EXPECT_EQ(MergeFieldTextUtf8(document, "Text_Deutsch@zeugnis"), "eins\nzwei\ndrei");
    EXPECT_EQ(FirstParagraph(document.parts[0]).inlines[1].field.command, "x");
}

TEST(HtmlReader, ReadsUtf8WhenTheTextSaysSo) {
    // A byte order mark or a meta charset selects UTF-8. Without either, the same two bytes are
    // read singly, C3 as Ã and A4 as ¤.
    EXPECT_THAT(Show(ReadHtml("\xEF\xBB\xBF<p>\xC3\xA4</p>").parts[0]), ElementsAre("\u00E4"));
    EXPECT_THAT(Show(ReadHtml("<meta charset=\"utf-8\"><p>\xC3\xA4</p>").parts[0]),
                ElementsAre("\u00E4"));
    EXPECT_THAT(Show(ReadHtml("<p>\xC3\xA4</p>").parts[0]), ElementsAre("\u00C3\u00A4"));
}

TEST(HtmlReader, KeepsBrokenMarkupAsText) {
    // A "<" before a space opens no tag, and a tag or comment still open at the end of the input
    // is kept as text. Empty input gives one empty paragraph.
    EXPECT_THAT(Show(ReadHtml("<p>a < b <i").parts[0]), ElementsAre("a < b <i"));
    EXPECT_THAT(Show(ReadHtml("<p>x<!-- offen").parts[0]), ElementsAre("x<!-- offen"));
    EXPECT_THAT(Show(ReadHtml("").parts[0]), ElementsAre(""));
}

TEST(HtmlReader, HtmlTest) {
    // A known tag may appear after plain text, but the marks of RTF, PDF and the tag form outrank
    // an html tag in the same text. "<bold>" fails because a name that merely begins like a known
    // tag does not count.
    const struct {
        const char* head;
        bool html;
    } cases[] = {
        {"<html><body>x</body></html>", true},
        {"  <!DOCTYPE HTML>\n<p>x", true},
        {"Text <b>fett</b>", true},
        {"<mergefield name=\"a\">", true},
        {"{\\rtf1 <html>", false},
        {"%PDF-1.4 <html>", false},
        {"<html><!WPTools_Format V=610/>", false},
        {"Note < 3 und > 1", false},
        {"<bold>", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PassesHtmlTest(c.head), c.html) << c.head;
    }
}

}  // namespace
}  // namespace qb6::doc
