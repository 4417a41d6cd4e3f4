// Page layout geometry: pages and page setup, line spacing, spacing, keeps, sections, headers
// and footers, footnotes, and tables (grid, padding, widths, merges, header rows).

#include <gtest/gtest.h>
#include <QFontMetricsF>
#include <QPainter>
#include <set>

#include "render/char_formats.h"
#include "render/document_pages.h"
#include "render/hyphenation.h"
#include "render/page_layout.h"
#include "render_fixture.h"

namespace qb6::render {
namespace {

using namespace qb6::render::testing;

// The natural height of a line of 12-point Arial, in twips.
double ArialLine() {
    // The height comes from the same CharFormats the layout uses for its fonts, so expected
    // positions follow whichever font the machine provides for Arial instead of a fixed number.
    CharFormats formats(Arial());
    const FontExtent extent = formats.ExtentOf(Arial());
    return extent.ascent + extent.descent;
}

// One paragraph with a single run. The page arithmetic in the tests below counts it as one line,
// so the text has to stay short enough not to wrap.
doc::Paragraph Line(const std::string& text) {
    return Para({Text(text)});
}

// Numbering starts at 1, so the text of the nth paragraph names its position and FindText can tell
// where it landed. A count of 0 gives an empty body, which the first test uses.
std::vector<doc::Block> Paragraphs(int count, const std::string& prefix = "Zeile ") {
    std::vector<doc::Block> blocks;
    for (int i = 0; i < count; ++i) {
        blocks.push_back(Block(Line(prefix + std::to_string(i + 1))));
    }
    return blocks;
}

TEST(PageLayout, PagesFollowTheTextAndThePageSetup) {
    // 13958 twips is the default body height: 16838 of paper less 1440 of margin at the top and at
    // the bottom. The cast drops the fraction because a line that fits only in part belongs on the
    // next page.
    const int per_page = static_cast<int>(13958 / ArialLine());
    struct Case {
        int paragraphs;
        int expected_pages;
    };
    // The cases stand on the edges of the rule: an empty document still has one page, exactly
    // per_page lines stay on one page, and one line more opens a second. Two full pages and five
    // lines make three.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{per_page, 1}, Case{per_page + 1, 2},
                         Case{2 * per_page + 5, 3}}) {
        PageLayout layout(DocumentOf(Paragraphs(c.paragraphs)), false);
        EXPECT_EQ(layout.PageCount(), c.expected_pages) << c.paragraphs << " paragraphs";
        EXPECT_EQ(layout.PageSize(0), QSizeF(11906, 16838));
    }
    // The next page starts exactly with the line after the last one of the page before.
    PageLayout layout(DocumentOf(Paragraphs(per_page + 1)), false);
    EXPECT_EQ(FindText(layout, QString("Zeile %1").arg(per_page)).page, 0);
    const Found next = FindText(layout, QString("Zeile %1").arg(per_page + 1));
    EXPECT_EQ(next.page, 1);
    // 1440 is the default top margin. The tolerance of one twip, here and below, absorbs rounding
    // in the font measures.
    EXPECT_NEAR(next.rect.top(), 1440, 1);
}

// Right and bottom margins keep their default of 1440, so the expected body is 12240 - 1800 - 1440
// = 9000 twips wide and 15840 - 1000 - 1440 = 13400 high. Checking the text as well shows that
// lines are placed by this body and not by the default one.
TEST(PageLayout, OwnPageSizeAndMargins) {
    doc::Document document = DocumentOf(Paragraphs(3));
    document.page.paper_width = 12240;
    document.page.paper_height = 15840;
    document.page.margin_left = 1800;
    document.page.margin_top = 1000;
    PageLayout layout(document, false);
    EXPECT_EQ(layout.PageSize(0), QSizeF(12240, 15840));
    EXPECT_EQ(layout.PageAt(0).body, QRectF(1800, 1000, 12240 - 1800 - 1440, 15840 - 1000 - 1440));
    const Found first = FindText(layout, "Zeile 1");
    EXPECT_EQ(first.page, 0);
    EXPECT_NEAR(first.rect.left(), 1800, 1);
    EXPECT_NEAR(first.rect.top(), 1000, 1);
}

