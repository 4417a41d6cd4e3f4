// Floating objects on the page: their place relative to page, margins, column and paragraph,
// text boxes, the room they leave the text, and the order they are painted in.

#include <gtest/gtest.h>
#include <QPainter>

#include "render/char_formats.h"
#include "render/layout_context.h"
#include "render/page_layout.h"
#include "render/paragraph_layout.h"
#include "render_fixture.h"

namespace qb6::render {
namespace {

using namespace qb6::render::testing;

// Positions in these tests are in twips, 1440 to the inch, so this is a margin of one inch. The
// expected positions below are built from it and must follow the fixture's page setup if that
// changes.
constexpr double kMargin = 1440;  // the fixture documents' margins
// A4 in twips: 210 mm / 25.4 * 1440 is 11905.5, and 297 mm gives 16837.8. Between the margins the
// text column is 11906 - 2880 = 9026 wide.
constexpr double kPaperWidth = 11906;
constexpr double kPaperHeight = 16838;

// Measured through CharFormats instead of written as a number, so the expectation follows the font
// that is installed. No line gap or paragraph spacing is added: the placement test relies on the
// fixture's "Zeile" paragraphs stepping by just this height.
double ArialLine() {
    CharFormats formats(Arial());
    const FontExtent extent = formats.ExtentOf(Arial());
    return extent.ascent + extent.descent;
}

// A PNG of one pixel.
std::shared_ptr<const doc::Picture> Pixel() {
    static const unsigned char png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
        0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x08,
        0xd7, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xc9, 0xfe, 0x92,
        0xef, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    auto picture = std::make_shared<doc::Picture>();
    picture->format = doc::PictureFormat::kPng;
    // The length is passed explicitly because the data holds zero bytes; assigning it as a C
    // string would stop at the first of them.
    picture->bytes.assign(reinterpret_cast<const char*>(png), sizeof png);
    return picture;
}

// References, alignments, wrap and insets stay at FloatingObject's defaults, so a test sets the
// ones its result depends on. Tests of text boxes and filled boxes reset the picture.
doc::FloatingObject Box(double x, double y, double width, double height) {
    doc::FloatingObject object;
    object.x = static_cast<doc::Twips>(x);
    object.y = static_cast<doc::Twips>(y);
    object.width = static_cast<doc::Twips>(width);
    object.height = static_cast<doc::Twips>(height);
    object.picture = Pixel();
    return object;
}

// Long enough to break into several lines both across the page's column and inside a narrow text
// box; AnchorLines depends on that to recognise the paragraph.
std::string LongText() {
    std::string text;
    for (int i = 0; i < 120; ++i)
        text += "Wort" + std::to_string(i) + " ";
    return text;
}

// A document of `before` one-line paragraphs, then a long paragraph holding `object`.
doc::Document AnchoredIn(doc::FloatingObject object, int before = 2) {
    std::vector<doc::Block> blocks;
    // These push the anchor paragraph down, so that a place relative to the paragraph differs from
    // one relative to the top margin.
    for (int i = 0; i < before; ++i)
        blocks.push_back(Block(Para({Text("Zeile")})));
    doc::Paragraph anchor = Para({Text(LongText())});
    anchor.floats.push_back(std::move(object));
    blocks.push_back(Block(std::move(anchor)));
    // Shows where the text goes on once the anchor paragraph and its object have taken their room.
    blocks.push_back(Block(Para({Text("Danach")})));
    return DocumentOf(std::move(blocks));
}

// The lines placed for the long anchor paragraph on page 0, as page rectangles of their text.
std::vector<QRectF> AnchorLines(const PageLayout& layout) {
    std::vector<QRectF> rects;
    for (const PlacedLines& placed : layout.PageAt(0).lines) {
        // The anchor is told from its neighbours by its line count: "Zeile" and "Danach" take one
        // line, the long text at least two. An anchor text that fits on one line would leave the
        // result empty.
        if (placed.paragraph->lines.size() < 2) continue;
        // The range is half open and indexes the whole paragraph's lines, since a placed piece may
        // be just a part of the paragraph.
        for (int k = placed.first; k < placed.last; ++k) {
            const QTextLine line = placed.paragraph->layout->lineAt(k);
            const ParagraphLine& metrics = placed.paragraph->lines[static_cast<size_t>(k)];
            // The left edge comes from Qt's line, top and height from the paragraph's own metrics,
            // both relative to the placed origin. The natural width is that of the text itself,
            // not of the room the line was given, so right() is where the text ends.
            rects.emplace_back(placed.origin.x() + line.x(), placed.origin.y() + metrics.top,
                               line.naturalTextWidth(), metrics.height);
        }
    }
    return rects;
}

TEST(FloatLayout, PlacedRelativeToPageMarginColumnOrParagraph) {
    // AnchoredIn puts two one-line paragraphs above the anchor by default.
    const double paragraph_top = kMargin + 2 * ArialLine();
    struct Case {
        const char* name;
        doc::FloatReference horizontal;
        doc::FloatReference vertical;
        doc::FloatAlignment align_x;
        doc::FloatAlignment align_y;
        QPointF offset;
        QPointF expected;
    };
    using R = doc::FloatReference;
    using A = doc::FloatAlignment;
    // An offset counts along an axis aligned by kOffset. The centre, start and end cases pass the
    // same 300 and 400 and expect them to have no effect.
    const QPointF offset(300, 400);
    // For the object of 1440 by 720, page centre and bottom give (11906 - 1440) / 2 = 5233 and
    // 16838 - 720 = 16118. In the last case the column would put the left edge at 1440 + 10000 =
    // 11440 and the right edge at 12880, past the paper, so the object is pulled back to 10466;
    // the top of -500 becomes 0.
    const Case cases[] = {
        {"page", R::kPage, R::kPage, A::kOffset, A::kOffset, offset, {300, 400}},
        {"margin",
         R::kMargin,
         R::kMargin,
         A::kOffset,
         A::kOffset,
         offset,
         {kMargin + 300, kMargin + 400}},
        {"column and paragraph",
         R::kColumn,
         R::kParagraph,
         A::kOffset,
         A::kOffset,
         offset,
         {kMargin + 300, paragraph_top + 400}},
        {"page centre and bottom",
         R::kPage,
         R::kPage,
         A::kCenter,
         A::kEnd,
         offset,
         {(kPaperWidth - 1440) / 2, kPaperHeight - 720}},
        {"margin end and start",
         R::kMargin,
         R::kMargin,
         A::kEnd,
         A::kStart,
         offset,
         {kPaperWidth - kMargin - 1440, kMargin}},
        {"kept on the paper",
         R::kColumn,
         R::kPage,
         A::kOffset,
         A::kOffset,
         {10000, -500},
         {kPaperWidth - 1440, 0}},
    };
    for (const Case& c : cases) {
        doc::FloatingObject object = Box(c.offset.x(), c.offset.y(), 1440, 720);
        object.horizontal = c.horizontal;
        object.vertical = c.vertical;
        object.align_x = c.align_x;
        object.align_y = c.align_y;
        // Without wrapping the object takes no room from the text, so the paragraph it is measured
        // from stays where paragraph_top expects it.
        object.wrap = doc::FloatWrap::kNone;
        const doc::Document document = AnchoredIn(object);
        PageLayout layout(document, false);
        const Page& page = layout.PageAt(0);
        // An assertion that ends the test, because the next lines read the first object. The
        // tolerance of one twip there absorbs rounding.
        ASSERT_EQ(page.floats.size(), 1u) << c.name;
        EXPECT_NEAR(page.floats[0].rect.left(), c.expected.x(), 1) << c.name;
        EXPECT_NEAR(page.floats[0].rect.top(), c.expected.y(), 1) << c.name;
        EXPECT_NEAR(page.floats[0].rect.width(), 1440, 1) << c.name;
        EXPECT_NEAR(page.floats[0].rect.height(), 720, 1) << c.name;
    }
}

// A logo anchored in the second cell of a header table (cells from 0 to 6000 and from 6000
// to 9000 twips of the text area, padding 108, borders of half a point) is laid out in its cell.
TEST(FloatLayout, ObjectsInTableCellsAreLaidOutInTheirCell) {
    // The cell's edges in page coordinates: 7440 and 10440, with its top at 2440.
    constexpr double kCellLeft = kMargin + 6000;
    constexpr double kCellRight = kMargin + 9000;
    constexpr double kCellTop = kMargin + 1000;  // below the paragraph of 1000 twips
    struct Case {
        const char* name;
        doc::FloatReference horizontal;
        doc::FloatReference vertical;
        doc::FloatAlignment align_x;
        QPointF offset;
        QPointF expected;
    };
    using R = doc::FloatReference;
    using A = doc::FloatAlignment;
    // Inside a cell, page and margin mean the cell and its text area. The page case gives 7440 +
    // 300 = 7740, the margin case adds the padding of 108 for 7848, and right alignment gives
    // 10440 - 108 - 1440 = 8892. The 10 below the top in that case is the border of half a point.
    // An offset of 5000 would start at 12440, so the object is held back to 9000.
    const Case cases[] = {
        {"page: the cell",
         R::kPage,
         R::kPage,
         A::kOffset,
         {300, 200},
         {kCellLeft + 300, kCellTop + 200}},
        {"margin: the cell's text",
         R::kMargin,
         R::kMargin,
         A::kOffset,
         {300, 200},
         {kCellLeft + 108 + 300, kCellTop + 200}},
        {"right in the column",
         R::kColumn,
         R::kParagraph,
         A::kEnd,
         {0, 0},
         {kCellRight - 108 - 1440, kCellTop + 10}},
        {"kept within the cell",
         R::kPage,
         R::kPage,
         A::kOffset,
         {5000, 0},
         {kCellRight - 1440, kCellTop}},
    };
    for (const Case& c : cases) {
        doc::FloatingObject object = Box(c.offset.x(), c.offset.y(), 1440, 720);
        object.horizontal = c.horizontal;
        object.vertical = c.vertical;
        object.align_x = c.align_x;
        object.wrap = doc::FloatWrap::kNone;
        // The numbers are the cells' right edges, not their widths, so the second cell is 3000
        // wide.
        doc::Row row = Row({{6000, "Grundschule am Lindenweg"}, {9000, "Schuljahr"}});
        std::get<doc::Paragraph>(row.cells[1].blocks[0].content).floats.push_back(object);
        doc::Paragraph above = Para({Text("Kopf")});
        // An exact line height makes the table start at a known place whatever font is installed.
        above.format.line_spacing = {doc::LineSpacingRule::kExactly, 1000};
        PageLayout layout(DocumentOf({Block(std::move(above)), TableOf({row})}), false);
        const Page& page = layout.PageAt(0);
        ASSERT_EQ(page.floats.size(), 1u) << c.name;
        EXPECT_NEAR(page.floats[0].rect.left(), c.expected.x(), 1) << c.name;
        EXPECT_NEAR(page.floats[0].rect.top(), c.expected.y(), 1) << c.name;
    }
}

TEST(FloatLayout, TextBoxLaysItsTextOutWithinItsInsets) {
    doc::FloatingObject object = Box(0, 0, 3000, 0);  // as high as its text
    object.picture.reset();
    // The insets take 144 at either side and 72 above and below, leaving 3000 - 288 = 2712 for the
    // text.
    object.inset = {144, 72, 144, 72};
    object.wrap = doc::FloatWrap::kNone;
    object.text = {Block(Para({Text(LongText())}))};
    const doc::Document document = AnchoredIn(object);
    PageLayout layout(document, false);
    const PlacedFloat& box = layout.PageAt(0).floats.at(0);
    // The box holds its own placed lines, with origins in page coordinates like its rectangle, so
    // the two can be compared directly. One paragraph in the box gives one entry.
    ASSERT_TRUE(box.text);
    ASSERT_EQ(box.text->lines.size(), 1u);
    const PlacedLines& lines = box.text->lines[0];
    EXPECT_NEAR(lines.origin.x(), box.rect.left() + 144, 1);
    EXPECT_NEAR(lines.origin.y(), box.rect.top() + 72, 1);
    const LaidParagraph& text = *lines.paragraph;
    EXPECT_GT(text.lines.size(), 3u);  // broken at the box's width, not the page's
    for (int k = 0; k < static_cast<int>(text.lines.size()); ++k) {
        EXPECT_LE(text.layout->lineAt(k).naturalTextWidth(), 3000 - 288 + 1) << "line " << k;
    }
    // The height of 0 given above has grown to the text's lines plus the insets of 72 above and 72
    // below.
    EXPECT_NEAR(box.rect.height(), text.lines_height + 144, 1);
}

TEST(FloatLayout, TextMakesRoomAsTheWrapAsks) {
    const double column_right = kPaperWidth - kMargin;
    // An object at the right of the column, from the anchor paragraph's top, 2000 high.
    const auto object = [](doc::FloatWrap wrap) {
        // On the page the box runs from 1440 + 6000 = 7440 to 10440, 26 short of the column's
        // right edge, so text can stand beside it just on the left.
        doc::FloatingObject o = Box(6000, 0, 3000, 2000);
        o.wrap = wrap;
        o.wrap_distance_x = 100;
        return o;
    };
    {
        const doc::Document document = AnchoredIn(object(doc::FloatWrap::kTopBottom));
        PageLayout layout(document, false);
        const QRectF box = layout.PageAt(0).floats.at(0).rect;
        const std::vector<QRectF> lines = AnchorLines(layout);
        ASSERT_FALSE(lines.empty());
        EXPECT_NEAR(lines.front().top(), box.bottom(), 1);  // text goes on below it
        // and the paragraph after it follows its last line.
        EXPECT_NEAR(FindText(layout, "Danach").rect.top(), lines.back().bottom(), 1);
    }
    {
        const doc::Document document = AnchoredIn(object(doc::FloatWrap::kAround));
        PageLayout layout(document, false);
        const QRectF box = layout.PageAt(0).floats.at(0).rect;
        const std::vector<QRectF> lines = AnchorLines(layout);
        ASSERT_FALSE(lines.empty());
        // The text starts level with the box instead of below it, which sets this wrap apart from
        // kTopBottom.
        EXPECT_NEAR(lines.front().top(), box.top(), 1);
        int beside = 0;
        int below = 0;
        for (size_t k = 0; k + 1 < lines.size(); ++k) {  // the last line may be short
            const QRectF& line = lines[k];
            // A line that starts above the box's bottom counts as beside it even if it ends lower,
            // and must stop at 7440 - 100 = 7340.
            if (line.top() < box.bottom()) {
                ++beside;
                EXPECT_LE(line.right(), box.left() - 100 + 1);  // shorter beside it
            } else {
                ++below;
                EXPECT_GT(line.right(), box.left());  // the whole width below it
                EXPECT_LE(line.right(), column_right + 1);
            }
        }
        // Makes sure that both branches of the loop were really checked, with more than one line
        // in each.
        EXPECT_GT(beside, 1);
        EXPECT_GT(below, 1);
    }
    {
        const doc::Document document = AnchoredIn(object(doc::FloatWrap::kNone));
        PageLayout layout(document, false);
        const std::vector<QRectF> lines = AnchorLines(layout);
        ASSERT_FALSE(lines.empty());
        // The first line reaches past 7440, the box's left edge, although the box covers its
        // height.
        EXPECT_GT(lines.front().right(), 6000 + kMargin);  // the text runs under it
    }
}

TEST(FloatLayout, TableRowsMoveBelowAnObjectInTheirWay) {
    doc::FloatingObject object = Box(0, 0, 3000, 3000);
    // Measured from the one-line anchor, a height of 3000 reaches far below that paragraph, into
    // the place where the table would otherwise start.
    object.vertical = doc::FloatReference::kParagraph;
    object.wrap = doc::FloatWrap::kAround;
    doc::Paragraph anchor = Para({Text("Anker")});
    anchor.floats.push_back(object);
    doc::Document document =
        DocumentOf({Block(std::move(anchor)), TableOf({Row({{4000, "Zelle"}, {8000, "Zelle"}})})});
    PageLayout layout(document, false);
    const QRectF box = layout.PageAt(0).floats.at(0).rect;
    // Both cells hold the same text in the same row, so whichever one is found shows how far the
    // row moved.
    EXPECT_GE(FindText(layout, "Zelle").rect.top(), box.bottom());
}

TEST(FloatLayout, PaintedBehindOrInFrontOfTheText) {
    for (const bool behind : {true, false}) {
        // A white box over the first line: it hides the text only when in front of it.
        doc::FloatingObject object = Box(0, 0, 6000, 400);
        object.picture.reset();
        // The same white as the image's background, so the box can remove dark pixels but adds
        // none of its own.
        object.fill = doc::Color{255, 255, 255};
        object.wrap = doc::FloatWrap::kNone;
        object.behind_text = behind;
        doc::Paragraph anchor = Para({Text("Verdeckt Verdeckt Verdeckt")});
        anchor.floats.push_back(object);
        const doc::Document document = DocumentOf({Block(std::move(anchor))});
        PageLayout layout(document, false);
        QImage image(800, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Ten twips to a pixel, so the image shows 8000 by 2000 twips. The scale has to come
        // first: the shift is then in twips and brings the margins' corner to the image's origin.
        // The other way round it would move by 1440 pixels, and the text would miss the image.
        painter.scale(0.1, 0.1);
        painter.translate(-kMargin, -kMargin);
        layout.Paint(painter, 0);
        // Painting has to be finished before the image's pixels are read.
        painter.end();
        // 600 by 30 pixels are 6000 by 300 twips, which stays within the box's height of 400, so
        // text peeking out below the box is not counted.
        const int dark = DarkPixels(image, QRect(0, 0, 600, 30));
        if (behind) {
            EXPECT_GT(dark, 20);
        } else {
            EXPECT_EQ(dark, 0);
        }
    }
}

TEST(FloatLayout, ObjectsPerPageAreBounded) {
    std::vector<doc::Block> blocks;
    doc::Paragraph anchor = Para({Text("Viele")});
    // Twenty more than the cap, all on one paragraph, so they compete for the same page. The page
    // must then hold exactly the cap: fewer would mean that allowed objects were lost too.
    for (int i = 0; i < kMostFloatsPerPage + 20; ++i) {
        doc::FloatingObject object = Box(i, i, 100, 100);
        object.wrap = doc::FloatWrap::kTopBottom;
        anchor.floats.push_back(object);
    }
    const doc::Document document = DocumentOf({Block(std::move(anchor))});
    PageLayout layout(document, false);
    EXPECT_EQ(layout.PageAt(0).floats.size(), static_cast<size_t>(kMostFloatsPerPage));
}

// A paragraph whose lines break again beside an object keeps its leaders, and its tabs count
// once towards the document's cap on leader tabs.
TEST(FloatLayout, LinesBrokenAgainCountTheirLeaderTabsOnce) {
    doc::Inline tab;
    tab.kind = doc::InlineKind::kTab;
    tab.format = Arial();
    doc::Paragraph paragraph = Para({Text("Deutsch"), tab, Text("gut"), tab, Text("2")});
    // The first tab carries "gut" to 3000 and the second carries "2" to 6000, both inside the
    // width of 9000, so the line has two dotted leaders.
    paragraph.format.tabs = {{3000, doc::TabKind::kLeft, doc::TabLeader::kDots},
                             {6000, doc::TabKind::kLeft, doc::TabLeader::kDots}};
    const doc::Document document = DocumentOf({Block(paragraph)});
    LayoutContext context(document);
    const auto laid = LayOutParagraph(paragraph, 9000, context);
    ASSERT_EQ(laid->leaders.size(), 2u);
    EXPECT_EQ(context.leader_tabs, 2);
    // The callback gives the same room whatever it is asked, in place of a real object on a page.
    // Breaking again has to replace the leaders found before: appending would give four, and
    // counting them anew would use up the document's cap faster with each pass.
    BreakLines(*laid, context, [](double, double) { return LineRoom{500, 8000, -1e9}; });
    EXPECT_EQ(laid->leaders.size(), 2u);
    EXPECT_EQ(context.leader_tabs, 2);
}

}  // namespace
}  // namespace qb6::render
