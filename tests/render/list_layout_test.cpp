// List labels and tab stops on the page: where a label stands against the first-line indent,
// where the text after it starts, and tab stops counted from the text area's left side.

#include <gtest/gtest.h>

#include "render/page_layout.h"
#include "render_fixture.h"

namespace qb6::render {
namespace {

using namespace qb6::render::testing;

constexpr double kMargin = 1440;  // left margin of the test documents

doc::Paragraph Indented(std::vector<doc::Inline> inlines, int left, int first) {
    doc::Paragraph paragraph = Para(std::move(inlines));
    paragraph.format.left_indent = left;
    paragraph.format.first_line_indent = first;
    return paragraph;
}

TEST(ListLayout, LabelsStandAtTheFirstLineIndentAndTheTextFollowsThem) {
    const struct {
        const char* label;  // with what follows it
        const char* text;
        int left;
        int first;
        double label_left;
        double text_left;  // -1: one blank after the label, -2: right after it
    } cases[] = {
        {"1.\t", "Eins", 720, -360, 360, 720}, {"a)\t", "Zwei", 1440, -720, 720, 1440},
        {"2.\t", "Drei", 0, 0, 0, 720},  // the next default stop
        {"IV. ", "Vier", 720, -720, 0, -1},    {"i)", "Fuenf", 0, 0, 0, -2},
    };
    for (const auto& c : cases) {
        doc::Paragraph item = Indented({Text(c.text)}, c.left, c.first);
        item.format.list_text = c.label;
        item.format.list_format = Arial();
        PageLayout layout(DocumentOf({Block(std::move(item))}), false);
        const QString label = QString::fromUtf8(c.label).trimmed();
        const Found shown = FindText(layout, label);
        const Found text = FindText(layout, c.text);
        ASSERT_EQ(shown.page, 0) << c.label;
        ASSERT_EQ(text.page, 0) << c.text;
        EXPECT_NEAR(shown.rect.left(), kMargin + c.label_left, 2) << c.label;
        if (c.text_left >= 0) {
            EXPECT_NEAR(text.rect.left(), kMargin + c.text_left, 2) << c.text;
        } else if (c.text_left == -1) {
            EXPECT_GT(text.rect.left() - shown.rect.right(), 30) << c.text;
            EXPECT_LT(text.rect.left() - shown.rect.right(), 100) << c.text;
        } else {
            EXPECT_NEAR(text.rect.left(), shown.rect.right(), 1) << c.text;
        }
        EXPECT_NEAR(text.rect.top(), shown.rect.top(), 1) << c.text;
    }
}

TEST(ListLayout, TabStopsCountFromTheTextAreaNotFromTheIndent) {
    const doc::TabStop stop{2880, doc::TabKind::kLeft, doc::TabLeader::kNone};
    const struct {
        int left;
        int first;
        std::vector<doc::TabStop> tabs;
        double after_tab;
    } cases[] = {
        {1440, 0, {stop}, 2880},   // the document's stop
        {1000, 0, {}, 2160},       // the next default stop after the indent and "Name:"
        {1440, -720, {}, 1440},    // a hanging indent's own stop
        {400, 500, {stop}, 2880},  // a first line indented further
    };
    for (const auto& c : cases) {
        doc::Inline tab;
        tab.kind = doc::InlineKind::kTab;
        tab.format = Arial();
        doc::Paragraph line = Indented({Text("Name:"), tab, Text("Anna")}, c.left, c.first);
        line.format.tabs = c.tabs;
        PageLayout layout(DocumentOf({Block(std::move(line))}), false);
        const Found found = FindText(layout, "Anna");
        ASSERT_EQ(found.page, 0);
        EXPECT_NEAR(found.rect.left(), kMargin + c.after_tab, 2) << c.left << " " << c.first;
    }
}

}  // namespace
}  // namespace qb6::render
