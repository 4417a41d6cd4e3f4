/*
 * Checks the reader of the tag form and the parser for object descriptions on small texts built in
 * memory. Body wraps paragraphs in a body element and passes them to TagForm, which adds the
 * format line and the CR LF line ends; Begin and End supply the numbered markers around a field.
 * The document read from them is compared through Show, which flattens a part to strings with
 * cells and fields marked, or directly through its parts, inlines and variables. Texts that cannot
 * be read must end in DocumentError. The last tests check descriptions alone, without a document
 * around them.
 */
#include "document/tag_form_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "document/document_error.h"
#include "document/object_description.h"
#include "document/queries.h"
#include "document_test_text.h"

namespace qb6::doc {
namespace {

using ::testing::ElementsAre;
using testing::FirstParagraph;
using testing::Show;

// A stored tag-form text: the format line, then `lines` with every "\n" written as CR LF.
std::string TagForm(std::string_view lines) {
    std::string out = "<!WPTools_Format V=610/>\r\n";
    for (char c : lines) {
        // Callers pass bare line feeds; a text that already had CR LF would get a second CR here.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Takes whatever may stand inside the body, markers and tables between paragraphs included. Tests
// that need header entries or several parts call TagForm directly.
std::string Body(std::string_view paragraphs) {
    return TagForm("<element kind=\"Body\" Range=\"OnAllPages\">\n" + std::string(paragraphs) +
                   "</element>\n");
}

// An opening marker as the writer puts it: the description escaped like an attribute value.
std::string Begin(int tag, std::string_view name, std::string_view extra_entries = "") {
    // The name is put in as it is, so one with quotes, ampersands or angle brackets must be
    // escaped by the caller. The line feed after the marker is deliberate: the reader has to drop
    // it, or it would show up in the expected texts.
    return "<begin Tag=" + std::to_string(tag) + " wpsty=[[Type:1;Name:&#34;" + std::string(name) +
           "&#34;;" + std::string(extra_entries) + "]] ch=0/>\n";
}

// Closes the marker that Begin opened with the same number; the name is not repeated here.
std::string End(int tag) {
    return "<end Tag=" + std::to_string(tag) + " ch=0/>\n";
}

TEST(TagFormReader, ReadsPartsWithKindRangeAndAttributes) {
    const Document document = ReadTagForm(TagForm(
        "<StandardFont name=\"Arial\"/>\n"
        "<element kind=\"Body\" Range=\"OnAllPages\">\n<p>Zeugnis</p>\n</element>\n"
        "<element section=2 name=\"Kopf &amp; mehr\" readonly=1 kind=\"Header\" "
        "Range=\"OnFirstPage\">\n<p>Kopf</p>\n</element>\n"
        "<element kind=\"Footer\" Range=\"OnNotFirstPage\">\n<div>Fu&szlig;</div>\n</element>\n"
        "<element kind=\"Watermark\" Range=\"Unbekannt\">\n</element>\n"));
    // ASSERT, because the checks below index all four parts.
    ASSERT_EQ(document.parts.size(), 4u);
    EXPECT_EQ(document.parts[0].kind, PartKind::kBody);
    EXPECT_EQ(document.parts[0].range, PageRange::kAllPages);
    EXPECT_THAT(Show(document.parts[0]), ElementsAre("Zeugnis"));

    const Part& header = document.parts[1];
    EXPECT_EQ(header.kind, PartKind::kHeader);
    EXPECT_EQ(header.range, PageRange::kFirstPage);
    EXPECT_EQ(header.name, "Kopf & mehr");
    EXPECT_EQ(header.section, 2);
    // The section and read-only attributes are written without quotes and the name with them, so
    // both spellings are covered by this one element.
    EXPECT_TRUE(header.read_only);

    EXPECT_EQ(document.parts[2].kind, PartKind::kFooter);
    EXPECT_EQ(document.parts[2].range, PageRange::kNotFirstPage);
    EXPECT_THAT(Show(document.parts[2]), ElementsAre("Fu&szlig;"));  // not an escape of the form

    // An unknown kind and an unknown range do not fail the read: they fall back to kOther and to
    // all pages.
    EXPECT_EQ(document.parts[3].kind, PartKind::kOther);
    EXPECT_EQ(document.parts[3].range, PageRange::kAllPages);
    EXPECT_THAT(Show(document.parts[3]), ElementsAre(""));  // every part has a paragraph
}

TEST(TagFormReader, DocumentWithoutBodyGetsAnEmptyOne) {
    const Document document = ReadTagForm(
        TagForm("<element kind=\"Header\" Range=\"OnAllPages\">\n<p>Kopf</p>\n</element>\n"));
    ASSERT_EQ(document.parts.size(), 2u);
    // The added body goes to the front, so the header that came first in the text moves to index
    // 1.
    EXPECT_EQ(document.parts[0].kind, PartKind::kBody);
    EXPECT_EQ(document.parts[1].kind, PartKind::kHeader);
}

TEST(TagFormReader, DecodesTextEscapesAndDropsTheFilesLineEnds) {
    // The raw bytes E4 F6 FC DF are the Windows-1252 umlauts and sharp s. In the same code page
    // 128 is the euro sign, so the numbers 8364 and 128 yield the same character. The line end in
    // the middle of the first paragraph belongs to the file and vanishes.
    const Document document = ReadTagForm(
        Body("<p>A&amp;B &lt;5&gt; 10&nbsp;&pound; &#34;zit&#39; &#8364;&#128;\n"
             "\xE4\xF6\xFC\xDF</p>\n"
             "<p>a&#9;b&#10;c&#13;&#10;d&#12;e Trenn<hy/>strich &#1;x &unknown;</p>\n"));
    // In the second paragraph a CR and LF written as escapes count as one line break, the same as
    // a lone LF. The control character 1 is dropped, while an unknown named escape stays in the
    // text as written.
    EXPECT_THAT(Show(document.parts[0]),
                ElementsAre("A&B <5> 10\u00A0\u00A3 \"zit' \u20AC\u20AC"
                            "\u00E4\u00F6\u00FC\u00DF",
                            "a\tb\nc\nd\fe Trenn\u00ADstrich x &unknown;"));
}

TEST(TagFormReader, ReadsTablesAndRepairsMissingStructure) {
    // Three gaps are built in: a cell with text but no paragraph, an empty cell, and a cell
    // outside a table. The first two get a paragraph, the last a table and a row of its own, which
    // end when the next paragraph begins.
    const Document document =
        ReadTagForm(Body("<table>\n<tr>\n<td><p>A1</p></td>\n<td><p>B1</p>\n"
                         "<table><tr><td><p>innen</p></td></tr></table>\n</td>\n</tr>\n"
                         "<tr><td>ohne p</td><td></td></tr>\n</table>\n"
                         "<p>danach</p>\n"
                         "<td><p>Zelle ohne Tabelle</p></td>\n"
                         "<p>Ende</p>\n"));
    EXPECT_THAT(
        Show(document.parts[0]),
        ElementsAre("<td>", "A1", "</td>", "<td>", "B1", "<td>", "innen", "</td>", "</tr>", "</td>",
                    "</tr>", "<td>", "ohne p", "</td>", "<td>", "", "</td>", "</tr>", "danach",
                    "<td>", "Zelle ohne Tabelle", "</td>", "</tr>", "Ende"));
}

TEST(TagFormReader, AppliesCharacterFormatsOfTheHeader) {
    // Format 1 names its font directly, format 2 refers to number 3 of the font list, and format 9
    // is not defined.
    const Document document = ReadTagForm(
        TagForm("<font nr=3 name=\"Times New Roman\"/>\n"
                "<cattr nr=1 font=\"Arial\" size=14 style=\"fsBold,fsItalic\" color=\"#FF0000\"/>\n"
                "<cattr nr=2 font=3 size=10,5 u=1/>\n"
                "<element kind=\"Body\" Range=\"OnAllPages\">\n"
                "<p>normal<c nr=1/>fett<c nr=2/>unter<c nr=9/>unbekannt<c nr=0/>normal</p>\n"
                "<p>neu</p>\n</element>\n"));
    const Paragraph& first = FirstParagraph(document.parts[0]);
    // Five stretches of text make four inlines: the undefined format 9 and format 0 both give the
    // default, so the last two stretches join.
    ASSERT_EQ(first.inlines.size(), 4u);
    const CharFormat plain;
    EXPECT_EQ(first.inlines[0].format, plain);
    const CharFormat& bold = first.inlines[1].format;
    EXPECT_EQ(bold.font, "Arial");
    // Sizes are kept in half points so that halves stay whole numbers: 14 becomes 28, and 10,5
    // with its decimal comma becomes 21.
    EXPECT_EQ(bold.size_half_points, 28);
    EXPECT_TRUE(bold.bold);
    EXPECT_TRUE(bold.italic);
    EXPECT_EQ(bold.color, (Color{255, 0, 0}));
    const CharFormat& under = first.inlines[2].format;
    EXPECT_EQ(under.font, "Times New Roman");
    EXPECT_EQ(under.size_half_points, 21);
    EXPECT_EQ(under.underline, Underline::kSingle);
    // Switching to format 2 replaces format 1 completely; its bold must not carry over.
    EXPECT_FALSE(under.bold);
    EXPECT_EQ(first.inlines[3].format, plain);
    EXPECT_EQ(first.inlines[3].text, "unbekanntnormal");  // format 0 is the default as well
    // A new paragraph starts in format 0.
    const Paragraph& second = std::get<Paragraph>(document.parts[0].blocks[1].content);
    EXPECT_EQ(second.inlines[0].format, plain);
}

TEST(TagFormReader, ReadsTextAndBinaryVariables) {
    const Document document = ReadTagForm(
        TagForm("\n<variables>\n"
                "<variable name=\"HG\" data=\"ansi\" text=\"bild.bmp;0;0;2100;2970\"/>\n"
                "<variable name=\"RM4\" data=\"ansi\" "
                "text=\"&#37;&#34;x&#39;&amp;&lt;&gt;&nsp;&#9;\xE4\"/>\n"
                "<variable name=\"Logo\" data=\"binary\">\n<!--0A1B2C--></variable>\n"
                "<variable name=\"rm\" data=\"ansi\" text=\"100\"/>\n"
                "<variable name=\"hg\" data=\"ansi\" text=\"neu.bmp\"/>\n"
                "</variables>\n"
                "<element kind=\"Body\" Range=\"OnAllPages\">\n<p></p>\n</element>\n"));
    // Five entries give four variables, because the names HG and hg count as the same.
    ASSERT_EQ(document.variables.size(), 4u);
    EXPECT_EQ(document.variables[0].name, "HG");  // the later "hg" replaced the value in place
    EXPECT_EQ(document.variables[0].value, "neu.bmp");
    // In a variable nsp stands for the non-breaking space, and the raw byte E4 is decoded as in
    // ordinary text.
    EXPECT_EQ(document.variables[1].value, "%\"x'&<>\u00A0\t\u00E4");
    EXPECT_EQ(document.variables[2].kind, VariableKind::kBinary);
    // The content of a binary variable is kept as its hexadecimal digits; it is not turned into
    // bytes.
    EXPECT_EQ(document.variables[2].value, "0A1B2C");
    EXPECT_EQ(VariableText(document, "HG"), "neu.bmp");
    // RM4 comes earlier in the list and must not answer for RM: the whole name has to match, with
    // case ignored.
    EXPECT_EQ(VariableText(document, "RM"), "100");  // stored in lower case
    EXPECT_EQ(VariableText(document, "Logo"), "");   // binary variables are not text
    EXPECT_EQ(VariableText(document, "fehlt"), "");
}

TEST(TagFormReader, ReadsMergeFieldMarkers) {
    // The second field opens in one paragraph and closes in the next, which the markers allow
    // because they are paired by number and not by nesting in the paragraph.
    const Document document = ReadTagForm(Body(
        "<p>Deutsch: " + Begin(1, "Note_Deutsch@zeugnis") + "2" + End(1) + " Ende</p>\n" + "<p>" +
        Begin(7, "Text_Deutsch@zeugnis") + "erste Zeile</p>\n<p>zweite" + End(7) + "</p>\n"));
    EXPECT_THAT(Show(document.parts[0]),
                ElementsAre("Deutsch: {Note_Deutsch@zeugnis|2} Ende",
                            "{Text_Deutsch@zeugnis|erste Zeile", "zweite}"));
    EXPECT_EQ(MergeFieldTextUtf8(document, "note_deutsch@zeugnis"), "2");
    // Where a field runs over a paragraph's end, the text gets a line feed there.
    EXPECT_EQ(MergeFieldTextUtf8(document, "Text_Deutsch@zeugnis"), "erste Zeile\nzweite");
}

TEST(TagFormReader, DecodesTheObjectDescriptionOfAMarker) {
    // Name with escaped characters, a parameter text with brackets broken up by the writer,
    // and the further entries in between.
    const Document document = ReadTagForm(
        Body("<p><begin Tag=4 class=\"fld\" style=\"x\" wpsty=[[Type:1;Mode:2;Frame:1;"
             "Name:&#34;Fach_[[Sp&amp;ort]]; &lt;1&gt;@zeugnis&#34;;Source:[[db]];"
             "Params:[[ [ [a] ] ]];IParam:5;CParam:7;]] ch=3/>\nSport<end Tag=4 ch=3/>\n</p>\n"));
    const Paragraph& paragraph = FirstParagraph(document.parts[0]);
    // Start, text and end and nothing more: the line ends around the markers must not become
    // inlines.
    ASSERT_EQ(paragraph.inlines.size(), 3u);
    EXPECT_EQ(paragraph.inlines[0].kind, InlineKind::kFieldStart);
    // The escapes are undone and the quotes decide where the name ends, so the semicolon and the
    // double brackets inside it do not cut it short.
    EXPECT_EQ(paragraph.inlines[0].field.name, "Fach_[[Sp&ort]]; <1>@zeugnis");
    // The brackets hold the blanks that the writer puts in to keep them apart; removing these
    // gives the text back without a blank left at either end.
    EXPECT_EQ(paragraph.inlines[0].field.parameter, "[[a]]");
    EXPECT_EQ(paragraph.inlines[1].text, "Sport");
    EXPECT_EQ(paragraph.inlines[2].kind, InlineKind::kFieldEnd);
    // Start and end share one pairing value, which is what ties them together in the model.
    EXPECT_EQ(paragraph.inlines[2].field.pairing, paragraph.inlines[0].field.pairing);
}

TEST(TagFormReader, PairsMarkersByNumberAndClosesThemAtThePartsEnd) {
    // Field 1 holds field 2 (nested, same number reused later); an "end" without an open marker
    // is ignored; a text object of another type is not a merge field; field 3 is still open at
    // the part's end and closed there by END; field 4 has no closing marker at all.
    const Document document = ReadTagForm(
        Body("<p>" + Begin(1, "Aussen") + "a" + Begin(2, "Innen") + "b" + End(2) + "c" + End(1) +
             End(9) + "<begin Tag=5 wpsty=[[Type:3;Name:&#34;Link&#34;;]] ch=0/>\nlink" + End(5) +
             Begin(2, "Wieder") + "d" + End(2) + "</p>\n<p>" + Begin(3, "Offen") + "e</p>\n" +
             "<p>" + Begin(4, "Ohne") + "f</p>\n<END Tag=3/>\n"));
    // Number 2 serves Innen and later Wieder, which works because the first use was closed before.
    // In the last paragraph both Offen and Ohne end, hence two closing braces.
    EXPECT_THAT(Show(document.parts[0]),
                ElementsAre("{Aussen|a{Innen|b}c}link{Wieder|d}", "{Offen|e", "{Ohne|f}}"));
    // The text of a field includes that of a field nested in it: a, then b from Innen, then c.
    EXPECT_EQ(MergeFieldTextUtf8(document, "Aussen"), "abc");
    EXPECT_EQ(MergeFieldTextUtf8(document, "Offen"), "e\nf");
    EXPECT_EQ(MergeFieldTextUtf8(document, "Link"), "");
}

TEST(TagFormReader, MarkersBetweenParagraphsJoinTheirNeighbours) {
    // The start marker stands after the first paragraph and the end marker before the last, both
    // outside any paragraph.
    const Document document = ReadTagForm(
        Body("<p>vorher</p>\n" + Begin(1, "Feld") + "<p>Text</p>\n" + End(1) + "<p>nachher</p>\n"));
    // The start goes to the paragraph after it and the end to the one before it, so the field
    // wraps its text exactly and no empty paragraphs arise.
    EXPECT_THAT(Show(document.parts[0]), ElementsAre("vorher", "{Feld|Text}", "nachher"));
    EXPECT_EQ(MergeFieldTextUtf8(document, "Feld"), "Text");
}

TEST(TagFormReader, ReadsTheMergefieldTag) {
    const Document document = ReadTagForm(
        Body("<p>Klasse <mergefield name=\"Klasse@zeugnis\" command=\"\\* MERGEFORMAT\">5a"
             "</mergefield>!</p>\n"));
    const Paragraph& paragraph = FirstParagraph(document.parts[0]);
    EXPECT_EQ(Show(paragraph), "Klasse {Klasse@zeugnis|5a}!");
    // Inline 0 is the text "Klasse ", so the field start is at 1. The command is kept as written.
    EXPECT_EQ(paragraph.inlines[1].field.command, "\\* MERGEFORMAT");
}

TEST(TagFormReader, ListsDuplicateNamesAndReadsTheFirstFieldOfAName) {
    // Number 1 is used again in the footer, which is no clash because the pairing starts afresh
    // for each part. The third field has an empty name.
    const Document document = ReadTagForm(TagForm(
        "<element kind=\"Body\" Range=\"OnAllPages\">\n<p>" + Begin(1, "Note_Sport@zeugnis") + "1" +
        End(1) + Begin(2, "Note_Sport@zeugnis") + "2" + End(2) + Begin(3, "") + "x" + End(3) +
        "</p>\n</element>\n<element kind=\"Footer\" Range=\"OnAllPages\">\n<p>" +
        Begin(1, "Seite") + "1" + End(1) + "</p>\n</element>\n"));
    // The footer's field is listed ahead of the body's. A name used twice appears twice, and the
    // field without a name is left out.
    EXPECT_THAT(MergeFieldNames(document),
                ElementsAre("Seite", "Note_Sport@zeugnis", "Note_Sport@zeugnis"));
    // With two fields of the same name the text of the first is returned, "1" and not "2".
    EXPECT_EQ(MergeFieldTextUtf8(document, "NOTE_SPORT@ZEUGNIS"), "1");
}

TEST(TagFormReader, RefusesUnreadableText) {
    // A thousand tables, each in a cell of the one before. Nesting this deep has to end in an
    // error, not in an exhausted stack.
    const std::string deep = [] {
        std::string text = "<element kind=\"Body\">\n";
        for (int i = 0; i < 1000; ++i)
            text += "<table><tr><td>";
        return TagForm(text);
    }();
    // One field without an end marker is accepted, as the pairing test shows; 1100 open at once
    // are refused.
    std::string open_fields = "<p>";
    for (int i = 0; i < 1100; ++i)
        open_fields += Begin(i, "Feld");
    // The short cases are cut at different points: inside a tag, in a description without its
    // closing brackets, in a name without its closing quote, and in binary data without its end.
    // The first two lack the format mark, or have it too far from the start.
    const std::string cases[] = {
        "kein Tag-Format",
        "<p>" + std::string(600, 'x') + "<!WPTools_Format V=610/>",  // mark after the probe
        TagForm("<element kind=\"Body\">\n<p>offen <c nr=1"),
        Body("<p><begin Tag=1 wpsty=[[Type:1;Name:&#34;x&#34;;/>"),
        Body("<p><begin Tag=1 wpsty=[[Type:1;Name:&#34;x;]] ch=0/>"),
        TagForm("<variable name=\"x\" data=\"binary\">\n<!--abc"),
        deep,
        Body(open_fields),
    };
    for (const std::string& text : cases) {
        // The message shows only the first 80 bytes, since some of these texts are very long.
        EXPECT_THROW(ReadTagForm(text), DocumentError) << text.substr(0, 80);
    }
}

// The writer's rule for texts inside an entry's brackets, to check that reading undoes it.
std::string BreakBrackets(std::string_view text) {
    // A blank goes between two equal brackets in a row, before an opening bracket at the start and
    // after a closing one at the end. The outer two cases would otherwise merge with the double
    // brackets around the entry. So "[[" becomes " [ [" and "]]" becomes "] ] ".
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '[' && (i == 0 || text[i - 1] == '[')) out += ' ';
        if (c == ']' && i > 0 && text[i - 1] == ']') out += ' ';
        out += c;
        if (c == ']' && i + 1 == text.size()) out += ' ';
    }
    return out;
}

TEST(ObjectDescription, BracketTextsSurviveTheWritersBlanks) {
    // The last two texts have blanks next to brackets of their own, which must survive: "[ ]" is
    // written as " [ ] " and has to come back with its inner blank.
    for (std::string_view text : {"", "plain", "[", "]", "[[", "]]", "[a]", "a[[b]]c", "x]", "]]]",
                                  "[[[", "a ] b", "[ ]"}) {
        const std::string broken = BreakBrackets(text);
        EXPECT_EQ(broken.find("[["), std::string::npos) << text;
        EXPECT_EQ(broken.find("]]"), std::string::npos) << text;
        EXPECT_EQ(UnbreakBrackets(broken), text) << '"' << broken << '"';
        const ObjectDescription description =
            ParseObjectDescription("Type:1;Name:\"n\";Params:[[" + broken + "]];IParam:3;");
        EXPECT_EQ(description.params, text);
        // IParam stands behind the bracket text, so reading 3 shows that the parser found the
        // right end and went on from there.
        EXPECT_EQ(description.iparam, 3);
    }
}

TEST(ObjectDescription, ReadsEntriesAndDefaults) {
    // Semicolons inside quotes or double brackets do not end an entry, as the name and Extra show.
    // Neu is an unknown entry and is passed over without an error.
    const ObjectDescription full = ParseObjectDescription(
        "Type:1;Mode:2;Frame:-1;Name:\"a;b\";Source:[[s]];Extra:[[e;x]];IParam:x;CParam:9;"
        "Neu:[[?]];");
    EXPECT_EQ(full.type, 1);
    EXPECT_EQ(full.mode, 2);
    EXPECT_EQ(full.frame, -1);
    EXPECT_EQ(full.name, "a;b");
    EXPECT_EQ(full.source, "s");
    EXPECT_EQ(full.extra, "e;x");
    EXPECT_EQ(full.iparam, 0);  // not a number
    EXPECT_EQ(full.cparam, 9);
    const ObjectDescription empty = ParseObjectDescription("");
    // With no Type entry the description counts as a merge field.
    EXPECT_EQ(empty.type, kMergeFieldObjectType);
    EXPECT_EQ(empty.name, "");
}

}  // namespace
}  // namespace qb6::doc