TEST(PageLayout, LinePitchFollowsTheSpacingRule) {
    const double single = ArialLine();
    struct Case {
        doc::LineSpacingRule rule;
        int value;
        double pitch;
    };
    // Exact and at-least values are twips, while a multiple counts in 240ths of a single line: 360
    // / 240 = 1.5 and 480 / 240 = 2. At least 100 is below the natural height, so the line keeps
    // its own; at least 500 is above it and wins.
    for (const Case c : {Case{doc::LineSpacingRule::kSingle, 0, single},
                         Case{doc::LineSpacingRule::kExactly, 240, 240},
                         Case{doc::LineSpacingRule::kExactly, 400, 400},
                         Case{doc::LineSpacingRule::kAtLeast, 100, single},
                         Case{doc::LineSpacingRule::kAtLeast, 500, 500},
                         Case{doc::LineSpacingRule::kMultiple, 360, single * 1.5},
                         Case{doc::LineSpacingRule::kMultiple, 480, single * 2}}) {
        std::vector<doc::Block> blocks = Paragraphs(3);
        for (auto& block : blocks) {
            std::get<doc::Paragraph>(block.content).format.line_spacing = {c.rule, c.value};
        }
        PageLayout layout(DocumentOf(blocks), false);
        ASSERT_EQ(layout.PageCount(), 1);
        // The pitch is taken between the second and third lines, so nothing special to the first
        // line of a page can enter the measurement.
        const double pitch =
            FindText(layout, "Zeile 3").rect.top() - FindText(layout, "Zeile 2").rect.top();
        EXPECT_NEAR(pitch, c.pitch, 1) << static_cast<int>(c.rule) << " " << c.value;
    }
}

// The middle paragraph has no inlines, so its mark is the only source of a font. From the top of
// "oben" to the top of "unten" lie one 12-point line and one line of the mark's size; a layout
// that fell back to the default font would come out too short.
TEST(PageLayout, EmptyParagraphTakesItsMarksHeight) {
    doc::Paragraph empty;
    empty.mark_format = Arial(48);  // 24 pt
    PageLayout layout(DocumentOf({Block(Line("oben")), Block(empty), Block(Line("unten"))}), false);
    CharFormats formats(Arial());
    const FontExtent big = formats.ExtentOf(Arial(48));
    EXPECT_NEAR(FindText(layout, "unten").rect.top() - FindText(layout, "oben").rect.top(),
                ArialLine() + big.ascent + big.descent, 1);
}

// The three paragraphs have equal borders and 120 twips of space after each, so the shared box has
// to bridge that space. The test sorts the page's rules into horizontal and vertical ones,
// counting the former and measuring how far the latter reach.
TEST(PageLayout, NeighboursWithTheSameBordersShareOneBox) {
    doc::Border single;
    single.style = doc::BorderStyle::kSingle;
    std::vector<doc::Block> blocks;
    for (const char* text : {"erste", "zweite", "dritte"}) {
        doc::Paragraph paragraph = Line(text);
        paragraph.format.borders = {single, single, single, single};
        paragraph.format.space_after = 120;
        blocks.push_back(Block(paragraph));
    }
    PageLayout layout(DocumentOf(blocks), false);
    int across = 0;
    // The start values lie beyond any position on the page, so the first vertical rule replaces
    // both. With no vertical rule at all they would stay and fail the checks below.
    double top = 1e9;
    double bottom = 0;
    for (const PlacedRule& rule : layout.PageAt(0).rules) {
        if (rule.from.y() == rule.to.y()) {
            ++across;
        } else {
            // Both ends of the rule enter the minimum and the maximum, so it does not matter
            // whether a side is drawn downwards or upwards.
            top = std::min({top, rule.from.y(), rule.to.y()});
            bottom = std::max({bottom, rule.from.y(), rule.to.y()});
        }
    }
    EXPECT_EQ(across, 2);  // above the first and below the last paragraph only
    // The sides run without a gap from the box's top to its bottom.
    EXPECT_NEAR(top, 1440, 1);
    EXPECT_GT(bottom, FindText(layout, "dritte").rect.bottom());

    // A box with a shadow is a box of its own.
    std::get<doc::Paragraph>(blocks[2].content).format.borders.bottom.shadow = true;
    PageLayout shadowed(DocumentOf(blocks), false);
    across = 0;
    for (const PlacedRule& rule : shadowed.PageAt(0).rules) {
        if (rule.from.y() == rule.to.y()) ++across;
    }
    // The first two paragraphs still match and share a box with two horizontal rules. The third
    // now differs from its neighbour and brings a top and a bottom rule of its own, 2 + 2 = 4.
    EXPECT_EQ(across, 4);
}

