// The RTF reader on what the page layout needs beyond text: spacing and hyphenation words,
// paragraph marks, sections, footnotes, cell padding and preferred widths.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/merge_pass.h"
#include "document/queries.h"
#include "document_test_text.h"
#include "rtf_test_support.h"

namespace qb6::doc {
namespace {

using ::testing::ElementsAre;
using testing::ParagraphAt;
using testing::ReadSnippet;
using testing::Show;
using testing::TableAt;

// The reference points into the document, so the document must be held in a variable for as long
// as the paragraph is used.
const Paragraph& FirstParagraph(const Document& document) {
    return ParagraphAt(document.parts.at(0).blocks, 0);
}

TEST(RtfLayoutFields, LetterSpacing) {
    // \expndtw counts in twips and \expnd in quarter points of 5 twips each, so 6 gives 30. \plain
    // clears the spacing, and a closing brace brings back the value from before the group, hence
    // 40 and not 0 in the last case.
    const struct {
        const char* rtf;
        Twips spacing;
    } cases[] = {
        {R"(\expndtw-20 x)", -20},
        {R"(\expnd6 x)", 30},  // quarter points
        {R"(\expndtw40\plain x)", 0},
        {R"(\expndtw40{\expndtw0 y}x)", 40},
    };
    for (const auto& c : cases) {
        const Document document = ReadSnippet(c.rtf);
        const Paragraph& paragraph = FirstParagraph(document);
        // The last inline is the "x" in each case; in the case with a group the "y" comes before
        // it with a spacing of its own.
        EXPECT_EQ(paragraph.inlines.back().format.letter_spacing, c.spacing) << c.rtf;
    }
}

TEST(RtfLayoutFields, ParagraphFlagsAndDocumentSettings) {
    // \widowctrl is a setting of the whole document: it holds for paragraphs after \pard and for
    // those without one, until \nowidctlpar switches it off for a paragraph. Hyphenation is on
    // unless \hyphpar0 stands. A style passes its flags on through \s3, and the number is kept
    // even where no style sheet defines it.
    const struct {
        const char* rtf;
        bool widow_control;
        bool hyphenate;
        bool contextual_spacing;
        int32_t style;
    } cases[] = {
        {R"(\pard x\par)", false, true, false, 0},
        {R"(\widowctrl\pard x\par)", true, true, false, 0},
        {R"(\widowctrl x\par)", true, true, false, 0},
        {R"(\widowctrl\pard\nowidctlpar x\par)", false, true, false, 0},
        {R"(\pard\widctlpar\hyphpar0\contextualspace x\par)", true, false, true, 0},
        {R"(\pard\hyphpar0\hyphpar x\par)", false, true, false, 0},
        {R"({\stylesheet{\s3\widctlpar\sb100 Titel;}}\pard\s3 x\par)", true, true, false, 3},
        {R"(\pard\s3\contextualspace x\par\pard y)", false, true, true, 3},
    };
    for (const auto& c : cases) {
        const Document document = ReadSnippet(c.rtf);
        const ParagraphFormat& f = FirstParagraph(document).format;
        EXPECT_EQ(f.widow_control, c.widow_control) << c.rtf;
        EXPECT_EQ(f.hyphenate, c.hyphenate) << c.rtf;
        EXPECT_EQ(f.contextual_spacing, c.contextual_spacing) << c.rtf;
        EXPECT_EQ(f.style, c.style) << c.rtf;
    }

    // Without \deftab the tab distance is 720 twips, half an inch.
    Document plain = ReadSnippet("x");
    EXPECT_EQ(plain.default_tab, 720);
    EXPECT_FALSE(plain.auto_hyphenation);
    Document set = ReadSnippet(R"(\deftab425\hyphauto x)");
    EXPECT_EQ(set.default_tab, 425);
    EXPECT_TRUE(set.auto_hyphenation);
    // \hyphauto without a number means on, as above; a later \hyphauto0 takes it back.
    EXPECT_FALSE(ReadSnippet(R"(\hyphauto1\hyphauto0 x)").auto_hyphenation);
}

// Automatic spacing as LibreOffice reads it: 14 pt with \htmautsp (none before the body's
// first paragraph and after a cell's last), else 5 pt; it wins over \sb and \sa.
TEST(RtfLayoutFields, AutomaticSpacingBeforeAndAfter) {
    // No \pard stands between the two paragraphs, so "b" inherits the automatic spacing of "a".
    // The first ends with \par and the second with \cell, which makes "b" the last one of its
    // cell.
    const std::string cell = R"(\trowd\cellx3000\pard\intbl\sbauto1\saauto1 a\par b\cell\row)";
    // In twips 14 pt are 280 and 5 pt are 100. With \htmautsp the body's first paragraph gets 0
    // before and 280 after, while the second gets 280 on both sides. In a cell the first paragraph
    // keeps its 280 before, and only the space after the last one falls to 0. \sbauto0 and
    // \saauto0 leave the explicit 40 and 60 in force.
    const struct {
        std::string rtf;
        size_t block;
        std::vector<std::pair<Twips, Twips>> spacing;  // of the paragraphs in the block
    } cases[] = {
        {R"(\pard\sb40\sa60\sbauto1\saauto1 a\par b\par)", 0, {{100, 100}}},
        {R"(\htmautsp\pard\sb40\sbauto1\saauto1 a\par b\par)", 0, {{0, 280}}},
        {R"(\htmautsp\pard\sbauto1\saauto1 a\par b\par)", 1, {{280, 280}}},
        {R"(\htmautsp\pard\sb40\sa60\sbauto0\saauto0 a\par)", 0, {{40, 60}}},
        {R"(\htmautsp\pard x\par)" + cell, 1, {{280, 280}, {280, 0}}},
        {R"(\pard x\par)" + cell, 1, {{100, 100}, {100, 100}}},
    };
    for (const auto& c : cases) {
        Document document = ReadSnippet(c.rtf);
        const Block& block = document.parts[0].blocks.at(c.block);
        std::vector<std::pair<Twips, Twips>> spacing;
        // A case points either at a body paragraph or at a table; of a table the first cell's
        // paragraphs are compared.
        if (const auto* paragraph = std::get_if<Paragraph>(&block.content)) {
            spacing.emplace_back(paragraph->format.space_before, paragraph->format.space_after);
        } else {
            for (const Block& inner : std::get<Table>(block.content).rows[0].cells[0].blocks) {
                const ParagraphFormat& f = std::get<Paragraph>(inner.content).format;
                spacing.emplace_back(f.space_before, f.space_after);
            }
        }
        EXPECT_EQ(spacing, c.spacing) << c.rtf;
    }
}

TEST(RtfLayoutFields, ParagraphMarksAndLastParagraphs) {
    // The first \par stands inside a group with its own size and bold, so the mark's format
    // differs from that of the text "a" before it. The table's paragraph ends with \cell, and the
    // last paragraph with nothing but the end of the text.
    Document document = ReadSnippet(R"(\pard\qc a{\fs40\b\par}\pard\qr\trowd\cellx2000)"
                                    R"(\pard\intbl\fs30 b\cell\row\pard\plain\qj\li300 {\i Ende})");
    const std::vector<Block>& blocks = document.parts[0].blocks;
    // The paragraph, the table and the unfinished last paragraph.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(ParagraphAt(blocks, 0).mark_format.size_half_points, 40);
    EXPECT_TRUE(ParagraphAt(blocks, 0).mark_format.bold);
    EXPECT_FALSE(ParagraphAt(blocks, 0).inlines[0].format.bold);
    const Cell& cell = TableAt(document.parts[0], 1).rows[0].cells[0];
    // \cell ends a paragraph too and gives the mark the character format in effect there.
    EXPECT_EQ(ParagraphAt(cell.blocks, 0).mark_format.size_half_points, 30);
    // The last paragraph has no \par: it keeps the formats in effect at the end.
    const Paragraph& last = ParagraphAt(blocks, 2);
    EXPECT_EQ(last.format.alignment, Alignment::kJustify);
    EXPECT_EQ(last.format.left_indent, 300);
    // \plain went back to the default of 24 half points, which is 12 pt.
    EXPECT_EQ(last.mark_format.size_half_points, 24);
    // The italic group is closed before the text ends, so it no longer counts for the mark.
    EXPECT_FALSE(last.mark_format.italic);

    // Likewise in a header, and in a text cut short.
    Document header = ReadRtf(R"({\rtf1{\header\pard\qc\fs16 Kopf}\pard x\par})");
    const Paragraph& head = ParagraphAt(header.parts.at(1).blocks, 0);
    EXPECT_EQ(head.format.alignment, Alignment::kCenter);
    EXPECT_EQ(head.mark_format.size_half_points, 16);
    // Both groups are still open when the text stops, so the size set in the inner one is still in
    // effect and goes to the mark.
    Document cut = ReadRtf(R"({\rtf1\pard\qr{\fs18 halb)");
    EXPECT_EQ(FirstParagraph(cut).format.alignment, Alignment::kRight);
    EXPECT_EQ(FirstParagraph(cut).mark_format.size_half_points, 18);
}

TEST(RtfLayoutFields, SectionsWithTheirPagesAndStarts) {
    // Three \sect make four sections. The first relies on the document's page settings, the second
    // sets every measure itself, the third holds nothing but its break, and the fourth ends with
    // the document.
    Document document = ReadRtf(
        R"({\rtf1\paperw11906\paperh16838\margl1000\facingp\widowctrl)"
        R"(\sectd\titlepg\pgnrestart\pgnstarts3{\header\pard Kopf eins\par})"
        R"(\pard Eins\par\sect)"
        R"(\sectd\sbkodd\lndscpsxn\pgwsxn16838\pghsxn11906\margtsxn500\margbsxn600\marglsxn700)"
        R"(\margrsxn800\headery300\footery400{\footerf\pard Fuss zwei\par})"
        R"(\pard Zwei\sect\sectd\sbkeven\sect\sectd\sbkcol Vier\par})");
    const std::vector<Block>& blocks = document.parts[0].blocks;
    // Each paragraph's text with its section flag; std::get would throw if a table turned up among
    // the blocks.
    std::vector<std::pair<std::string, bool>> paragraphs;
    for (const Block& block : blocks)
        paragraphs.emplace_back(Show(std::get<Paragraph>(block.content)),
                                std::get<Paragraph>(block.content).ends_section);
    // A \sect right after \par ends the section with that paragraph; one without a paragraph
    // of its own gets an empty one.
    EXPECT_THAT(paragraphs, ElementsAre(std::pair<std::string, bool>{"Eins", true},
                                        std::pair<std::string, bool>{"Zwei", true},
                                        std::pair<std::string, bool>{"", true},
                                        std::pair<std::string, bool>{"Vier", false}));
    ASSERT_EQ(document.sections.size(), 4u);
    const Section& first = document.sections[0];
    // The document's own page setup is that of its first section, including the title page set
    // after \sectd.
    EXPECT_EQ(first.page, document.page);
    EXPECT_TRUE(first.page.title_page && first.page.facing_pages);
    EXPECT_EQ(first.page.margin_left, 1000);
    EXPECT_TRUE(first.restart_page_numbers);
    EXPECT_EQ(first.first_page_number, 3);
    EXPECT_EQ(first.start, SectionStart::kNewPage);
    const PageSetup& second = document.sections[1].page;
    EXPECT_EQ(document.sections[1].start, SectionStart::kOddPage);
    EXPECT_FALSE(document.sections[1].restart_page_numbers);
    // \facingp belongs to the document and reaches each section, whereas \titlepg holds for its
    // own section and is cleared by the next \sectd.
    EXPECT_TRUE(second.landscape && second.facing_pages);
    EXPECT_FALSE(second.title_page);
    // The measures are compared as one list, so a failure shows them all together; the expected
    // values stand in the same order as the fields here.
    EXPECT_EQ((std::vector<Twips>{second.paper_width, second.paper_height, second.margin_left,
                                  second.margin_right, second.margin_top, second.margin_bottom,
                                  second.header_distance, second.footer_distance}),
              (std::vector<Twips>{16838, 11906, 700, 800, 500, 600, 300, 400}));
    EXPECT_EQ(document.sections[2].start, SectionStart::kEvenPage);
    EXPECT_EQ(document.sections[3].start, SectionStart::kNewColumn);
    // \sectd returns to the paper size given for the document, so the landscape size of section
    // two does not carry over.
    EXPECT_EQ(document.sections[3].page.paper_width, 11906);
    // Headers and footers belong to the section they stand in, ranged by its setup.
    ASSERT_EQ(document.parts.size(), 3u);
    EXPECT_EQ(document.parts[1].section, 0);
    // With facing pages a plain \header covers the odd pages only.
    EXPECT_EQ(document.parts[1].range, PageRange::kOddPages);
    EXPECT_EQ(document.parts[2].section, 1);
    // \footerf is a first-page footer, and the second section has no \titlepg, so there is no page
    // it could appear on.
    EXPECT_EQ(document.parts[2].range, PageRange::kNone);  // no first page of its own

    // A document without \sect is one section; a \sect inside a table ends the table.
    Document single = ReadSnippet("x");
    ASSERT_EQ(single.sections.size(), 1u);
    EXPECT_EQ(single.sections[0].page, single.page);
    // The table is block 0. The \sect after \row finds no open paragraph, so an empty one is added
    // behind the table as block 1 to carry the end of the section.
    Document table = ReadSnippet(R"(\trowd\cellx2000\pard\intbl a\cell\row\sect\pard b\par)");
    EXPECT_TRUE(ParagraphAt(table.parts[0].blocks, 1).ends_section);
    EXPECT_EQ(table.sections.size(), 2u);
}

// Returns a reference into the paragraph, so the paragraph must outlive it. A second footnote is
// reported as a failure without ending the search, and the later one is returned.
const Inline& OnlyFootnote(const Paragraph& paragraph) {
    const Inline* found = nullptr;
    for (const Inline& item : paragraph.inlines) {
        if (item.kind != InlineKind::kFootnote) continue;
        EXPECT_EQ(found, nullptr) << "two footnotes";
        found = &item;
    }
    // There is nothing a reference could point to, so the test is ended by an exception.
    if (!found) throw std::runtime_error("no footnote");
    return *found;
}

TEST(RtfLayoutFields, FootnotesHoldTheirText) {
    // The mark in front of a note is taken out of the text and moved into the note's inline. An
    // automatic number leaves the mark text empty, and a "*" is kept as written. Whether the mark
    // is superscript comes from its own run, so a bare \chftn gives false. In "Text vor \chftn"
    // only the number is taken and the words stay, and a whole sentence before a note is no mark
    // at all.
    const struct {
        const char* rtf;
        const char* body;  // the paragraph, '?' for the footnote
        const char* mark;
        bool superscript;
        std::vector<std::string> note;
    } cases[] = {
        // As Word writes it: \chftn in the mark's group, and in the note.
        {R"(\pard Text{\super\chftn}{\footnote\pard\plain{\super\chftn} Fu\'df\par Zwei}.\par)",
         "Text?.",
         "",
         true,
         {"? Fuß", "Zwei"}},
        {R"(\pard Text{\super\chftn{\footnote\pard\plain\chftn Note}} weiter\par)",
         "Text? weiter",
         "",
         true,
         {"?Note"}},
        {R"(\pard Text\chftn{\footnote\pard Note\par}\par)", "Text?", "", false, {"Note"}},
        {R"(\pard Text{\super *}{\footnote\pard{\super *} Stern}\par)",
         "Text?",
         "*",
         true,
         {"* Stern"}},
        {R"(\pard Text{\footnote\ftnalt\pard Ende}\par)", "Text?", "", false, {"Ende"}},
        // What is not a mark stays in the text.
        {R"(\pard {Text vor \chftn}{\footnote\pard N}\par)", "Text vor ?", "", false, {"N"}},
        {R"(\pard {Ein ganzer langer Satz}{\footnote\pard N}\par)",
         "Ein ganzer langer Satz?",
         "",
         false,
         {"N"}},
    };
    for (const auto& c : cases) {
        Document document = ReadSnippet(c.rtf);
        // The note hangs on its inline and does not become a part of the document.
        ASSERT_EQ(document.parts.size(), 1u) << c.rtf;
        const Paragraph& paragraph = FirstParagraph(document);
        EXPECT_EQ(Show(paragraph), c.body) << c.rtf;
        const Inline& note = OnlyFootnote(paragraph);
        EXPECT_EQ(note.text, c.mark) << c.rtf;
        EXPECT_EQ(note.format.vertical == VerticalPosition::kSuperscript, c.superscript) << c.rtf;
        // The note's blocks are reached through a pointer that is followed below, so a missing one
        // must stop the test here.
        ASSERT_NE(note.note, nullptr);
        std::vector<std::string> shown;
        testing::ShowBlocks(*note.note, shown);
        EXPECT_EQ(shown, c.note) << c.rtf;
    }

    // The number inside a note is an inline of its own.
    Document word = ReadSnippet(R"(\pard a{\super\chftn}{\footnote\pard{\super\chftn} n}\par)");
    const Paragraph& inner = ParagraphAt(*OnlyFootnote(FirstParagraph(word)).note, 0);
    EXPECT_EQ(inner.inlines.at(0).kind, InlineKind::kNoteNumber);
    EXPECT_EQ(inner.inlines.at(0).format.vertical, VerticalPosition::kSuperscript);

    // Notes in notes and in headers are not shown.
    Document nested = ReadRtf(
        R"({\rtf1{\header\pard K{\footnote\pard weg}\par}\pard a{\footnote\pard b{\footnote c}}})");
    EXPECT_THAT(Show(nested.parts.at(1)), ElementsAre("K"));
    std::vector<std::string> shown;
    testing::ShowBlocks(*OnlyFootnote(FirstParagraph(nested)).note, shown);
    EXPECT_THAT(shown, ElementsAre("b"));
}

// Merge fields inside a note are the note's: field queries and the merge pass leave them.
TEST(RtfLayoutFields, MergeFieldsInNotesStayOutOfFieldQueries) {
    // The body's field is called Note and the one inside the footnote Fuss, so each result below
    // shows which of the two was reached.
    const std::string field = R"({\field{\*\fldinst MERGEFIELD Note}{\fldrslt alt}})";
    Document document = ReadSnippet(R"(\pard )" + field + R"({\super\chftn}{\footnote\pard )" +
                                    R"({\field{\*\fldinst MERGEFIELD Fuss}{\fldrslt innen}}}\par)");
    EXPECT_THAT(MergeFieldNames(document), ElementsAre("Note"));
    EXPECT_EQ(MergeFieldTextUtf8(document, "Fuss"), "");
    EXPECT_EQ(MergeFieldTextUtf8(document, "Note"), "alt");
    // The part's text shows the footnote as its number, the 1 behind "alt", and leaves out the
    // note's own text.
    EXPECT_EQ(PartText(document.parts[0]), "alt1\n");
    std::vector<std::string> offered;
    // The callback offers a replacement for whatever name it gets, so only the pass itself can
    // keep the note's field out.
    RunMergePass(document, [&](const std::string& name, const std::string&) {
        offered.push_back(name);
        return std::optional<std::string>("neu");
    });
    EXPECT_THAT(offered, ElementsAre("Note"));
    // The footnote behind the field survives the replacement.
    EXPECT_EQ(PartText(document.parts[0]), "neu1\n");
}

TEST(RtfLayoutFields, CellPaddingAndPreferredWidths) {
    // Word's cell words are swapped: \clpadl is the top padding, \clpadt the left one. Sides
    // in twips (unit 3) count, and sides without a unit word (TextEdit writes them so); a unit
    // of 0 means "ignore".
    Document document = ReadSnippet(
        R"(\trowd\trpaddl50\trpaddt60\trpaddb70\trpaddr80\trpaddfl3\trpaddft3\trpaddfb3)"
        R"(\trpaddfr0\clpadl100\clpadfl3\clpadt300\clpadft3\clpadb400\clpadfb3\clpadr500)"
        R"(\clpadfr3\clwWidth2500\clftsWidth3\cellx3000\clpadl9\clwWidth1250\clftsWidth2)"
        R"(\cellx6000\clwWidth900\clftsWidth1\cellx8000)"
        R"(\pard\intbl a\cell b\cell c\cell\row)");
    const Row& row = TableAt(document.parts[0], 0).rows.at(0);
    EXPECT_EQ(row.format.padding.left, 50);
    EXPECT_EQ(row.format.padding.top, 60);
    EXPECT_EQ(row.format.padding.bottom, 70);
    // An ignored side stays without a value, which is not the same as a padding of 0.
    EXPECT_EQ(row.format.padding.right, std::nullopt);  // unit 0: ignored
    ASSERT_EQ(row.cells.size(), 3u);
    const Padding& first = row.cells[0].format.padding;
    EXPECT_EQ(first.top, 100);
    EXPECT_EQ(first.left, 300);
    EXPECT_EQ(first.bottom, 400);
    EXPECT_EQ(first.right, 500);
    EXPECT_EQ(row.cells[1].format.padding.top, 9);  // no unit word: twips
    // Unit 3 means the width is in twips.
    EXPECT_EQ(row.cells[0].format.preferred_width, 2500);
    // Unit 2 counts fiftieths of a percent: 1250 / 50 = 25. The width in twips stays 0, so only
    // one of the two fields is set.
    EXPECT_EQ(row.cells[1].format.preferred_width, 0);
    EXPECT_EQ(row.cells[1].format.preferred_width_percent, 25);
    // Unit 1 leaves both fields 0, although the text gives a width of 900.
    EXPECT_EQ(row.cells[2].format.preferred_width, 0);  // "auto"
    EXPECT_EQ(row.cells[2].format.preferred_width_percent, 0);
    EXPECT_EQ(row.cells[2].format.right_boundary, 8000);
}

}  // namespace
}  // namespace qb6::doc
