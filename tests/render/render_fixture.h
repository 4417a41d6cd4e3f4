#pragma once
// Small documents built in code for the page-layout tests, and the Qt application they need.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "document/model.h"
#include "render/page_layout.h"

namespace qb6::render::testing {

// Creates the application object once, on the offscreen platform unless told otherwise.
class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override;
    void TearDown() override;

  private:
    std::unique_ptr<QTemporaryDir> runtime_dir_;
    std::unique_ptr<QGuiApplication> application_;
};

doc::CharFormat Arial(int half_points = 24);
doc::Inline Text(const std::string& text, const doc::CharFormat& format = Arial());
doc::Inline FieldStart(const std::string& name, int pairing);
doc::Inline FieldEnd(int pairing);
doc::Paragraph Para(std::vector<doc::Inline> inlines);
doc::Block Block(doc::Paragraph paragraph);

// A row of cells with the given right boundaries (twips from the text area's left side),
// each holding one paragraph of its text and single borders.
doc::Row Row(const std::vector<std::pair<int, std::string>>& cells, int left = 0, int gap = 108);
doc::Block TableOf(std::vector<doc::Row> rows);

// A document with one body part holding `blocks`.
doc::Document DocumentOf(std::vector<doc::Block> blocks);
doc::Part HeaderPart(const std::string& text, doc::PageRange range, bool page_number = false);

// Where the first shown `text` lies (within one line): its page and rectangle in page twips;
// page -1 when it is nowhere. Headers and footers count, markers are part of the text; turned
// text gives its turned rectangle.
struct Found {
    int page = -1;
    QRectF rect;
};
Found FindText(const PageLayout& layout, const QString& text);

// The number of dark pixels in `rect` of `image`.
int DarkPixels(const QImage& image, const QRect& rect);

// Page `page` painted on white at `twips_per_pixel`.
QImage PaintedPage(const PageLayout& layout, int page, double twips_per_pixel);
// The smallest rectangle holding the dark pixels in `rect` of `image`; empty when none.
QRect InkBounds(const QImage& image, const QRect& rect);

}  // namespace qb6::render::testing