// Two kinds of forced break come first: a break inside a paragraph, which splits it over pages 0
// and 1, and page_break_before, which opens page 2. The second layout reaches its new page by
// overflow, because space before is treated differently there.
TEST(PageLayout, PageBreaksAndSpaceBeforeAtThePageTop) {
    doc::Paragraph before = Line("Seite eins");
    doc::Inline page_break;
    page_break.kind = doc::InlineKind::kPageBreak;
    before.inlines.push_back(page_break);
    before.inlines.push_back(Text("Seite zwei"));
    doc::Paragraph third = Line("Seite drei");
    third.format.page_break_before = true;
    third.format.space_before = 600;
    PageLayout breaks(DocumentOf({Block(before), Block(third)}), false);
    EXPECT_EQ(breaks.PageCount(), 3);
    EXPECT_EQ(FindText(breaks, "Seite zwei").page, 1);
    const Found third_found = FindText(breaks, "Seite drei");
    EXPECT_EQ(third_found.page, 2);
    EXPECT_NEAR(third_found.rect.top(), 1440 + 600, 1);  // kept after a page break

    // A page that starts because the one before is full drops the space before.
    std::vector<doc::Block> blocks = Paragraphs(static_cast<int>(13958 / ArialLine()));
    doc::Paragraph spaced = Line("Abstand");
    spaced.format.space_before = 600;
    // The filler already takes every whole line of the first page, so this paragraph can only
    // start on the second. Its 600 twips vanish there and the text stands at 1440 instead of 2040.
    blocks.push_back(Block(spaced));
    PageLayout flowing(DocumentOf(blocks), false);
    const Found spaced_found = FindText(flowing, "Abstand");
    EXPECT_EQ(spaced_found.page, 1);
    EXPECT_NEAR(spaced_found.rect.top(), 1440, 1);
}

// Each case puts just enough one-line filler on page 0 to leave a known number of free lines, then
// checks on which page one line of the tested paragraph lands. Pairs that differ only in the flag
// show that the flag, and not the lack of room, moves the text.
TEST(PageLayout, KeepsAndWidows) {
    const int per_page = static_cast<int>(13958 / ArialLine());
    struct Case {
        const char* what;
        bool keep_with_next;
        bool widow_control;
        int filler;         // one-line paragraphs before the tested paragraph
        int lines;          // lines of the tested paragraph (line breaks)
        const char* probe;  // a line of the tested paragraph
        int expected_page;
    };
    // With per_page - 1 filler lines one line is free, so a one-line heading fits but the
    // paragraph after it does not. With per_page - 3 three are free: a four-line paragraph would
    // leave its last line alone on page 1, so "Probe 3" goes with it and two lines stand on each
    // side.
    const Case cases[] = {
        {"heading at the foot moves on", true, false, per_page - 1, 1, "Probe 1", 1},
        {"heading without keep stays", false, false, per_page - 1, 1, "Probe 1", 0},
        {"orphan moves on", false, true, per_page - 1, 3, "Probe 1", 1},
        {"orphan allowed without control", false, false, per_page - 1, 3, "Probe 1", 0},
        {"widow pulls a line along", false, true, per_page - 3, 4, "Probe 3", 1},
    };
    for (const Case& c : cases) {
        std::vector<doc::Block> blocks = Paragraphs(c.filler, "Fülle ");
        doc::Paragraph probe;
        for (int i = 1; i <= c.lines; ++i) {
            // Breaks stand only between the lines, so the paragraph has exactly c.lines lines.
            // Fixed breaks, unlike wrapping, make that count independent of the font's widths.
            if (i > 1) {
                doc::Inline br;
                br.kind = doc::InlineKind::kLineBreak;
                br.format = Arial();
                probe.inlines.push_back(br);
            }
            probe.inlines.push_back(Text("Probe " + std::to_string(i)));
        }
        probe.format.keep_with_next = c.keep_with_next;
        probe.format.widow_control = c.widow_control;
        blocks.push_back(Block(probe));
        // The heading cases need a following paragraph, since keep_with_next has nothing to hold
        // on to without one.
        blocks.push_back(Block(Line("Danach")));
        PageLayout layout(DocumentOf(blocks), false);
        EXPECT_EQ(FindText(layout, c.probe).page, c.expected_page) << c.what;
    }
}

