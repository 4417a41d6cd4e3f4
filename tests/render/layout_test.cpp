// Page layout: page count and size, page breaks, table geometry, headers and footers.

#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

#include "render/laid_out_document.h"
#include "render/page_view.h"
#include "render_fixture.h"

namespace qb6::render {
namespace {

using namespace qb6::render::testing;

// The rectangle (twips on its page) and page of the first body block whose text is `text`.
struct Found {
    int page = -1;
    QRectF rect;
};
Found FindInBody(const LaidOutDocument& layout, const QString& text) {
    const QTextDocument& body = layout.Body();
    for (QTextBlock block = body.begin(); block.isValid(); block = block.next()) {
        if (block.text() != text) continue;
        const QTextLine line = block.layout()->lineAt(0);
        const QPointF origin = body.documentLayout()->blockBoundingRect(block).topLeft();
        QRectF rect(origin.x() + line.x(), origin.y() + line.y(), line.naturalTextWidth(),
                    line.height());
        const double page_height = layout.BodyRect().height();
        const int page = static_cast<int>(rect.top() / page_height);
        return {page, rect.translated(layout.BodyRect().left() - layout.BodyExtension(),
                                      layout.BodyRect().top() - page * page_height)};
    }
    return {};
}

std::vector<doc::Block> Paragraphs(int count) {
    std::vector<doc::Block> blocks;
    for (int i = 0; i < count; ++i) {
        blocks.push_back(Block(Para({Text("Zeile " + std::to_string(i + 1))})));
    }
    return blocks;
}

TEST(PageLayout, PagesFollowTheTextAndThePageSetup) {
    struct Case {
        int paragraphs;
        int expected_pages;
    };
    // A4 with 1440-twip margins holds 13958 / 276 = 50 lines of 12-point Arial.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{50, 1}, Case{51, 2}, Case{120, 3}}) {
        LaidOutDocument layout(DocumentOf(Paragraphs(c.paragraphs)), false);
        EXPECT_EQ(layout.PageCount(), c.expected_pages) << c.paragraphs << " paragraphs";
        EXPECT_EQ(layout.PageSize(), QSizeF(11906, 16838));
    }
}

TEST(PageLayout, OwnPageSizeAndMargins) {
    doc::Document document = DocumentOf(Paragraphs(3));
    document.page.paper_width = 12240;
    document.page.paper_height = 15840;
    document.page.margin_left = 1800;
    document.page.margin_top = 1000;
    LaidOutDocument layout(document, false);
    EXPECT_EQ(layout.PageSize(), QSizeF(12240, 15840));
    EXPECT_EQ(layout.BodyRect(), QRectF(1800, 1000, 12240 - 1800 - 1440, 15840 - 1000 - 1440));
    const Found first = FindInBody(layout, "Zeile 1");
    EXPECT_EQ(first.page, 0);
    EXPECT_NEAR(first.rect.left(), 1800, 1);
    EXPECT_NEAR(first.rect.top(), 1000, 1);
}

TEST(PageLayout, PageBreaksStartNewPages) {
    doc::Paragraph before = Para({Text("Seite eins")});
    doc::Inline page_break;
    page_break.kind = doc::InlineKind::kPageBreak;
    before.inlines.push_back(page_break);
    before.inlines.push_back(Text("Seite zwei"));
    doc::Paragraph third = Para({Text("Seite drei")});
    third.format.page_break_before = true;
    const doc::Document document = DocumentOf({Block(before), Block(third)});
    LaidOutDocument layout(document, false);
    EXPECT_EQ(layout.PageCount(), 3);
    EXPECT_EQ(FindInBody(layout, "Seite zwei").page, 1);
    EXPECT_EQ(FindInBody(layout, "Seite drei").page, 2);
}

TEST(PageLayout, TableCellsSitOnTheirBoundaries) {
    // Word's usual row: the cell border 108 twips left of the margin, the text on the margin.
    const doc::Document document = DocumentOf({TableOf({
        Row({{2000, "A1"}, {5000, "B1"}}, -108, 108),
        Row({{2000, "A2"}, {3500, "B2"}, {5000, "C2"}}, -108, 108),
    })});
    LaidOutDocument layout(document, false);
    struct Expected {
        const char* text;
        double left;
    };
    const double margin = 1440;
    for (const Expected e :
         {Expected{"A1", margin}, Expected{"B1", margin + 2000 + 108}, Expected{"A2", margin},
          Expected{"B2", margin + 2000 + 108}, Expected{"C2", margin + 3500 + 108}}) {
        const Found found = FindInBody(layout, e.text);
        ASSERT_EQ(found.page, 0) << e.text;
        EXPECT_NEAR(found.rect.left(), e.left, 20) << e.text;
    }
    EXPECT_NEAR(FindInBody(layout, "A2").rect.top() - FindInBody(layout, "A1").rect.top(), 276 + 10,
                15);
}

doc::Block Spaced(const std::string& text, int before, int after = 0) {
    doc::Paragraph paragraph = Para({Text(text)});
    paragraph.format.space_before = before;
    paragraph.format.space_after = after;
    return Block(paragraph);
}

TEST(PageLayout, SpacingAroundTablesAndAtTheTop) {
    struct Case {
        const char* what;
        std::vector<doc::Block> blocks;
        const char* from;  // distance between the tops of these two texts
        const char* to;
        double expected;
    };
    doc::Block spaced_cell = TableOf({Row({{3000, "zelle"}})});
    std::get<doc::Table>(spaced_cell.content).rows[0].cells[0].blocks = {Spaced("zelle", 0, 300)};
    const std::vector<Case> cases = {
        {"space before the first paragraph", {Spaced("oben", 480)}, nullptr, "oben", 1440 + 480},
        {"space before a paragraph after a table",
         {TableOf({Row({{3000, "zelle"}})}), Spaced("nach", 480)},
         "zelle",
         "nach",
         276 + 480 + 10},
        {"space after a cell's last paragraph",
         {spaced_cell, Spaced("nach", 0)},
         "zelle",
         "nach",
         276 + 300 + 10},
        {"empty paragraph before a table",
         {Spaced("vor", 0), Block(Para({})), TableOf({Row({{3000, "zelle"}})})},
         "vor",
         "zelle",
         2 * 276 + 10},
    };
    for (const auto& c : cases) {
        LaidOutDocument layout(DocumentOf(c.blocks), false);
        const double from = c.from ? FindInBody(layout, c.from).rect.top() : 0;
        EXPECT_NEAR(FindInBody(layout, c.to).rect.top() - from, c.expected, 12) << c.what;
    }
}

TEST(PageLayout, MergedCellsAndRowHeights) {
    const std::string wide_text = "breiter Text über beide Spalten";  // about 4000 twips
    doc::Row first = Row({{3000, wide_text}, {6000, ""}});
    first.cells[0].format.horizontal_merge = doc::CellMerge::kFirst;
    first.cells[1].format.horizontal_merge = doc::CellMerge::kContinue;
    first.format.height = 1440;  // at least one inch
    doc::Row second = Row({{3000, "links"}, {6000, "rechts"}});
    const doc::Document document = DocumentOf({TableOf({first, second})});
    LaidOutDocument layout(document, false);

    const QTextDocument& body = layout.Body();
    QTextBlock wide = body.begin();
    while (wide.isValid() && wide.text() != QString::fromStdString(wide_text))
        wide = wide.next();
    ASSERT_TRUE(wide.isValid());
    // The merged cell's text runs over both columns on one line.
    EXPECT_EQ(wide.layout()->lineCount(), 1);
    EXPECT_NEAR(FindInBody(layout, "links").rect.top() -
                    FindInBody(layout, QString::fromStdString(wide_text)).rect.top(),
                1440, 30);
}

TEST(PageLayout, HeadersFollowTheirPageRanges) {
    doc::Document document = DocumentOf(Paragraphs(120));
    document.parts.push_back(HeaderPart("Erste Seite", doc::PageRange::kFirstPage));
    document.parts.push_back(HeaderPart("Seite ", doc::PageRange::kAllPages, true));
    doc::Part footer = HeaderPart("Seiten: ", doc::PageRange::kAllPages);
    footer.kind = doc::PartKind::kFooter;
    doc::Inline count;
    count.kind = doc::InlineKind::kPageCount;
    count.format = Arial();
    std::get<doc::Paragraph>(footer.blocks[0].content).inlines.push_back(count);
    document.parts.push_back(footer);
    LaidOutDocument layout(document, false);
    ASSERT_EQ(layout.PageCount(), 3);

    EXPECT_EQ(layout.HeaderOn(0).built->document->toPlainText(), "Erste Seite");
    for (int page = 1; page < 3; ++page) {
        const auto header = layout.HeaderOn(page);
        ASSERT_NE(header.built, nullptr);
        EXPECT_EQ(header.built->document->toPlainText(), QStringLiteral("Seite %1").arg(page + 1));
        EXPECT_EQ(header.origin, QPointF(1440, 720));
    }
    for (int page = 0; page < 3; ++page) {
        const auto footer_on = layout.FooterOn(page);
        ASSERT_NE(footer_on.built, nullptr);
        EXPECT_EQ(footer_on.built->document->toPlainText(), "Seiten: 3") << "page " << page + 1;
        EXPECT_NEAR(footer_on.origin.y() + footer_on.built->document->size().height(), 16838 - 720,
                    1);
    }
}

TEST(PageLayout, HeaderIsPaintedOnEveryPage) {
    doc::Document document = DocumentOf(Paragraphs(120));
    document.parts.push_back(HeaderPart("KOPFZEILE KOPFZEILE", doc::PageRange::kAllPages));
    PageView view;
    view.SetDocument(document);
    ASSERT_EQ(view.PageCount(), 3);
    const QSize size = view.PageSize(96).toSize();
    // 720 twips from the top edge at 96 dpi: 48 pixels; the body starts at 96.
    const QRect header_band(96, 48, 300, 20);
    for (int page = 0; page < 3; ++page) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        view.Paint(painter, page, 96, 96);
        painter.end();
        EXPECT_GT(DarkPixels(image, header_band), 50) << "page " << page + 1;
        EXPECT_EQ(DarkPixels(image, QRect(0, 0, size.width(), 40)), 0) << "page " << page + 1;
    }
}

}  // namespace
}  // namespace qb6::render
