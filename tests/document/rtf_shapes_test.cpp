// The RTF reader on shapes, their alternatives and positioned paragraphs (frames).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/merge_pass.h"
#include "document/part_builder.h"
#include "document/queries.h"
#include "document_test_text.h"
#include "rtf_test_support.h"

namespace qb6::doc {
namespace {

using ::testing::ElementsAre;
using testing::ParagraphAt;
using testing::ReadSnippet;
using testing::Show;

// A PNG of one pixel, as hexadecimal digits.
constexpr const char* kPng =
    "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c4944415408d763"
    "f8cfc0000003010100c9fe92ef0000000049454e44ae426082";

// Builds the shape property that carries a picture. The blank after pich1 ends that control word;
// without it the hexadecimal digits, which begin with 89, would be read on as part of its number.
std::string Pib(const char* format = "\\pngblip") {
    return std::string("{\\sp{\\sn pib}{\\sv {\\pict") + format + "\\picw1\\pich1 " + kPng + "}}}";
}

// Both steps throw when the document has another structure, an index out of range or a table in
// that place, so a wrong layout fails the test instead of being read as a paragraph.
const Paragraph& BodyParagraph(const Document& document, size_t index) {
    return ParagraphAt(document.parts.at(0).blocks, index);
}

TEST(RtfShapes, PositionWrapAndOrderAsTheShapeStatesThem) {
    // Each row holds only what differs between the shapes; the loop adds the common frame around
    // it. The last row states no reference words and so covers the defaults, column across and
    // paragraph down. The property posh gives the alignment, 2 for centred and 3 for the end;
    // without it the offset counts.
    const struct {
        const char* name;
        std::string rtf;
        FloatReference horizontal;
        FloatReference vertical;
        FloatAlignment align_x;
        FloatWrap wrap;
        bool behind;
    } cases[] = {
        // Word: the reference words are to be ignored in favour of posrelh/posrelv.
        {"word page",
         "\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpfblwtxt0"
         "{\\sp{\\sn posrelh}{\\sv 1}}{\\sp{\\sn posrelv}{\\sv 1}}" +
             Pib(),
         FloatReference::kPage, FloatReference::kPage, FloatAlignment::kOffset, FloatWrap::kNone,
         false},
        // LibreOffice: the reference words alone.
        {"libreoffice paragraph", "\\shpwr2\\shpbypara\\shpbxcolumn" + Pib(),
         FloatReference::kColumn, FloatReference::kParagraph, FloatAlignment::kOffset,
         FloatWrap::kAround, false},
        {"margin, centred, behind",
         "\\shpbxmargin\\shpbymargin\\shpwr3\\shpfblwtxt1{\\sp{\\sn posh}{\\sv 2}}" + Pib(),
         FloatReference::kMargin, FloatReference::kMargin, FloatAlignment::kCenter,
         FloatWrap::kNone, true},
        {"top and bottom, behind by property",
         "\\shpwr1{\\sp{\\sn fBehindDocument}{\\sv 1}}{\\sp{\\sn posh}{\\sv 3}}" + Pib(),
         FloatReference::kColumn, FloatReference::kParagraph, FloatAlignment::kEnd,
         FloatWrap::kTopBottom, true},
    };
    for (const auto& c : cases) {
        // The shape sits in the middle of a word run and carries a replacement text, so the
        // expected "VorherNachher" shows two things at once: the shape leaves no gap in the text,
        // and the replacement is dropped when the shape itself was read.
        Document document = ReadSnippet(
            "Vorher{\\shp{\\*\\shpinst\\shpleft100\\shptop200\\shpright1540\\shpbottom920\\shpz3" +
            c.rtf + "}{\\shprslt ERSATZ}}Nachher\\par");
        const Paragraph& paragraph = BodyParagraph(document, 0);
        EXPECT_EQ(Show(paragraph), "VorherNachher") << c.name;
        ASSERT_EQ(paragraph.floats.size(), 1u) << c.name;
        const FloatingObject& object = paragraph.floats[0];
        EXPECT_EQ(object.horizontal, c.horizontal) << c.name;
        EXPECT_EQ(object.vertical, c.vertical) << c.name;
        EXPECT_EQ(object.align_x, c.align_x) << c.name;
        EXPECT_EQ(object.wrap, c.wrap) << c.name;
        EXPECT_EQ(object.behind_text, c.behind) << c.name;
        EXPECT_EQ(object.x, 100) << c.name;
        EXPECT_EQ(object.y, 200) << c.name;
        // RTF states the edges, the model a size: 1540 - 100 = 1440 across and 920 - 200 = 720
        // down.
        EXPECT_EQ(object.width, 1440) << c.name;
        EXPECT_EQ(object.height, 720) << c.name;
        EXPECT_EQ(object.z_order, 3) << c.name;
        // ASSERT, as the format is read through this pointer next.
        ASSERT_TRUE(object.picture) << c.name;
        EXPECT_EQ(object.picture->format, PictureFormat::kPng) << c.name;
        EXPECT_FALSE(object.fill) << c.name;  // picture frames are neither filled nor outlined
        EXPECT_FALSE(object.outline.Present()) << c.name;
    }
}

TEST(RtfShapes, TextBoxKeepsItsTextAndBox) {
    Document document = ReadSnippet(
        "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright2000\\shpbottom1000\\shpwr2"
        "{\\sp{\\sn shapeType}{\\sv 202}}{\\sp{\\sn fillColor}{\\sv 255}}"
        "{\\sp{\\sn lineWidth}{\\sv 12700}}{\\sp{\\sn dxTextLeft}{\\sv 0}}"
        "{\\shptxt \\pard\\plain\\b Bemerkungen:\\par\\pard\\plain Versetzt.\\par}}"
        "{\\shprslt{\\*\\do\\dobxcolumn}}}Text\\par");
    const Paragraph& paragraph = BodyParagraph(document, 0);
    // The box's own text must not run into the paragraph that anchors it.
    EXPECT_EQ(Show(paragraph), "Text");
    ASSERT_EQ(paragraph.floats.size(), 1u);
    const FloatingObject& box = paragraph.floats[0];
    // Show lists the paragraphs of a part, so the box's blocks are copied into a throwaway part.
    Part text{PartKind::kOther, PageRange::kAllPages, "", 0, false, box.text};
    EXPECT_THAT(Show(text), ElementsAre("Bemerkungen:", "Versetzt."));
    EXPECT_EQ(box.fill, (Color{255, 0, 0}));  // 0x0000FF is red: the bytes are blue, green, red
    EXPECT_EQ(box.outline.style, BorderStyle::kSingle);
    // The line width is stated in EMU, 12700 to the point, and kept in twips, 20 to the point:
    // 12700 becomes 20.
    EXPECT_EQ(box.outline.width, 20);
    // The snippet gives a line width but no line colour, so this is the default, black.
    EXPECT_EQ(box.outline.color, (Color{0, 0, 0}));
    // The left inset is stated as 0 and has to stay 0; a reader that took 0 for "not stated" would
    // put a default here.
    EXPECT_EQ(box.inset.left, 0);
    EXPECT_EQ(box.inset.top, 72);  // a twentieth of an inch unless stated
}

// RTF can hold the same object twice, once as a shape or newer picture and once as a fallback for
// older readers. Exactly one of the two may show. The first and third case can be read, so the
// fallback is dropped; the second has a shape type that is not drawn and the fourth an unknown
// picture format, so the fallback takes the place.
TEST(RtfShapes, AlternativesStandInOnlyForWhatIsNotUnderstood) {
    const std::string wmf = "{\\pict\\wmetafile8\\picw10\\pich10 0100090000}";
    const struct {
        const char* name;
        std::string rtf;
        const char* text;
        size_t floats;
        PictureFormat inline_picture;  // kUnknown: none
    } cases[] = {
        {"shape result skipped",
         "{\\shp{\\*\\shpinst" + Pib() + "}{\\shprslt{\\pict\\wmetafile8 0100}ALT}}", "", 1,
         PictureFormat::kUnknown},
        // A line is not drawn: its result is what shows.
        {"shape result shown",
         "{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 20}}}{\\shprslt ALT}}", "ALT", 0,
         PictureFormat::kUnknown},
        {"non-shape picture skipped",
         "{\\*\\shppict{\\pict\\pngblip " + std::string(kPng) + "}}{\\nonshppict" + wmf + "}", "",
         0, PictureFormat::kPng},
        {"non-shape picture shown",
         "{\\*\\shppict{\\pict\\unknownblip 00}}{\\nonshppict" + wmf + "}", "", 0,
         PictureFormat::kWmf},
    };
    for (const auto& c : cases) {
        Document document = ReadSnippet(c.rtf + "\\par");
        const Paragraph& paragraph = BodyParagraph(document, 0);
        std::string text;
        // Stays kUnknown when the paragraph has no inline picture, which is how the table above
        // spells "none".
        PictureFormat shown = PictureFormat::kUnknown;
        int pictures = 0;
        for (const Inline& item : paragraph.inlines) {
            if (item.kind == InlineKind::kText) text += item.text;
            if (item.kind == InlineKind::kPicture) {
                shown = item.picture->format;
                ++pictures;
            }
        }
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(paragraph.floats.size(), c.floats) << c.name;
        EXPECT_EQ(shown, c.inline_picture) << c.name;
        // The format alone would not reveal a picture shown along with its fallback, since the
        // last one found wins.
        EXPECT_LE(pictures, 1) << c.name;
    }
}

TEST(RtfShapes, PositionedParagraphsBecomeOneFrameAnchoredToTheNext) {
    // The first two paragraphs share one set of position words, as the second does not reset them
    // with pard, and so belong to one frame. The pard before "Gesamturteil" states another
    // position and opens the second frame; the last pard has none and ends it.
    Document document = ReadSnippet(
        "\\pard\\absw2800\\absh-1200\\phmrg\\posxr\\pvpg\\posy3000\\dxfrtext180 Klassenleitung:"
        "\\par Frau M\\'fcller\\par"
        "\\pard\\absw4000\\phpg\\posxc\\pvpara\\posy200\\nowrap Gesamturteil\\par"
        "\\pard Fliesstext\\par");
    const auto& blocks = document.parts.at(0).blocks;
    // Framed paragraphs leave the flow of text and must not stay behind as blocks of their own.
    ASSERT_EQ(blocks.size(), 1u);
    const Paragraph& anchor = ParagraphAt(blocks, 0);
    EXPECT_EQ(Show(anchor), "Fliesstext");
    ASSERT_EQ(anchor.floats.size(), 2u);

    const FloatingObject& first = anchor.floats[0];
    Part text{PartKind::kOther, PageRange::kAllPages, "", 0, false, first.text};
    EXPECT_THAT(Show(text), ElementsAre("Klassenleitung:", "Frau Müller"));
    EXPECT_EQ(first.horizontal, FloatReference::kMargin);
    EXPECT_EQ(first.align_x, FloatAlignment::kEnd);
    EXPECT_EQ(first.vertical, FloatReference::kPage);
    EXPECT_EQ(first.y, 3000);
    EXPECT_EQ(first.width, 2800);
    EXPECT_EQ(first.height, 1200);
    // The sign of absh carries the meaning: a negative height is exact, a positive one a minimum.
    // Here -1200 gives a height of 1200 that may not grow.
    EXPECT_FALSE(first.height_at_least);
    EXPECT_EQ(first.wrap, FloatWrap::kAround);
    EXPECT_EQ(first.wrap_distance_x, 180);
    // dxfrtext states one distance, and it counts for both directions.
    EXPECT_EQ(first.wrap_distance_y, 180);

    const FloatingObject& second = anchor.floats[1];
    EXPECT_EQ(second.horizontal, FloatReference::kPage);
    EXPECT_EQ(second.align_x, FloatAlignment::kCenter);
    EXPECT_EQ(second.vertical, FloatReference::kParagraph);
    // No absh was given for this frame; 0 stands for a height that follows from the content.
    EXPECT_EQ(second.height, 0);
    EXPECT_EQ(second.wrap, FloatWrap::kTopBottom);
}

// Report cards put the pupil's data in frames and text boxes: their fields are merged too.
TEST(RtfShapes, FieldsInFramesAndTextBoxesAreMerged) {
    // The same field goes once into a positioned paragraph and once into a shape's text box, so
    // both ways into the list of floats are covered.
    const std::string field = "{\\field{\\*\\fldinst MERGEFIELD Name}{\\fldrslt alt}}";
    Document document =
        ReadSnippet("\\pard\\absw3000\\posx100 " + field +
                    "\\par\\pard {\\shp{\\*\\shpinst{\\shptxt " + field + "\\par}}}Text\\par");
    EXPECT_THAT(MergeFieldNames(document), ElementsAre("Name", "Name"));
    // Gives the same value for whichever field is asked. The line feed in it makes the merge split
    // a paragraph inside the float.
    RunMergePass(document, [](const std::string&, const std::string&) {
        return std::optional<std::string>("Tim\nSchneider");
    });
    const Paragraph& anchor = BodyParagraph(document, 0);
    ASSERT_EQ(anchor.floats.size(), 2u);
    for (const FloatingObject& object : anchor.floats) {
        Part text{PartKind::kOther, PageRange::kAllPages, "", 0, false, object.text};
        // The field opens in the first paragraph and closes in the second, so the start and end
        // markers survive the split on their outer sides.
        EXPECT_THAT(Show(text), ElementsAre("{Name|Tim", "Schneider}"));
    }
}

TEST(RtfShapes, HostileShapesStayBounded) {
    std::string many;
    // All shapes fall into one paragraph, since no par comes between them; the limit checked here
    // counts per paragraph.
    for (size_t i = 0; i < kMaxFloats + 10; ++i)
        many += "{\\shp{\\*\\shpinst" + Pib() + "}}";
    Document document = ReadSnippet(many + "\\par");
    // The ten surplus shapes are dropped and the document is still read, rather than refused.
    EXPECT_EQ(BodyParagraph(document, 0).floats.size(), kMaxFloats);

    // A shape within a text box is not read; a text box without its closing braces ends with
    // the document.
    for (const char* rtf : {"{\\shp{\\*\\shpinst{\\shptxt A{\\shp{\\*\\shpinst" /* cut */,
                            "{\\shp{\\*\\shpinst{\\shptxt A{\\shp{\\*\\shpinst}}B\\par}}}C\\par"}) {
        // ReadSnippet appends one closing brace of its own, so of the five groups opened in the
        // cut snippet four are still open at the end.
        EXPECT_NO_THROW(ReadSnippet(rtf)) << rtf;
    }
    // The inner shape carries a picture that would make a float if it were read outside a text
    // box.
    Document nested = ReadSnippet("{\\shp{\\*\\shpinst{\\shptxt A{\\shp{\\*\\shpinst" + Pib() +
                                  "}}B\\par}}}C\\par");
    const Paragraph& paragraph = BodyParagraph(nested, 0);
    EXPECT_EQ(Show(paragraph), "C");
    // One float, the outer box: the inner shape must not climb to the paragraph outside either.
    ASSERT_EQ(paragraph.floats.size(), 1u);
    Part text{PartKind::kOther, PageRange::kAllPages, "", 0, false, paragraph.floats[0].text};
    // Reading goes on after the skipped shape, so the B behind it still joins the A.
    EXPECT_THAT(Show(text), ElementsAre("AB"));
}

}  // namespace
}  // namespace qb6::doc