TEST(PageLayout, HyphenatesWhereTheDocumentAsks) {
    if (Hyphenator::German() == nullptr) GTEST_SKIP() << "no German hyphenation patterns";
    for (const bool asked : {false, true}) {
        doc::Paragraph paragraph = Line("Leistungsbeurteilung Leistungsbeurteilung");
        // The body is 11906 - 2 * 1440 = 9026 twips wide, and an indent of 5826 leaves 3200 for
        // the text. One word fits with room to spare but two do not, so there are two lines with
        // hyphenation and without it.
        paragraph.format.right_indent = 11906 - 2 * 1440 - 3200;  // about 1.3 words wide
        doc::Document document = DocumentOf({Block(paragraph)});
        document.auto_hyphenation = asked;
        PageLayout layout(document, false);
        const LaidParagraph& p = *layout.PageAt(0).lines.at(0).paragraph;
        ASSERT_EQ(p.lines.size(), 2u);
        // Hyphenated, the first line takes the first word and a part of the second.
        QString first = p.text.text.mid(p.lines[0].start, p.lines[0].length);
        // The laid text can carry soft hyphens at its break points, which are removed before
        // comparing. "Leis" is the word's first syllable, so any hyphenated break in the second
        // word leaves at least these letters on the first line; without hyphenation the whole
        // second word moves down.
        EXPECT_EQ(first.remove(QChar(0x00AD)).startsWith("Leistungsbeurteilung Leis"), asked)
            << first.toStdString();
    }
}

// A paragraph marked ends_section closes its section, and the text after it takes the next entry
// of document.sections. Each section changes a different margin, so a setup leaking from one into
// the other would show in the positions: (1440, 3000) on the cover and (2000, 1440) inside.
TEST(PageLayout, SectionsHaveTheirOwnSetupAndHeaders) {
    doc::Paragraph cover = Line("Deckblatt");
    cover.ends_section = true;
    doc::Document document = DocumentOf({Block(cover), Block(Line("Innen"))});
    doc::Section first;
    first.page.margin_top = 3000;
    doc::Section second;
    second.page.margin_left = 2000;
    document.sections = {first, second};
    // document.page is kept equal to the first section's setup, so the document's own page and its
    // section list do not contradict each other.
    document.page = first.page;
    doc::Part header = HeaderPart("Kopf innen", doc::PageRange::kAllPages);
    // Sections are counted from 0, so 1 ties the header to the second one. It therefore appears on
    // page 1 alone and starts at that section's left margin of 2000.
    header.section = 1;
    document.parts.push_back(header);
    PageLayout layout(document, false);
    ASSERT_EQ(layout.PageCount(), 2);
    EXPECT_EQ(FindText(layout, "Deckblatt").rect.topLeft(), QPointF(1440, 3000));
    EXPECT_EQ(FindText(layout, "Innen").rect.topLeft(), QPointF(2000, 1440));
    const Found head = FindText(layout, "Kopf innen");
    EXPECT_EQ(head.page, 1);
    EXPECT_EQ(head.rect.topLeft(), QPointF(2000, 720));
}

TEST(PageLayout, TallFirstPageHeaderPushesOnlyItsPage) {
    doc::Document document = DocumentOf(Paragraphs(80));
    document.page.title_page = true;
    doc::Part tall = HeaderPart("Titel", doc::PageRange::kFirstPage);
    // With the line HeaderPart already made, the header is six lines high. From its start at 720
    // it reaches past the 1440 margin, so the body of the first page has to begin below it.
    for (int i = 0; i < 5; ++i) {
        tall.blocks.push_back(Block(Line("Titelzeile")));
    }
    document.parts.push_back(tall);
    document.parts.push_back(HeaderPart("Seite ", doc::PageRange::kAllPages, true));
    PageLayout layout(document, false);
    ASSERT_EQ(layout.PageCount(), 2);
    EXPECT_NEAR(layout.PageAt(0).body.top(), 720 + 6 * ArialLine(), 1);
    // The one-line header of the second page ends above the margin, so the body keeps its normal
    // top. The first page's push must not carry over.
    EXPECT_EQ(layout.PageAt(1).body.top(), 1440);
    EXPECT_EQ(FindText(layout, "Seite 2").page, 1);
    // FindText reports page -1 for text that is nowhere in the layout.
    EXPECT_EQ(FindText(layout, "Seite 1").page, -1);  // the first page shows its own header
}

