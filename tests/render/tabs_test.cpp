// Tab stops as Word sets them: text aligned at a stop past the right edge stays on its line,
// and leaders fill the gap up to the text they lead to.

#include <gtest/gtest.h>

#include "document/rtf_reader.h"
#include "render/page_layout.h"
#include "render_fixture.h"

namespace qb6::render {
namespace {

using namespace qb6::render::testing;

// A page whose text area is 9072 twips wide, from 1417 twips off the paper's left edge.
constexpr double kLeftMargin = 1417;
constexpr double kTextWidth = 9072;

PageLayout LayOut(const std::string& body) {
    return PageLayout(
        doc::ReadRtf(R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\froman Times New Roman;}})"
                     R"(\paperw11906\paperh16838\margl1417\margr1417\margt1134\margb1134 )" +
                     body + "}"),
        false);
}

TEST(Tabs, AlignedTextAtAStopPastTheEdgeStaysOnItsLine) {
    const struct {
        const char* paragraph;
        double stop;  // where "gut" ends; 0: wrapped within the edge
    } cases[] = {
        {R"(\pard\tqr\tx9900 Fach\tab gut\par)", 9900},
        {R"(\pard\tqr\tx9500 Fach\tab gut\par)", 9500},
        {R"(\pard\tx2000\tqr\tx9700 Fach\tab 7b\tab gut\par)", 9700},
        // Text that does not end the line at the stop wraps at the edge as always.
        {R"(\pard\tqr\tx9900 Fach\tab gut und dazu ein langer Text, der weit ueber den )"
         R"(rechten Rand hinaus reichen wuerde, wenn die Zeile bis zum Tabstopp ginge\par)",
         0},
    };
    for (const auto& c : cases) {
        const PageLayout layout = LayOut(c.paragraph);
        const Found fach = FindText(layout, "Fach");
        const Found gut = FindText(layout, "gut");
        ASSERT_EQ(gut.page, 0) << c.paragraph;
        if (c.stop > 0) {
            EXPECT_NEAR(gut.rect.top(), fach.rect.top(), 1) << c.paragraph;
            EXPECT_NEAR(gut.rect.right() - kLeftMargin, c.stop, 2) << c.paragraph;
        } else {
            const Found last = FindText(layout, "ginge");
            EXPECT_GT(last.rect.top(), fach.rect.top()) << c.paragraph;
            EXPECT_LE(last.rect.right() - kLeftMargin, kTextWidth + 1) << c.paragraph;
        }
    }
}

TEST(Tabs, LeadersEndAtTheTextTheyLeadTo) {
    const struct {
        const char* paragraph;
        const char* after;
    } cases[] = {
        {R"(\pard\tqr\tldot\tx9072 Versetzungsvermerk:\tab versetzt\par)", "versetzt"},
        {R"(\pard\tqr\tldot\tx9072 Fehltage:\tab 4\par)", "4"},
        {R"(\pard\tqr\tldot\tx8999\fs32 Schrift:\tab 16 pt\par)", "16 pt"},
        {R"(\pard\tqdec\tldot\tx8000 Durchschnitt\tab 2,4\par)", "2,4"},
        {R"(\pard\tqdec\tldot\tx8000 Punkte\tab 112,75\par)", "112,75"},
        {R"(\pard\tqr\tlmdot\tx9072 Mittelpunkte\tab Ende\par)", "Ende"},
        {R"(\pard\tqr\tlhyph\tx9072 Striche\tab Ende\par)", "Ende"},
        {R"(\pard\tldot\tx6000 Links\tab Text\par)", "Text"},
    };
    constexpr double kTwipsPerPixel = 5;
    for (const auto& c : cases) {
        const PageLayout layout = LayOut(c.paragraph);
        const Found after = FindText(layout, QString::fromUtf8(c.after));
        ASSERT_EQ(after.page, 0) << c.paragraph;
        const QImage page = PaintedPage(layout, 0, kTwipsPerPixel);
        // The gap: from the left margin's text up to the text after it, along its line.
        const QRectF gap(kLeftMargin + 2000, after.rect.top(),
                         after.rect.left() - kLeftMargin - 2000, after.rect.height());
        const QRect ink = InkBounds(
            page,
            QRectF(gap.topLeft() / kTwipsPerPixel, gap.size() / kTwipsPerPixel).toAlignedRect());
        ASSERT_FALSE(ink.isEmpty()) << c.paragraph;
        // The last symbol's ink ends less than a dot's width and side bearing (80 and 20 twips
        // at 16 pt) before the text, not several dots short.
        EXPECT_LT(after.rect.left() - (ink.right() + 1) * kTwipsPerPixel, 100) << c.paragraph;
    }
}

}  // namespace
}  // namespace qb6::render
