/*
 * Builds small documents from the bottom up, from inlines through paragraphs and table rows to a
 * whole document, and measures what layout and painting make of them. A static initialiser hands
 * Google Test an environment that creates the Qt application before the first test runs and
 * destroys it after the last one. The measuring helpers use two units: FindText answers in page
 * twips, while PaintedPage turns twips into pixels, and InkBounds and DarkPixels take and count
 * those pixels.
 */
#include "render_fixture.h"

#include <QColor>
#include <QDir>
#include <QPainter>

namespace qb6::render::testing {

namespace {
// Runs during static initialisation, so the environment is in place before main can start the
// tests. Google Test takes ownership of the pointer and deletes it.
const bool kRegistered = [] {
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);
    return true;
}();
}  // namespace

void QtEnvironment::SetUp() {
    (void)kRegistered;
    // Qt picks its platform while the application is constructed, so this must come first. A value
    // already set from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    runtime_dir_ = std::make_unique<QTemporaryDir>();
    // A runtime directory is expected to be open to its owner only.
    QFile::setPermissions(runtime_dir_->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime_dir_->path().toLocal8Bit());
    // QGuiApplication keeps referring to argc and argv for as long as it lives, so they are static
    // and outlast SetUp.
    static int argc = 1;
    static char name[] = "render_tests";
    static char* argv[] = {name, nullptr};
    application_ = std::make_unique<QGuiApplication>(argc, argv);
}

void QtEnvironment::TearDown() {
    // The application goes first, so that its runtime directory exists for as long as it runs.
    application_.reset();
    runtime_dir_.reset();
}

doc::CharFormat Arial(int half_points) {
    doc::CharFormat format;
    format.font = "Arial";
    format.size_half_points = half_points;
    return format;
}

doc::Inline Text(const std::string& text, const doc::CharFormat& format) {
    doc::Inline item;
    item.kind = doc::InlineKind::kText;
    item.text = text;
    item.format = format;
    return item;
}

doc::Inline FieldStart(const std::string& name, int pairing) {
    doc::Inline item;
    item.kind = doc::InlineKind::kFieldStart;
    item.field.name = name;
    item.field.pairing = pairing;
    item.format = Arial();
    return item;
}

doc::Inline FieldEnd(int pairing) {
    doc::Inline item;
    item.kind = doc::InlineKind::kFieldEnd;
    item.field.pairing = pairing;
    item.format = Arial();
    return item;
}

doc::Paragraph Para(std::vector<doc::Inline> inlines) {
    doc::Paragraph paragraph;
    paragraph.inlines = std::move(inlines);
    return paragraph;
}

doc::Block Block(doc::Paragraph paragraph) {
    return doc::Block{std::move(paragraph)};
}

doc::Row Row(const std::vector<std::pair<int, std::string>>& cells, int left, int gap) {
    doc::Row row;
    row.format.left = left;
    row.format.gap = gap;
    doc::Border single;
    single.style = doc::BorderStyle::kSingle;
    single.width = 10;
    for (const auto& [right, text] : cells) {
        doc::Cell cell;
        cell.format.right_boundary = right;
        cell.format.borders = {single, single, single, single};
        cell.blocks.push_back(Block(Para({Text(text)})));
        row.cells.push_back(std::move(cell));
    }
    return row;
}

doc::Block TableOf(std::vector<doc::Row> rows) {
    doc::Table table;
    table.rows = std::move(rows);
    return doc::Block{std::move(table)};
}

doc::Document DocumentOf(std::vector<doc::Block> blocks) {
    doc::Document document;
    document.default_format = Arial();
    doc::Part body;
    body.blocks = std::move(blocks);
    document.parts.push_back(std::move(body));
    return document;
}

doc::Part HeaderPart(const std::string& text, doc::PageRange range, bool page_number) {
    doc::Part part;
    part.kind = doc::PartKind::kHeader;
    part.range = range;
    doc::Paragraph paragraph = Para({Text(text)});
    if (page_number) {
        doc::Inline number;
        number.kind = doc::InlineKind::kPageNumber;
        number.text = "1";
        number.format = Arial();
        paragraph.inlines.push_back(number);
    }
    part.blocks.push_back(Block(std::move(paragraph)));
    return part;
}

Found FindText(const PageLayout& layout, const QString& text) {
    for (int page = 0; page < layout.PageCount(); ++page) {
        for (const PlacedLines& placed : layout.PageAt(page).lines) {
            const LaidParagraph& p = *placed.paragraph;
            for (int k = placed.first; k < placed.last; ++k) {
                const ParagraphLine& metrics = p.lines[static_cast<size_t>(k)];
                // The index counts from the start of the line, but cursorToX counts from the start
                // of the paragraph. A match at 3 in a line starting at 40 is therefore looked up
                // at 43.
                const int at =
                    static_cast<int>(p.text.text.mid(metrics.start, metrics.length).indexOf(text));
                if (at < 0) continue;
                const QTextLine line = p.layout->lineAt(k);
                const double from = line.cursorToX(metrics.start + at);
                const double to =
                    line.cursorToX(metrics.start + at + static_cast<int>(text.size()));
                // The rectangle is put together in unturned coordinates, and only then turned as a
                // whole.
                return {page, placed.turn.mapRect(QRectF(placed.origin.x() + from,
                                                         placed.origin.y() + metrics.top, to - from,
                                                         metrics.height))};
            }
        }
    }
    return {};
}

QImage PaintedPage(const PageLayout& layout, int page, double twips_per_pixel) {
    // At 5 twips per pixel, a page 11906 twips wide becomes 2381 pixels wide. The painter is
    // scaled by the inverse, so the layout goes on drawing in twips.
    QImage image((layout.PageAt(page).size / twips_per_pixel).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(1 / twips_per_pixel, 1 / twips_per_pixel);
    layout.Paint(painter, page);
    return image;
}

QRect InkBounds(const QImage& image, const QRect& rect) {
    QRect ink;
    // Clipping keeps pixel() inside the image. The null rectangle in ink adds nothing to a union,
    // so the first dark pixel sets the bounds.
    const QRect clipped = rect.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

int DarkPixels(const QImage& image, const QRect& rect) {
    int dark = 0;
    // A rectangle wholly outside the image leaves nothing to walk over and counts 0.
    const QRect clipped = rect.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) ++dark;
        }
    }
    return dark;
}

}  // namespace qb6::render::testing