// The footer on page 1 has to show the total of 3 as well, a number that depends on how the whole
// body is laid out. The exact comparison with "Seiten: 3" picks out the footers among the placed
// lines and checks the count at the same time.
TEST(PageLayout, HeadersAndFootersShowPageNumbersAndCount) {
    doc::Document document = DocumentOf(Paragraphs(120));
    doc::Part footer = HeaderPart("Seiten: ", doc::PageRange::kAllPages);
    // HeaderPart builds the content, and changing the kind is enough to have the same blocks
    // placed at the foot of the page.
    footer.kind = doc::PartKind::kFooter;
    doc::Inline count;
    count.kind = doc::InlineKind::kPageCount;
    count.format = Arial();
    std::get<doc::Paragraph>(footer.blocks[0].content).inlines.push_back(count);
    document.parts.push_back(footer);
    PageLayout layout(document, false);
    ASSERT_EQ(layout.PageCount(), 3);
    for (int page = 0; page < 3; ++page) {
        int footers = 0;
        for (const PlacedLines& placed : layout.PageAt(page).lines) {
            if (placed.paragraph->text.text != "Seiten: 3") continue;
            ++footers;
            // A footer is anchored by its end and not by its start: origin plus height gives 16838
            // - 720 = 16118, the footer distance above the lower paper edge.
            EXPECT_NEAR(placed.origin.y() + placed.paragraph->lines_height, 16838 - 720, 1);
        }
        EXPECT_EQ(footers, 1) << "page " << page + 1;
    }
}

// The reference in the text and the number inside the note are separate inlines, and the layout
// has to give both the same number. The short paragraphs after the reference leave much of the
// page empty, so a note placed straight below the text would miss the expected position.
TEST(PageLayout, FootnoteAtTheFootOfItsPage) {
    doc::Inline note;
    note.kind = doc::InlineKind::kFootnote;
    note.format = Arial();
    doc::Inline number;
    number.kind = doc::InlineKind::kNoteNumber;
    number.format = Arial();
    note.note = std::make_shared<doc::Blocks>(
        doc::Blocks{Block(Para({number, Text(" Anmerkung zur Note")}))});
    std::vector<doc::Block> blocks = {Block(Para({Text("Text mit Fußnote"), note}))};
    auto after = Paragraphs(10);
    blocks.insert(blocks.end(), after.begin(), after.end());
    PageLayout layout(DocumentOf(blocks), false);
    ASSERT_EQ(layout.PageCount(), 1);
    // "Text mit Fußnote" has 16 characters and the reference mark adds the seventeenth, so the
    // number is part of the body text.
    EXPECT_EQ(layout.BodyText().left(17), "Text mit Fußnote1");
    const Found text = FindText(layout, "1 Anmerkung zur Note");
    ASSERT_EQ(text.page, 0);
    // The note's last line ends on the lower edge of the body, 16838 - 1440 = 15398.
    EXPECT_NEAR(text.rect.bottom(), 16838 - 1440, 1);
}

TEST(PageLayout, TableCellsSitOnTheirEdgesWithPadding) {
    // Word's usual row: the cell edge 108 twips left of the margin, the text on the margin.
    doc::Row first = Row({{2000, "A1"}, {5000, "B1"}}, -108, 108);
    // A cell is given by its right edge, counted from the margin. This row splits the area of B1
    // at 3500, so the rows have different numbers of cells but must still agree on the edges at
    // 2000 and 5000.
    doc::Row second = Row({{2000, "A2"}, {3500, "B2"}, {5000, "C2"}}, -108, 108);
    second.format.padding.top = 100;
    second.format.padding.bottom = 100;
    // A cell's own padding overrides the row's 108 on that side: "C2" starts at 1440 + 3500 + 300
    // = 5240, where the row's value would give 5048.
    second.cells[2].format.padding.left = 300;
    PageLayout layout(DocumentOf({TableOf({first, second}), Block(Line("Nach"))}), false);
    struct Expected {
        const char* text;
        double left;
    };
    const double margin = 1440;
    for (const Expected e :
         {Expected{"A1", margin}, Expected{"B1", margin + 2000 + 108}, Expected{"A2", margin},
          Expected{"B2", margin + 2000 + 108}, Expected{"C2", margin + 3500 + 300}}) {
        const Found found = FindText(layout, e.text);
        ASSERT_EQ(found.page, 0) << e.text;
        EXPECT_NEAR(found.rect.left(), e.left, 1) << e.text;
    }
    // Rows: text, padding and the cell borders (half a point each) take their room.
    const double border = 10;
    // From "A1" to "A2" lie the first text line, one border and the second row's top padding. The
    // distance to "Nach" below has the same sum, but with the bottom padding, so the two checks
    // cover both sides.
    EXPECT_NEAR(FindText(layout, "A2").rect.top() - FindText(layout, "A1").rect.top(),
                ArialLine() + border + 100, 1);
    EXPECT_NEAR(FindText(layout, "Nach").rect.top() - FindText(layout, "A2").rect.top(),
                ArialLine() + border + 100, 1);
}

