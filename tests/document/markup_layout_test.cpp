// The layout attributes of the HTML and tag-form readers: paragraph alignment and widow
// control, cell widths and paddings.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "document/html_reader.h"
#include "document/paragraph_walk.h"
#include "document/tag_form_reader.h"
#include "document_test_text.h"

namespace qb6::doc {
namespace {

using ::testing::ElementsAre;
using testing::Show;

// One reader's result, with the name of its form for failure messages.
struct Read {
    std::string form;
    Document document;
    Twips unit;  // of a bare number: pixels in HTML, twips in the tag form
};

// The same markup read by both readers; the tag form gets it as its body.
std::vector<Read> ReadBoth(const std::string& markup) {
    std::vector<Read> read;
    // At 96 pixels per inch and 1440 twips per inch, a pixel is 15 twips. The tag form takes a
    // bare number as twips, so its unit is 1.
    read.push_back({"html", ReadHtml("<html><body>" + markup + "</body></html>"), 15});
    read.push_back({"tag form",
                    ReadTagForm("<!WPTools_Format V=610/>\r\n<element kind=\"Body\">\r\n" + markup +
                                "\r\n</element>\r\n"),
                    1});
    return read;
}

TEST(MarkupLayout, ParagraphAlignmentAndWidowControl) {
    // The style's text-align wins over the align attribute, attribute values ignore case, and an
    // unknown value such as "middle" leaves the paragraph at the left. In the table case the
    // paragraph to check lies inside a cell.
    const struct {
        const char* markup;
        Alignment alignment;
    } cases[] = {
        {"<p>a</p>", Alignment::kLeft},
        {"<p align=center>a</p>", Alignment::kCenter},
        {"<p align=\"RIGHT\">a</p>", Alignment::kRight},
        {"<p align=justify>a</p>", Alignment::kJustify},
        {"<p align=right style=\"color: red; text-align: center\">a</p>", Alignment::kCenter},
        {"<p align=middle>a</p>", Alignment::kLeft},
        {"<h2 style='text-align:right'>a</h2>", Alignment::kRight},
        {"<table><tr><td>a</td></tr></table>", Alignment::kLeft},  // a paragraph supplied
    };
    for (const auto& c : cases) {
        for (const auto& [form, document, unit] : ReadBoth(c.markup)) {
            const Paragraph* paragraph = nullptr;
            // The walk also enters table cells, which the last case needs. It cannot be stopped
            // early here, so the callback keeps the first paragraph and ignores later ones.
            ForEachParagraph(document.parts.at(0).blocks,
                             [&](const auto&, size_t, const Paragraph& found) {
                                 if (!paragraph) paragraph = &found;
                             });
            ASSERT_NE(paragraph, nullptr) << form << ": " << c.markup;
            EXPECT_EQ(paragraph->format.alignment, c.alignment) << form << ": " << c.markup;
            // None of the cases mentions widow control, so both readers must switch it on by
            // themselves.
            EXPECT_TRUE(paragraph->format.widow_control) << form << ": " << c.markup;
        }
    }
}

TEST(MarkupLayout, CellWidthsAndPaddings) {
    // Bare numbers depend on the reader, while lengths with a unit do not. A percentage goes into
    // its own field, and a width that is no number counts as none.
    const std::string markup =
        "<table cellpadding=4><tr><td width=120 border=1>a</td><td width=\"25%\">b</td>"
        "<td style=\"width: 2cm; padding: 2px 6px\">c</td><td style=\"padding-left:3pt\">d</td>"
        "<td width=abc>e</td></tr><tr><td>f</td><td>g</td></tr></table>";
    for (const auto& [form, document, unit] : ReadBoth(markup)) {
        const Part& body = document.parts.at(0);
        EXPECT_THAT(Show(body),
                    ElementsAre("<td>", "a", "</td>", "<td>", "b", "</td>", "<td>", "c", "</td>",
                                "<td>", "d", "</td>", "<td>", "e", "</td>", "</tr>", "<td>", "f",
                                "</td>", "<td>", "g", "</td>", "</tr>"))
            << form;
        const Table& table = std::get<Table>(body.blocks.at(0).content);
        const Row& row = table.rows.at(0);
        // The table's cellpadding arrives on its rows: 4 becomes 60 twips from HTML and 4 from the
        // tag form. The second row is checked too, since it must not stop at the first.
        EXPECT_EQ(row.format.padding.left, 4 * unit) << form;
        EXPECT_EQ(row.format.padding.bottom, 4 * unit) << form;
        EXPECT_EQ(table.rows.at(1).format.padding.top, 4 * unit) << form;
        EXPECT_EQ(row.cells.at(0).format.borders.left.style, BorderStyle::kSingle) << form;
        EXPECT_FALSE(row.cells.at(1).format.borders.left.Present()) << form;
        std::vector<std::pair<Twips, int32_t>> widths;
        for (const Cell& cell : row.cells) {
            widths.emplace_back(cell.format.preferred_width, cell.format.preferred_width_percent);
            // The readers store the wished width but leave the cell's right edge at 0.
            EXPECT_EQ(cell.format.right_boundary, 0) << form;
        }
        // The bare 120 gives 1800 twips in HTML and 120 in the tag form. 2 cm is 2 / 2.54 * 1440 =
        // 1133.9, rounded to 1134 in both.
        EXPECT_THAT(
            widths,
            ElementsAre(std::pair<Twips, int32_t>{120 * unit, 0}, std::pair<Twips, int32_t>{0, 25},
                        std::pair<Twips, int32_t>{1134, 0}, std::pair<Twips, int32_t>{0, 0},
                        std::pair<Twips, int32_t>{0, 0}))
            << form;
        // With two values the first sets top and bottom, 2 * 15 = 30, and the second left and
        // right, 6 * 15 = 90. Pixels named in a style mean 15 twips in the tag form as well.
        const Padding& c = row.cells[2].format.padding;
        EXPECT_EQ((std::vector<std::optional<Twips>>{c.left, c.top, c.right, c.bottom}),
                  (std::vector<std::optional<Twips>>{90, 30, 90, 30}))
            << form;
        // 3 points are 60 twips. The other sides stay empty rather than 0, so "not given" can be
        // told from "no padding", even though the row has a padding of its own.
        const Padding& d = row.cells[3].format.padding;
        EXPECT_EQ((std::vector<std::optional<Twips>>{d.left, d.top, d.right, d.bottom}),
                  (std::vector<std::optional<Twips>>{60, {}, {}, {}}))
            << form;
    }
}

}  // namespace
}  // namespace qb6::doc
