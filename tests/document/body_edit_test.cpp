// Body places and typed edits on the model: counting over paragraphs, tables, fields and UTF-16
// units; typing beside and inside merge fields; splitting and joining paragraphs; clamping.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/body_edit.h"
#include "document/queries.h"
#include "document_test_text.h"

namespace qb6::doc {
namespace {

using ::testing::ElementsAre;
using testing::Show;

CharFormat Bold() {
    CharFormat format;
    format.bold = true;
    return format;
}

// The kind stays at its default, which is text; Runs() relies on that to print the item in
// brackets.
Inline Text(std::string text, CharFormat format = {}) {
    Inline item;
    item.text = std::move(text);
    item.format = std::move(format);
    return item;
}

// Markers made by Open() and Close() all carry pairing 1, even where a case has two fields or
// nested ones. The expected strings tell fields apart by name and place alone.
Inline Open(std::string name) {
    Inline item;
    item.kind = InlineKind::kFieldStart;
    item.field.name = std::move(name);
    item.field.pairing = 1;
    return item;
}

Inline Close() {
    Inline item;
    item.kind = InlineKind::kFieldEnd;
    item.field.pairing = 1;
    return item;
}

Inline Tab() {
    Inline item;
    item.kind = InlineKind::kTab;
    return item;
}

Block Para(std::vector<Inline> inlines) {
    return Block{Paragraph{{}, std::move(inlines), {}}};
}

// One table row, one paragraph per cell.
Block Row1(std::vector<std::vector<Inline>> cells) {
    // `cells` is a by-value copy, so its inline lists can be moved into the row.
    Row row;
    for (std::vector<Inline>& inlines : cells)
        row.cells.push_back(Cell{{}, {Para(std::move(inlines))}});
    return Block{Table{{std::move(row)}}};
}

// A header before the body, so that the body must be looked for.
Document WithBody(std::vector<Block> blocks) {
    // The body is parts[1] in every document built here, and the tests index it that way. The
    // header's "Kopf" must never count towards a body position.
    Document document;
    Part header;
    header.kind = PartKind::kHeader;
    header.blocks.push_back(Para({Text("Kopf")}));
    document.parts.push_back(std::move(header));
    Part body;
    body.blocks = std::move(blocks);
    document.parts.push_back(std::move(body));
    return document;
}

// Every body paragraph with its runs shown one by one: "[text]", bold as "[*text]"; tabs,
// line breaks and field markers as Show() writes them.
std::vector<std::string> Runs(const Document& document) {
    // Show(Paragraph) runs neighbouring texts together, which would hide whether an edit merged or
    // split runs. The brackets make those borders visible; other items go through Show() as a
    // paragraph of one item.
    std::vector<std::string> out;
    ForEachBodyParagraph(document, [&](const Paragraph& paragraph, int) {
        std::string line;
        for (const Inline& item : paragraph.inlines) {
            if (item.kind == InlineKind::kText)
                line += "[" + std::string(item.format.bold ? "*" : "") + item.text + "]";
            else
                line += Show(Paragraph{{}, {item}, {}});
        }
        out.push_back(line);
    });
    return out;
}

// "Note: " + field(Note_D, "gut" in bold) + " Ende"
Document GradeLine() {
    // Markers take up no position, so "Note: " covers 0-6, the field text 6-9 and " Ende" 9-14.
    // Positions 6 and 9 are therefore ambiguous between inside and outside the field, which the
    // typing cases settle.
    return WithBody(
        {Para({Text("Note: "), Open("Note_D"), Text("gut", Bold()), Close(), Text(" Ende")})});
}

// ---------------------------------------------------------------------------------------------
// Places

// Eins (0-4) | table: "äö" (5-7) | "😀" tab field(F, "x") (8-12) | empty (13)
Document Mixed() {
    return WithBody({Para({Text("Eins")}),
                     Row1({{Text("äö")}, {Text("😀"), Tab(), Open("F"), Text("x"), Close()}}),
                     Para({})});
}

TEST(BodyPlaces, CountUtf16UnitsMarksAndTableCellsInTextOrder) {
    const Document document = Mixed();
    // Each paragraph adds its UTF-16 units plus one for its mark, the last one included: 5 + 3 + 5
    // + 1 = 14. The emoji counts as two units and the tab as one; the field markers count as none.
    EXPECT_EQ(BodyLength(document), 14);
    std::vector<const Paragraph*> paragraphs;
    std::vector<int> starts;
    ForEachBodyParagraph(document, [&](const Paragraph& paragraph, int start) {
        paragraphs.push_back(&paragraph);
        starts.push_back(start);
    });
    EXPECT_THAT(starts, ElementsAre(0, 5, 8, 13));
    // ParagraphStart() is the way back from a paragraph to its position, so it must agree with the
    // starts the walk reported. The pointers stay valid because the document is const here.
    for (size_t i = 0; i < paragraphs.size(); ++i)
        EXPECT_EQ(ParagraphStart(document, paragraphs[i]), starts[i]);
    EXPECT_EQ(ParagraphStart(document, &std::get<Paragraph>(document.parts[0].blocks[0].content)),
              -1);  // the header's paragraph

    struct Case {
        int position;
        size_t paragraph;
        int offset;
    };
    // A position on a paragraph's mark, such as 4, 7 or 12, belongs to that paragraph, with an
    // offset equal to its length. Positions outside the body are clamped to its first or last
    // place: -7 becomes 0 and 99 the empty last paragraph.
    const Case cases[] = {
        {0, 0, 0},  {4, 0, 4},  {5, 1, 0},  {7, 1, 2},  {8, 2, 0},
        {9, 2, 0},  // between the halves of the emoji: before it
        {10, 2, 2}, {12, 2, 4}, {13, 3, 0}, {-7, 0, 0}, {99, 3, 0},
    };
    for (const Case& c : cases) {
        std::optional<BodyPlace> place = FindBodyPlace(document, c.position);
        ASSERT_TRUE(place) << c.position;
        EXPECT_EQ(place->paragraph, paragraphs[c.paragraph]) << c.position;
        EXPECT_EQ(place->offset, c.offset) << c.position;
        EXPECT_EQ(place->paragraph_start, starts[c.paragraph]) << c.position;
    }
}

// With no paragraph to hold it, typed text is dropped and the returned position stays 0. Deleting
// has no effect either.
TEST(BodyPlaces, DocumentsWithoutBodyParagraphsHaveNoPlaces) {
    Document no_body;
    Document empty_body = WithBody({});
    for (Document* document : {&no_body, &empty_body}) {
        EXPECT_EQ(BodyLength(*document), 0);
        EXPECT_FALSE(FindBodyPlace(*document, 0));
        EXPECT_EQ(InsertBodyText(*document, 0, "x"), 0);
        DeleteBodyText(*document, 0, 5);
    }
    // Typing must not have created a paragraph in the empty body.
    EXPECT_TRUE(empty_body.parts[1].blocks.empty());
}

// ---------------------------------------------------------------------------------------------
// Typing

TEST(BodyTyping, TextBesideAFieldStaysOutsideAndInsideItBelongsToIt) {
    // `position` is where the text is typed and `after` is the returned caret place: the start
    // actually used plus the UTF-16 units that were kept. `runs` holds one string per body
    // paragraph.
    struct Case {
        const char* name;
        std::vector<Block> body;
        int position;
        std::string text;
        int after;
        std::vector<std::string> runs;
    };
    // At a field's edge the text goes outside, yet it takes the format of the text before it; at a
    // paragraph start it takes that of the text after. So "A " typed at 9 becomes a bold run of
    // its own, apart from the plain " Ende". A field's second line is different: at position 5 its
    // opening marker lies in the paragraph above, so the text lands inside. In "ä😀" position 2
    // splits the emoji, so the insertion moves back to 1 and the caret returns as 2.
    const Case cases[] = {
        {"before the field",
         GradeLine().parts[1].blocks,
         6,
         "A ",
         8,
         {"[Note: A ]{Note_D|[*gut]}[ Ende]"}},
        {"after the field, in the field text's format",
         GradeLine().parts[1].blocks,
         9,
         "A ",
         11,
         {"[Note: ]{Note_D|[*gut]}[*A ][ Ende]"}},
        {"inside the field text",
         GradeLine().parts[1].blocks,
         7,
         "A ",
         9,
         {"[Note: ]{Note_D|[*gA ut]}[ Ende]"}},
        {"paragraph start: format of the text after",
         GradeLine().parts[1].blocks,
         0,
         "X",
         1,
         {"[XNote: ]{Note_D|[*gut]}[ Ende]"}},
        {"paragraph end",
         GradeLine().parts[1].blocks,
         14,
         "!",
         15,
         {"[Note: ]{Note_D|[*gut]}[ Ende!]"}},
        {"empty field",
         {Para({Text("a"), Open("E"), Close(), Text("b")})},
         1,
         "X",
         2,
         {"[aX]{E|}[b]"}},
        {"between two fields",
         {Para({Open("A"), Text("x"), Close(), Open("B"), Text("y"), Close()})},
         1,
         "Z",
         2,
         {"{A|[x]}[Z]{B|[y]}"}},
        {"after nested fields",
         {Para({Text("x"), Open("A"), Text("y"), Open("B"), Close(), Close(), Text("z")})},
         2,
         "Q",
         3,
         {"[x]{A|[y]{B|}}[Qz]"}},
        {"start of a field's second line",
         {Para({Open("M"), Text("eins")}), Para({Text("zwei"), Close()})},
         5,
         "X",
         6,
         {"{M|[eins]", "[Xzwei]}"}},
        {"end of a field's second line",
         {Para({Open("M"), Text("eins")}), Para({Text("zwei"), Close()})},
         9,
         "X",
         10,
         {"{M|[eins]", "[zwei]}[X]"}},
        {"tab, control characters dropped",
         {Para({Text("ab")})},
         1,
         "\t\x01x\x7f",
         3,
         {"[a]\t[xb]"}},
        {"umlauts and an emoji count in UTF-16 units",
         {Para({Text("äö😀")})},
         4,
         "ß😀",
         7,
         {"[äö😀ß😀]"}},
        {"between the halves of an emoji: before it", {Para({Text("ä😀")})}, 2, "ß", 2, {"[äß😀]"}},
        {"clamped below", {Para({Text("ab")})}, -4, "X", 1, {"[Xab]"}},
        {"clamped above", {Para({Text("ab")})}, 40, "X", 3, {"[abX]"}},
        {"nothing typed", {Para({Text("ab")})}, 1, "\x02", 1, {"[ab]"}},
    };
    for (const Case& c : cases) {
        // Each case gets its own document, since InsertBodyText() edits in place.
        Document document = WithBody(c.body);
        EXPECT_EQ(InsertBodyText(document, c.position, c.text), c.after) << c.name;
        EXPECT_EQ(Runs(document), c.runs) << c.name;
    }
}

TEST(BodyTyping, TextInAnEmptyParagraphTakesTheMarkFormat) {
    Document document = WithBody({Para({})});
    // An empty paragraph has no run to copy a format from, so the format of its mark is the one
    // left to use.
    std::get<Paragraph>(document.parts[1].blocks[0].content).mark_format = Bold();
    EXPECT_EQ(InsertBodyText(document, 0, "fett"), 4);
    EXPECT_THAT(Runs(document), ElementsAre("[*fett]"));
}

// ---------------------------------------------------------------------------------------------
// Splitting and joining

TEST(BodySplitting, LineFeedsSplitAndDeletingTheMarksJoinsBack) {
    // "Anfang" field(F, "Mitte") "Ende": 0-6 | 6-11 field text | 11-15
    struct Case {
        // `position` and `after` also bound the deletion that undoes the typing, so `after` must
        // lie exactly behind the inserted text and breaks.
        int position;
        std::string text;
        int after;
        std::vector<std::string> runs;
        std::string field;  // the field's text after the split
    };
    // A break at 6 goes before the field and one at 11 behind it, so the field stays whole in one
    // paragraph. At 8 the field spans both halves, and its text reads with a line feed in between.
    // CR LF counts as one break and a lone CR as another: "a\r\nb\rc" adds 5 units, which takes
    // position 3 to 8.
    const Case cases[] = {
        {6, "\n", 7, {"[Anfang]", "{F|[Mitte]}[Ende]"}, "Mitte"},
        {8, "\n", 9, {"[Anfang]{F|[Mi]", "[tte]}[Ende]"}, "Mi\ntte"},
        {11, "\n", 12, {"[Anfang]{F|[Mitte]}", "[Ende]"}, "Mitte"},
        {15, "\n", 16, {"[Anfang]{F|[Mitte]}[Ende]", ""}, "Mitte"},
        {0, "\n", 1, {"", "[Anfang]{F|[Mitte]}[Ende]"}, "Mitte"},
        {3, "a\r\nb\rc", 8, {"[Anfa]", "[b]", "[cang]{F|[Mitte]}[Ende]"}, "Mitte"},
    };
    const Document original =
        WithBody({Para({Text("Anfang"), Open("F"), Text("Mitte"), Close(), Text("Ende")})});
    const std::vector<std::string> original_runs = Runs(original);
    for (const Case& c : cases) {
        Document document = original;
        EXPECT_EQ(InsertBodyText(document, c.position, c.text), c.after) << c.position;
        EXPECT_EQ(Runs(document), c.runs) << c.position;
        EXPECT_EQ(MergeFieldTextUtf8(document, "F"), c.field) << c.position;
        DeleteBodyText(document, c.position, c.after);
        // Comparing runs, not just text, shows that the rejoined halves merge again: "Mi" and
        // "tte" must come back as one run "Mitte".
        EXPECT_EQ(Runs(document), original_runs) << c.position;
    }
}

TEST(BodySplitting, SecondHalfTakesTheFormatsAndTheSectionEnd) {
    Document document = WithBody({Para({Text("ab")}), Para({Text("cd")})});
    Paragraph& first = std::get<Paragraph>(document.parts[1].blocks[0].content);
    first.format.alignment = Alignment::kCenter;
    first.format.page_break_before = true;
    first.mark_format = Bold();
    // The section end has to move to the second half. If it stayed on the first, the text behind
    // the break would slip into the next section.
    first.ends_section = true;
    InsertBodyText(document, 1, "\n");
    // The insert adds a block to this vector and may move its elements, so `first` must not be
    // used from here on. The size check also guards the indexes below.
    ASSERT_EQ(document.parts[1].blocks.size(), 3u);
    const Paragraph& head = std::get<Paragraph>(document.parts[1].blocks[0].content);
    const Paragraph& tail = std::get<Paragraph>(document.parts[1].blocks[1].content);
    EXPECT_EQ(tail.format.alignment, Alignment::kCenter);
    EXPECT_TRUE(tail.mark_format.bold);
    EXPECT_FALSE(head.ends_section);
    EXPECT_TRUE(tail.ends_section);
    // Only the first half starts a new page, or every Enter would add a page.
    EXPECT_TRUE(head.format.page_break_before);
    EXPECT_FALSE(tail.format.page_break_before);
    // The section end is not deleted away.
    DeleteBodyText(document, 3, 4);
    // After the split "a" starts at 0 and "b" at 2, so 3-4 is the mark of "b", which now ends the
    // section. Deleting it must not join "b" with "cd".
    EXPECT_THAT(Runs(document), ElementsAre("[a]", "[b]", "[cd]"));
}

TEST(BodySplitting, ParagraphSplitInACellStaysInTheCell) {
    Document document = WithBody({Row1({{Text("ab")}, {Text("cd")}}), Para({})});
    // "ab" covers 0-2 and "cd" starts at 3, so 4 lies between c and d. The new paragraph must
    // enter the cell's own block list, not the body's; the empty string at the end is the
    // paragraph after the table.
    EXPECT_EQ(InsertBodyText(document, 4, "\n"), 5);
    EXPECT_THAT(Show(document.parts[1]),
                ElementsAre("<td>", "ab", "</td>", "<td>", "c", "d", "</td>", "</tr>", ""));
}

// ---------------------------------------------------------------------------------------------
// Deleting

TEST(BodyDeleting, RemovesCharactersAndJoinsOnlyWithinOneBlockList) {
    // Eins 0-4 | table: A 5-6, B 7-8 and C 9-10 in one cell | Drei 11-15 | Vier 16-20. C and
    // Drei have neighbouring indexes in their block lists, but they are not the same list.
    Block table = Row1({{Text("A")}, {Text("B")}});
    // With C added the second cell has two paragraphs, so the mark between B and C at 8 is one
    // inside the table that may be removed.
    std::get<Table>(table.content).rows[0].cells[1].blocks.push_back(Para({Text("C")}));
    const Document original =
        WithBody({Para({Text("Eins")}), table, Para({Text("Drei")}), Para({Text("Vier")})});
    using Shown = std::vector<std::string>;
    // Taken before any edit, this is the expected result where the range covers nothing but a mark
    // at a table or cell border.
    const Shown unchanged = Show(original.parts[1]);
    struct Case {
        int from;
        int to;
        Shown shown;
    };
    // For 13-18 the range takes "ei", the mark and "Vi", leaving "Dr" and "er" to join as "Drer".
    // For 2-13 all cell text goes and B and C join into one empty paragraph, but the cells stay,
    // and "Ei" does not join "ei" across the table. A reversed range acts like the ordered one.
    // Ends outside the body are clamped, and the last paragraph's mark survives.
    const Case cases[] = {
        {15, 16, {"Eins", "<td>", "A", "</td>", "<td>", "B", "C", "</td>", "</tr>", "DreiVier"}},
        {8, 9, {"Eins", "<td>", "A", "</td>", "<td>", "BC", "</td>", "</tr>", "Drei", "Vier"}},
        {13, 18, {"Eins", "<td>", "A", "</td>", "<td>", "B", "C", "</td>", "</tr>", "Drer"}},
        // Marks before, between and after cells stay.
        {4, 5, unchanged},
        {6, 7, unchanged},
        {10, 11, unchanged},
        {2, 13, {"Ei", "<td>", "", "</td>", "<td>", "", "</td>", "</tr>", "ei", "Vier"}},
        {13, 2, {"Ei", "<td>", "", "</td>", "<td>", "", "</td>", "</tr>", "ei", "Vier"}},
        {-3, 2, {"ns", "<td>", "A", "</td>", "<td>", "B", "C", "</td>", "</tr>", "Drei", "Vier"}},
        {19,
         100,
         {"Eins", "<td>", "A", "</td>", "<td>", "B", "C", "</td>", "</tr>", "Drei", "Vie"}},
    };
    for (const Case& c : cases) {
        Document document = original;
        DeleteBodyText(document, c.from, c.to);
        EXPECT_EQ(Show(document.parts[1]), c.shown) << c.from << "-" << c.to;
    }
}

TEST(BodyDeleting, KeepsMarkersDropsEmptiedRunsAndMergesEqualNeighbours) {
    struct Case {
        const char* name;
        std::vector<Inline> inlines;
        int from;
        int to;
        std::string runs;
    };
    // Deleting 0-3 empties the field but leaves both markers, so the field still exists. Removing
    // a bold "b" brings two plain runs together and they merge; a marker between them prevents
    // that, as text inside and outside a field must stay apart. The emoji in "x😀y" occupies 1-3,
    // and cutting either half removes it whole. The umlaut is one unit but two UTF-8 bytes, and
    // both must go.
    const Case cases[] = {
        {"field text emptied",
         {Text("a"), Open("F"), Text("bc"), Close(), Text("d")},
         0,
         3,
         "{F|}[d]"},
        {"equal formats meet", {Text("a"), Text("b", Bold()), Text("c")}, 1, 2, "[ac]"},
        {"other formats stay apart", {Text("a"), Text("b", Bold()), Text("c")}, 0, 1, "[*b][c]"},
        {"no merging across a marker",
         {Text("a"), Open("F"), Text("b"), Close(), Text("c")},
         1,
         2,
         "[a]{F|}[c]"},
        {"tab removed", {Text("a"), Tab(), Text("b")}, 1, 2, "[ab]"},
        {"first half of an emoji", {Text("x😀y")}, 1, 2, "[xy]"},
        {"second half of an emoji", {Text("x😀y")}, 2, 3, "[xy]"},
        {"umlaut", {Text("xäy")}, 1, 2, "[xy]"},
    };
    for (const Case& c : cases) {
        Document document = WithBody({Para(c.inlines)});
        DeleteBodyText(document, c.from, c.to);
        EXPECT_THAT(Runs(document), ElementsAre(c.runs)) << c.name;
    }
}

}  // namespace
}  // namespace qb6::doc