// Edges of 0 carry no widths, so the columns have to come from the body's 9026 twips. The first
// cell takes its 40 percent, 3610.4, and the other three divide the rest evenly, 1805.2 each.
// "Mathematik" thus starts 5415.6 from the table's edge, plus 108 of padding.
TEST(PageLayout, TableWithoutWidthsShowsAllItsCells) {
    doc::Row row = Row({{0, "Deutsch"}, {0, "gut"}, {0, "Mathematik"}, {0, "sehr gut"}});
    row.cells[0].format.preferred_width_percent = 40;
    PageLayout layout(DocumentOf({TableOf({row})}), false);
    const double width = 11906 - 2 * 1440;
    const double share = width * 0.6 / 3;
    struct Expected {
        const char* text;
        double left;
    };
    for (const Expected e : {Expected{"Deutsch", 0}, Expected{"gut", width * 0.4},
                             Expected{"Mathematik", width * 0.4 + share},
                             Expected{"sehr gut", width * 0.4 + 2 * share}}) {
        const Found found = FindText(layout, e.text);
        ASSERT_EQ(found.page, 0) << e.text;
        EXPECT_NEAR(found.rect.left(), 1440 + e.left + 108, 1) << e.text;
    }
}

// The inner edges 5097 and 5103 differ by only 6 twips and are meant as one column. The texts are
// compared for equality without a tolerance, since edges that merely lie close would still draw
// two rules side by side.
TEST(PageLayout, JitteredCellEdgesShareOneColumn) {
    PageLayout layout(DocumentOf({TableOf({Row({{5097, "oben"}, {9000, "rechts oben"}}),
                                           Row({{5103, "unten"}, {9000, "rechts unten"}})})}),
                      false);
    EXPECT_EQ(FindText(layout, "rechts oben").rect.left(),
              FindText(layout, "rechts unten").rect.left());
    // Every vertical rule of the table stands on one of three x positions.
    std::set<double> xs;
    for (const PlacedRule& rule : layout.PageAt(0).rules) {
        if (rule.from.x() == rule.to.x()) xs.insert(rule.from.x());
    }
    // The set holds exact values, so even a tiny difference between rows would add a fourth entry.
    // The three are the left edge, the shared inner edge and the right edge at 9000.
    EXPECT_EQ(xs.size(), 3u);
}

TEST(PageLayout, MergedCellsAndRowHeights) {
    const std::string wide_text = "breiter Text über beide Spalten";  // about 4000 twips
    doc::Row first = Row({{3000, wide_text}, {6000, ""}});
    // kFirst marks the cell that shows the content and kContinue the one it covers. The text of
    // about 4000 twips is wider than the first column's 3000, so it stays on one line only if the
    // merge really joins the widths.
    first.cells[0].format.horizontal_merge = doc::CellMerge::kFirst;
    first.cells[1].format.horizontal_merge = doc::CellMerge::kContinue;
    first.format.height = 1440;  // at least one inch
    doc::Row second = Row({{3000, "links"}, {6000, "rechts"}});
    second.cells[0].format.vertical_merge = doc::CellMerge::kFirst;
    doc::Row third = Row({{3000, ""}, {6000, "rechts 2"}});
    third.cells[0].format.vertical_merge = doc::CellMerge::kContinue;
    PageLayout layout(DocumentOf({TableOf({first, second, third})}), false);
    const Found wide = FindText(layout, QString::fromStdString(wide_text));
    ASSERT_EQ(wide.page, 0);  // on one line across both columns
    EXPECT_NEAR(FindText(layout, "links").rect.top() - wide.rect.top(), 1440, 1);
    // The vertically merged cell has no rule between its two rows.
    const double between = FindText(layout, "rechts 2").rect.top() - 10 - 10;
    for (const PlacedRule& rule : layout.PageAt(0).rules) {
        if (rule.from.y() != rule.to.y() || std::abs(rule.from.y() - between) > 15) continue;
        // A rule at this height may cover the right column only, so it must begin at the inner
        // edge, 1440 + 3000, or further right.
        EXPECT_GE(rule.from.x(), 1440 + 3000 - 1) << "rule across the merged cell";
    }
}

TEST(PageLayout, ExactRowHeightCutsItsCellsText) {
    doc::Row exact = Row({{3000, "oben"}, {6000, "rechts"}});
    for (int i = 0; i < 5; ++i) {
        exact.cells[0].blocks.push_back(Block(Line("mehr")));
    }
    exact.format.height = 400;
    exact.format.height_exact = true;
    PageLayout layout(DocumentOf({TableOf({exact}), Block(Line("danach"))}), false);
    // "oben" starts one border, 10 twips, below the row's top, and "danach" starts where the row
    // ends, which leaves 390. The six paragraphs in the first cell would need far more, so the row
    // did not grow.
    EXPECT_NEAR(FindText(layout, "danach").rect.top() - FindText(layout, "oben").rect.top(),
                400 - 10, 1);
    int cut = 0;
    for (const PlacedLines& placed : layout.PageAt(0).lines) {
        // An empty clip means the lines are drawn whole, as for the paragraph after the table.
        if (placed.clip.isEmpty()) continue;
        ++cut;
        EXPECT_NEAR(placed.clip.height(), 400, 1);
    }
    // Six come from the left cell, "oben" and five times "mehr", and one from the right. Lines
    // wholly below the cut are still placed and carry the clip too.
    EXPECT_EQ(cut, 7);  // every paragraph of both cells
}

// The turned cell is only 700 twips wide, too narrow for the text to run across it unbroken. Text
// positions are compared in page coordinates, so turned text shows as a tall, narrow rectangle,
// and the upright cells "Name" and "unten" serve as reference points for the row's top and bottom.
TEST(PageLayout, TurnedCellTextRunsAlongTheRow) {
    using Flow = doc::CellTextFlow;
    using Align = doc::CellVerticalAlignment;
    struct Case {
        Flow flow;
        Align align;
        int row_height;  // 0: as high as the content
    };
    for (const Case& c : {Case{Flow::kBottomToTop, Align::kTop, 3000},
                          Case{Flow::kBottomToTop, Align::kCenter, 3000},
                          Case{Flow::kTopToBottom, Align::kTop, 3000},
                          Case{Flow::kBottomToTop, Align::kBottom, 0}}) {
        // The trace puts flow and alignment into one number, the flow in the tens, so a failure
        // inside the loop names its case.
        SCOPED_TRACE(static_cast<int>(c.flow) * 10 + static_cast<int>(c.align));
        doc::Row header = Row({{3000, "Name"}, {3700, "Mathematik Physik"}});
        header.cells[1].format.text_flow = c.flow;
        header.cells[1].format.vertical_alignment = c.align;
        header.format.height = c.row_height;
        PageLayout layout(DocumentOf({TableOf({header, Row({{3000, "unten"}, {3700, ""}})})}),
                          false);
        const Found name = FindText(layout, "Name");
        const Found turned = FindText(layout, "Mathematik Physik");
        const Found below = FindText(layout, "unten");
        ASSERT_EQ(turned.page, 0) << "one line, no word broken";
        EXPECT_GT(turned.rect.height(), 3 * turned.rect.width()) << "runs down the cell";
        // "Name" stands 108 twips of padding inside the table's left edge. Taking that off gives
        // the edge, from which the turned cell reaches from 3000 to 3700.
        const double cell_left = name.rect.left() - 108 + 3000;
        const double cell_right = name.rect.left() - 108 + 3700;
        if (c.flow == Flow::kBottomToTop) {
            EXPECT_NEAR(turned.rect.bottom(), below.rect.top() - 20, 20) << "starts at the bottom";
        } else {
            EXPECT_NEAR(turned.rect.top(), name.rect.top(), 20) << "starts at the top";
        }
        if (c.row_height > 0) {
            EXPECT_NEAR(below.rect.top() - name.rect.top(), c.row_height, 20);
        } else {
            // A row height of 0 sets no minimum, so the length of the turned line has to determine
            // the row's height.
            EXPECT_NEAR(below.rect.top() - 20 - name.rect.top(), turned.rect.height(), 40)
                << "the row grows to the text";
        }
        // The vertical alignment places the line across the cell, from the side its top faces.
        if (c.align == Align::kCenter) {
            EXPECT_NEAR(turned.rect.center().x(), (cell_left + cell_right) / 2, 20);
        } else if (c.flow == Flow::kTopToBottom) {
            EXPECT_NEAR(turned.rect.right(), cell_right - 108, 20);
        } else if (c.align == Align::kTop) {
            EXPECT_NEAR(turned.rect.left(), cell_left + 108, 20);
        } else {
            EXPECT_NEAR(turned.rect.right(), cell_right - 108, 20);
        }
        // Painted turned: the ink in the cell is taller than wide.
        const QImage page = PaintedPage(layout, 0, 10);
        // The area is widened a little sideways but shortened by 30 twips at each end, so that the
        // row's horizontal rules next to the text do not count as ink. Dividing by 10 turns twips
        // into pixels of the painted page.
        const QRectF inside = turned.rect.adjusted(-10, 30, 10, -30);
        const QRect ink = InkBounds(
            page, QRect((inside.topLeft() / 10).toPoint(), (inside.bottomRight() / 10).toPoint()));
        EXPECT_GT(ink.height(), 3 * ink.width());
    }
}

// Eighty data rows and the header run on to a second page. Data rows are named "Fach 0" and so on,
// so comparing the whole text counts only header rows, and exactly one per page also rules out a
// double on the first page.
TEST(PageLayout, HeaderRowsRepeatOnEveryPage) {
    std::vector<doc::Row> rows;
    doc::Row header = Row({{3000, "Fach"}, {6000, "Note"}});
    header.format.header = true;
    rows.push_back(header);
    for (int i = 0; i < 80; ++i) {
        rows.push_back(Row({{3000, "Fach " + std::to_string(i)}, {6000, "2"}}));
    }
    PageLayout layout(DocumentOf({TableOf(rows)}), false);
    ASSERT_EQ(layout.PageCount(), 2);
    for (int page = 0; page < 2; ++page) {
        int headers = 0;
        for (const PlacedLines& placed : layout.PageAt(page).lines) {
            if (placed.paragraph->text.text == "Fach") ++headers;
        }
        EXPECT_EQ(headers, 1) << "page " << page + 1;
    }
}

// The first row is taller than a page and has to break inside its cell; the second fits on a page
// but not in what the first leaves free on page 1. Together they show splitting and moving a whole
// row in one layout.
TEST(PageLayout, RowsBreakBetweenTheLinesOfTheirCells) {
    doc::Row tall = Row({{3000, "Zeile 1"}, {6000, "rechts"}});
    auto& cell = tall.cells[0].blocks;
    for (int i = 2; i <= 80; ++i) {
        cell.push_back(Block(Line("Zeile " + std::to_string(i))));
    }
    doc::Row kept = Row({{3000, "zusammen 1"}, {6000, ""}});
    for (int i = 2; i <= 30; ++i) {
        kept.cells[0].blocks.push_back(Block(Line("zusammen " + std::to_string(i))));
    }
    kept.format.keep_together = true;
    PageLayout layout(DocumentOf({TableOf({tall, kept})}), false);
    ASSERT_EQ(layout.PageCount(), 3);
    // Two borders of 10 twips come off the body height, as the part of the row on a page has a
    // rule above and below its lines.
    const int per_page = static_cast<int>((13958 - 2 * 10) / ArialLine());
    for (int i = 1; i <= 80; ++i) {
        const Found found = FindText(layout, QString("Zeile %1").arg(i));
        EXPECT_EQ(found.page, i <= per_page ? 0 : 1) << i;
    }
    // The short cell is finished in the first part of the row and does not move on with its longer
    // neighbour.
    EXPECT_EQ(FindText(layout, "rechts").page, 0);
    // The row kept together starts on a page of its own rather than break.
    EXPECT_EQ(FindText(layout, "zusammen 1").page, 2);
    EXPECT_EQ(FindText(layout, "zusammen 30").page, 2);
}

// Here the page goes through DocumentPages and a real painter, so the test covers drawing and not
// only placement. It counts dark pixels where the header belongs and in the strip above it.
TEST(PageLayout, HeaderIsPaintedOnEveryPage) {
    doc::Document document = DocumentOf(Paragraphs(120));
    document.parts.push_back(HeaderPart("KOPFZEILE KOPFZEILE", doc::PageRange::kAllPages));
    DocumentPages view;
    view.SetDocument(document);
    ASSERT_EQ(view.PageCount(), 3);
    const QSize size = view.PageSize(96).toSize();
    // 720 twips from the top edge at 96 dpi: 48 pixels; the body starts at 96.
    const QRect header_band(96, 48, 300, 20);
    for (int page = 0; page < 3; ++page) {
        QImage image(size, QImage::Format_RGB32);
        // A new QImage has undefined content, so without the fill the count of dark pixels would
        // mean nothing.
        image.fill(Qt::white);
        QPainter painter(&image);
        view.Paint(painter, page, 96, 96);
        // The painter has to finish before the image's pixels are read.
        painter.end();
        EXPECT_GT(DarkPixels(image, header_band), 50) << "page " << page + 1;
        // The strip ends 8 pixels above the header's start at 48, so ink in it would mean the
        // header was drawn too high.
        EXPECT_EQ(DarkPixels(image, QRect(0, 0, size.width(), 40)), 0) << "page " << page + 1;
    }
}

}  // namespace
}  // namespace qb6::render
