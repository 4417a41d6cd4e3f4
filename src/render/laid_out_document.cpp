/*
 * Lays a document out in twips, paints it page by page, and maps points on a page to merge fields
 * and caret places and back. The constructor measures headers and footers first, because their
 * heights fix the one body rectangle that is used on every page. The body is then a single long
 * text that Qt cuts into pages of that height, so page n is the slice starting at n times the body
 * height. Painting, hit testing and caret lookup all convert between page and layout coordinates
 * with that offset and the left extension. Header and footer layouts are built on demand and
 * cached per part.
 */
#include "render/laid_out_document.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPen>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "render/units.h"

namespace qb6::render {

namespace {

// The body never gets less than this height (twips), whatever the margins say.
constexpr double kSmallestBodyHeight = 720;
// The same floor for the text width (twips): side margins that together exceed the paper would
// otherwise give a negative width to lay out in.
constexpr double kSmallestTextWidth = 720;

// A one-pixel image that is never drawn on; only its resolution counts, as the text layout takes
// its font metrics from it. Qt wants dots per metre, so 1440 dpi becomes 1440 / 0.0254 = 56693
// after rounding, and one layout unit is one twip.
QImage LayoutDevice() {
    QImage device(1, 1, QImage::Format_RGB32);
    const int dots_per_metre = static_cast<int>(std::lround(kLayoutDpi / 0.0254));
    device.setDotsPerMeterX(dots_per_metre);
    device.setDotsPerMeterY(dots_per_metre);
    return device;
}

// How well a part's page range fits page `page` of `count` (1-based); 0: not on that page.
// Specific ranges win over the general one.
int RangeFit(doc::PageRange range, int page, int count) {
    // A single page is both first and last. The weights settle that case: a first-page part (4)
    // beats a last-page part (3), which beats the odd, even and "not" ranges (2), which beat the
    // general part (1).
    const bool first = page == 1;
    const bool last = page == count;
    switch (range) {
        case doc::PageRange::kAllPages:
            return 1;
        case doc::PageRange::kFirstPage:
            return first ? 4 : 0;
        case doc::PageRange::kLastPage:
            return last ? 3 : 0;
        case doc::PageRange::kNotFirstPage:
            return first ? 0 : 2;
        case doc::PageRange::kNotLastPage:
            return last ? 0 : 2;
        case doc::PageRange::kNotFirstAndLastPages:
            return first || last ? 0 : 2;
        case doc::PageRange::kOddPages:
            return page % 2 == 1 ? 2 : 0;
        case doc::PageRange::kEvenPages:
            return page % 2 == 0 ? 2 : 0;
        case doc::PageRange::kNone:
            return 0;
    }
    return 0;
}

// Draws one side of a paragraph's box, black when the border names no colour. Styles without a
// case of their own come out as one solid line.
void DrawBorderLine(QPainter& painter, const doc::Border& border, QPointF from, QPointF to) {
    if (!border.Present()) return;
    QPen pen(border.color ? QColor(border.color->red, border.color->green, border.color->blue)
                          : QColor(Qt::black));
    // Lines thinner than 10 twips (half a point) are drawn at 10, so a width of 4 or 0 still gives
    // a visible line.
    pen.setWidthF(std::max<double>(border.width, 10));
    // The square cap runs half the pen width past each end, which closes the corners where two
    // sides meet.
    pen.setCapStyle(Qt::SquareCap);
    switch (border.style) {
        case doc::BorderStyle::kDotted:
            pen.setStyle(Qt::DotLine);
            break;
        case doc::BorderStyle::kDashed:
        case doc::BorderStyle::kDashSmall:
            pen.setStyle(Qt::DashLine);
            break;
        case doc::BorderStyle::kDotDash:
            pen.setStyle(Qt::DashDotLine);
            break;
        case doc::BorderStyle::kDotDotDash:
            pen.setStyle(Qt::DashDotDotLine);
            break;
        default:
            break;
    }
    painter.setPen(pen);
    painter.drawLine(from, to);
}

// Fills the gaps of tab characters with their leaders. `origin` is the block's top left corner in
// layout coordinates, while line and cursor positions are relative to the block; `tab_origin`
// shifts the stops into the block's coordinates. The stops must be in ascending order, because the
// first match in the list is taken.
void DrawLeaders(QPainter& painter, const QTextBlock& block, QPointF origin,
                 const std::vector<doc::TabStop>& leader_tabs, double tab_origin) {
    const QTextLayout* layout = block.layout();
    const QString text = block.text();
    for (int l = 0; l < layout->lineCount(); ++l) {
        const QTextLine line = layout->lineAt(l);
        for (int i = line.textStart(); i < line.textStart() + line.textLength(); ++i) {
            if (text.at(i) != QChar('\t')) continue;
            const double x1 = line.cursorToX(i);
            const double x2 = line.cursorToX(i + 1);
            // Gaps under 60 twips have no room for a leader. The test also drops tabs in
            // right-to-left text, where x2 lies left of x1 and the difference is negative.
            if (x2 - x1 < 60) continue;
            // The stop that ends this tab is the first leader stop beyond its start.
            const doc::TabStop* stop = nullptr;
            for (const auto& tab : leader_tabs) {
                // The extra twip keeps a stop on which the tab begins from being taken, through
                // rounding, for the stop that ends it.
                if (tab.position + tab_origin > x1 + 1) {
                    stop = &tab;
                    break;
                }
            }
            if (stop == nullptr) continue;
            const double baseline = origin.y() + line.y() + line.ascent();
            QPen pen(Qt::black);
            switch (stop->leader) {
                case doc::TabLeader::kDots:
                case doc::TabLeader::kMiddleDots: {
                    pen.setWidthF(20);
                    pen.setCapStyle(Qt::RoundCap);
                    painter.setPen(pen);
                    const double y =
                        stop->leader == doc::TabLeader::kDots ? baseline - 10 : baseline - 80;
                    // Dots sit on multiples of 80 twips of the layout's x, not at a distance from
                    // the tab's start, so that they line up from one line or paragraph to the
                    // next. With origin 0, a tab starting at 1000 gets its first dot at 1040, one
                    // starting at 1010 at 1120. Both ends keep 40 twips free.
                    for (double x = std::ceil((origin.x() + x1 + 40) / 80) * 80;
                         x < origin.x() + x2 - 40; x += 80) {
                        painter.drawPoint(QPointF(x, y));
                    }
                    break;
                }
                default: {
                    // The remaining leaders are drawn as lines: hyphens dashed and raised above
                    // the baseline, the others solid and just below it.
                    pen.setWidthF(stop->leader == doc::TabLeader::kThick ? 30 : 12);
                    if (stop->leader == doc::TabLeader::kHyphens) pen.setStyle(Qt::DashLine);
                    painter.setPen(pen);
                    const double y =
                        stop->leader == doc::TabLeader::kHyphens ? baseline - 70 : baseline + 20;
                    painter.drawLine(QPointF(origin.x() + x1 + 20, y),
                                     QPointF(origin.x() + x2 - 20, y));
                    // The equals leader is two lines, the second 60 twips above the first.
                    if (stop->leader == doc::TabLeader::kEquals) {
                        painter.drawLine(QPointF(origin.x() + x1 + 20, y - 60),
                                         QPointF(origin.x() + x2 - 20, y - 60));
                    }
                    break;
                }
            }
        }
    }
}

// Draws the text first and the borders and leaders over it. `clip` is in the layout coordinates of
// `built`, to which the painter must already be translated.
void PaintBuilt(QPainter& painter, const BuiltDocument& built, const QRectF& clip) {
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    // Text without a colour of its own takes the palette's; black is set here so that a desktop's
    // light-on-dark theme does not reach the page.
    context.palette.setColor(QPalette::Text, Qt::black);
    built.document->documentLayout()->draw(&painter, context);
    PaintDecorations(painter, built, clip);
}

}  // namespace

// The order of the steps matters: the text width is needed to build any part, the header and
// footer heights to place the body, the body's height to count its pages, and the page count to
// show it in headers and footers.
LaidOutDocument::LaidOutDocument(const doc::Document& document, bool markers_shown)
    : document_(document), markers_shown_(markers_shown), layout_device_(LayoutDevice()) {
    const doc::PageSetup& setup = document.page;
    // Paper smaller than an inch (1440 twips) either way, also a missing size of 0, is taken as
    // one inch.
    page_size_ = QSizeF(std::max(setup.paper_width, 1440), std::max(setup.paper_height, 1440));
    // Paper 11906 wide with side margins of 1440 each leaves 9026 for the text; with margins of
    // 6000 each the difference is -94 and the floor of 720 applies.
    text_width_ = std::max<double>(page_size_.width() - setup.margin_left - setup.margin_right,
                                   kSmallestTextWidth);

    // Headers and footers first: a header taller than the top margin pushes the body down,
    // a tall footer pushes the body's end up.
    header_top_ = setup.header_distance;
    footer_bottom_ = page_size_.height() - setup.footer_distance;
    double header_height = 0;
    double footer_height = 0;
    for (const auto& part : document.parts) {
        if (part.kind != doc::PartKind::kHeader && part.kind != doc::PartKind::kFooter) continue;
        if (part.range == doc::PageRange::kNone) continue;
        // Every header and footer that can appear is measured, whichever pages it belongs to,
        // since the body rectangle is the same on all pages and has to clear the tallest. The call
        // also leaves the built part in `margins_`.
        const double height = MarginDocument(part, 0).document->size().height();
        if (part.kind == doc::PartKind::kHeader) {
            header_height = std::max(header_height, height);
        } else {
            footer_height = std::max(footer_height, height);
        }
    }
    double body_top = setup.margin_top;
    // With a top margin of 1440, a header starting at 720 and 1000 high ends at 1720, so the body
    // starts there; a header 500 high ends at 1220 and the margin stands.
    if (header_height > 0) body_top = std::max(body_top, header_top_ + header_height);
    double body_bottom = page_size_.height() - setup.margin_bottom;
    if (footer_height > 0) body_bottom = std::min(body_bottom, footer_bottom_ - footer_height);
    const double body_height = std::max(body_bottom - body_top, kSmallestBodyHeight);
    body_rect_ = QRectF(setup.margin_left, body_top, text_width_, body_height);

    // A document without a body part is laid out as an empty one and still has a page to paint.
    // Where there are several body parts, the first is used.
    static const doc::Part kEmptyBody;
    const doc::Part* body = &kEmptyBody;
    for (const auto& part : document.parts) {
        if (part.kind == doc::PartKind::kBody) {
            body = &part;
            break;
        }
    }
    BuildOptions options;
    options.markers_shown = markers_shown_;
    body_ = BuildTextDocument(body->blocks, document.default_format, text_width_, &layout_device_,
                              options);
    // The page height makes Qt break the text into pages, so it must be set before the pages are
    // counted. It has to equal the height of `body_rect_`, by which all the page offsets are
    // computed.
    body_.document->setPageSize(QSizeF(text_width_, body_height));
    page_count_ = std::max(1, body_.document->pageCount());
    // Headers and footers measured above showed a page count of 1: those that show page
    // numbers are built again for each page when painted.
    for (auto& [part, by_page] : margins_) {
        // The key -1 marks a part without page fields, whose layout holds for any page count and
        // is kept.
        if (by_page.find(-1) == by_page.end()) by_page.clear();
    }
}

LaidOutDocument::~LaidOutDocument() = default;

// The part of this kind that fits the page best, or null. A fit of 0 never beats the initial 0,
// and of equal fits the earlier part stays. On page 3 an odd-pages header (2) wins over an
// all-pages one (1).
const doc::Part* LaidOutDocument::ChoosePart(doc::PartKind kind, int index) const {
    const doc::Part* best = nullptr;
    int best_fit = 0;
    for (const auto& part : document_.parts) {
        if (part.kind != kind) continue;
        const int fit = RangeFit(part.range, index + 1, page_count_);
        if (fit > best_fit) {
            best = &part;
            best_fit = fit;
        }
    }
    return best;
}

// Returns the cached layout of a header or footer, building it at the first request. The reference
// outlasts later insertions, as std::map does not move its entries, but not the clearing of the
// part's entries in BodyEdited. The cache is filled from const methods without a lock, so one
// object's calls must not run at the same time.
const BuiltDocument& LaidOutDocument::MarginDocument(const doc::Part& part, int index) const {
    // The part's address is the key, so the document's list of parts must not be changed or moved
    // while this object lives.
    auto& by_page = margins_[&part];
    auto shared = by_page.find(-1);
    if (shared != by_page.end()) return shared->second;
    auto own = by_page.find(index);
    if (own != by_page.end()) return own->second;

    BuildOptions options;
    options.markers_shown = markers_shown_;
    options.page_number = index + 1;
    options.page_count = page_count_;
    BuiltDocument built = BuildTextDocument(part.blocks, document_.default_format, text_width_,
                                            &layout_device_, options);
    // Whether a part shows page numbers is known only once it is built. If not, the one layout is
    // stored under -1 and serves every page.
    const int key = built.has_page_fields ? index : -1;
    return by_page.emplace(key, std::move(built)).first->second;
}

LaidOutDocument::Placed LaidOutDocument::HeaderOn(int index) const {
    const doc::Part* part = ChoosePart(doc::PartKind::kHeader, index);
    if (part == nullptr) return {};
    return {&MarginDocument(*part, index), QPointF(body_rect_.left(), header_top_)};
}

// A footer hangs from its bottom edge: with the bottom at 16118, a footer 600 high starts at 15518
// and a taller one grows upwards.
LaidOutDocument::Placed LaidOutDocument::FooterOn(int index) const {
    const doc::Part* part = ChoosePart(doc::PartKind::kFooter, index);
    if (part == nullptr) return {};
    const BuiltDocument& built = MarginDocument(*part, index);
    const double height = built.document->size().height();
    return {&built, QPointF(body_rect_.left(), footer_bottom_ - height)};
}

void LaidOutDocument::Paint(QPainter& painter, int index) const {
    if (index < 0 || index >= page_count_) return;
    const QRectF page(QPointF(0, 0), page_size_);
    // Both layouts are looked up before either is painted; building the footer leaves the pointer
    // to the header valid (see MarginDocument).
    for (const Placed& placed : {HeaderOn(index), FooterOn(index)}) {
        if (placed.built == nullptr) continue;
        // A layout may begin with room for tables that reach into the margin. Moving it left by
        // that room puts its text area, not its edge, at the body's left side.
        const QPointF origin = placed.origin - QPointF(placed.built->left_extension, 0);
        painter.save();
        painter.translate(origin);
        PaintBuilt(painter, *placed.built, page.translated(-origin));
        painter.restore();
    }

    // The body: this page's slice of the long laid-out text. Tables may reach into the side
    // margins, so the slice is cut only at its top and bottom.
    const double slice_top = index * body_rect_.height();
    painter.save();
    const double left = body_rect_.left() - body_.left_extension;
    painter.translate(left, body_rect_.top() - slice_top);
    // The slice in layout coordinates, as wide as the paper: x = -left is the paper's left edge.
    const QRectF slice(-left, slice_top, page_size_.width(), body_rect_.height());
    // PaintDecorations draws the whole box of a paragraph that touches the slice, so a bordered
    // paragraph running over a page break would show in the top or bottom margin without this
    // clip.
    painter.setClipRect(slice.adjusted(0, -1, 0, 1));
    PaintBuilt(painter, body_, slice);
    painter.restore();
}

std::optional<std::string> LaidOutDocument::FieldAt(int index, QPointF point) const {
    if (index < 0 || index >= page_count_) return std::nullopt;
    // Only the height decides whether the body is asked: the rectangle is widened to the paper's
    // left edge and beyond its right one, so fields in tables that reach into the margins are
    // found too.
    if (body_rect_.adjusted(-body_rect_.left(), 0, page_size_.width(), 0).contains(point)) {
        // From page to layout coordinates: with a body 13000 high, a point 500 below the body's
        // top on page index 2 lies at y = 26500.
        const QPointF in_body = point - body_rect_.topLeft() +
                                QPointF(body_.left_extension, index * body_rect_.height());
        if (auto name = FieldAtPoint(body_, in_body)) return name;
    }
    // A point in the body's height with no field under it gets here as well and is tried against
    // the header and footer.
    for (const Placed& placed : {HeaderOn(index), FooterOn(index)}) {
        if (placed.built == nullptr) continue;
        const QPointF origin = placed.origin - QPointF(placed.built->left_extension, 0);
        if (auto name = FieldAtPoint(*placed.built, point - origin)) return name;
    }
    return std::nullopt;
}

// Keeps the decorations, which refer to paragraphs by number, in step with the edited text. It
// must be called after each change in the number of paragraphs, with the text already changed.
// Paragraphs added by the edit get no decoration here. When the page count changes, pointers from
// HeaderOn and FooterOn to parts with page fields become invalid.
void LaidOutDocument::BodyEdited(int block_number, int block_delta) {
    auto& decorations = body_.decorations;
    if (block_delta < 0) {
        // Joined paragraphs take the decoration of the first.
        std::erase_if(decorations, [&](const ParagraphDecoration& decoration) {
            // With block 5 and a delta of -2, the entries of blocks 6 and 7 go and block 8 becomes
            // 6 below. Removing comes first; otherwise 6 and 7 would be renumbered to 4 and 5 and
            // clash with the paragraphs there.
            return decoration.block_number > block_number &&
                   decoration.block_number <= block_number - block_delta;
        });
    }
    for (auto& decoration : decorations) {
        if (decoration.block_number > block_number) decoration.block_number += block_delta;
    }
    const int count = std::max(1, body_.document->pageCount());
    if (count == page_count_) return;
    page_count_ = count;
    // Headers and footers showing the page count are built again.
    for (auto& [part, by_page] : margins_) {
        if (by_page.find(-1) == by_page.end()) by_page.clear();
    }
}

std::optional<int> LaidOutDocument::BodyPositionAt(int index, QPointF point) const {
    if (index < 0 || index >= page_count_) return std::nullopt;
    // Only y is checked: a click in the side margin still finds a place, as the fuzzy hit below
    // takes the nearest one.
    if (point.y() < body_rect_.top() || point.y() > body_rect_.bottom()) return std::nullopt;
    const QPointF in_body =
        point - body_rect_.topLeft() + QPointF(body_.left_extension, index * body_rect_.height());
    const int position = body_.document->documentLayout()->hitTest(in_body, Qt::FuzzyHit);
    if (position < 0) return std::nullopt;
    return position;
}

// The reverse of BodyPositionAt: finds the caret's place in the layout, then the page whose slice
// holds it. Nothing is returned for a position outside the text or a block that has no line there.
std::optional<LaidOutDocument::Caret> LaidOutDocument::BodyCaret(int position) const {
    const QTextDocument& document = *body_.document;
    const QTextBlock block = document.findBlock(position);
    if (!block.isValid() || block.layout() == nullptr) return std::nullopt;
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    if (!line.isValid()) return std::nullopt;
    const QPointF origin = document.documentLayout()->blockBoundingRect(block).topLeft();
    const double x = origin.x() + line.cursorToX(position - block.position());
    const double y = origin.y() + line.y();
    // The caret's top decides the page: with a body 13000 high, y = 27500 is page index 2, 1500
    // below the body's top. The clamp keeps the index within the counted pages.
    const int page = std::clamp(static_cast<int>(y / body_rect_.height()), 0, page_count_ - 1);
    const QPointF on_page(body_rect_.left() - body_.left_extension + x,
                          body_rect_.top() + y - page * body_rect_.height());
    return Caret{page, QRectF(on_page, QSizeF(0, line.height()))};
}

// Needs the decorations in ascending order of block number, because shared borders are found by
// comparing neighbouring entries only. BodyEdited keeps that order.
void PaintDecorations(QPainter& painter, const BuiltDocument& built, const QRectF& clip) {
    if (built.decorations.empty()) return;
    const QTextDocument& document = *built.document;
    const auto* layout = document.documentLayout();
    // The box of a paragraph: its lines, from its left indent to its right indent.
    auto box = [&](const QTextBlock& block) {
        const QRectF rect = layout->blockBoundingRect(block);
        const QTextBlockFormat format = block.blockFormat();
        const double left = rect.left() + format.leftMargin() + format.textIndent();
        // A negative first-line indent moves the box's left edge out to where the first line
        // starts; a positive one leaves the edge at the left margin.
        return QRectF(std::min(left, rect.left() + format.leftMargin()), rect.top(),
                      left + rect.width() - std::min(left, rect.left() + format.leftMargin()),
                      rect.height());
    };
    painter.save();
    const auto& decorations = built.decorations;
    for (size_t i = 0; i < decorations.size(); ++i) {
        const auto& decoration = decorations[i];
        const QTextBlock block = document.findBlockByNumber(decoration.block_number);
        if (!block.isValid()) continue;
        const QRectF rect = layout->blockBoundingRect(block);
        if (!rect.intersects(clip)) continue;
        if (!decoration.leader_tabs.empty()) {
            DrawLeaders(painter, block, rect.topLeft(), decoration.leader_tabs,
                        decoration.tab_origin);
        }
        // Neighbouring paragraphs with the same borders share one box, as in Word.
        const auto& b = decoration.borders;
        // The block numbers must follow each other too: a paragraph without an entry between two
        // equal ones separates their boxes.
        const bool joins_previous =
            i > 0 && decorations[i - 1].block_number + 1 == decoration.block_number &&
            decorations[i - 1].borders == b;
        const bool joins_next = i + 1 < decorations.size() &&
                                decorations[i + 1].block_number == decoration.block_number + 1 &&
                                decorations[i + 1].borders == b;
        const QRectF own = box(block);
        const double left = own.left() - b.left.spacing;
        const double right = own.right() + b.right.spacing;
        const double top = joins_previous ? own.top() : own.top() - b.top.spacing;
        double bottom = own.bottom() + b.bottom.spacing;
        // The sides run down to the top of the next paragraph, across any space between the two.
        // If this one ends at 500 and the next starts at 620, its sides reach 620, where the next
        // one's begin.
        if (joins_next) {
            bottom = box(document.findBlockByNumber(decorations[i + 1].block_number)).top();
        }
        if (!joins_previous) DrawBorderLine(painter, b.top, {left, top}, {right, top});
        if (!joins_next) DrawBorderLine(painter, b.bottom, {left, bottom}, {right, bottom});
        DrawBorderLine(painter, b.left, {left, top}, {left, bottom});
        DrawBorderLine(painter, b.right, {right, top}, {right, bottom});
    }
    painter.restore();
}

// Finds the character under the point, then reads the field number stored in its format. Text
// carrying no such number yields nothing.
std::optional<std::string> FieldAtPoint(const BuiltDocument& built, QPointF point) {
    if (built.field_names.empty()) return std::nullopt;
    const QTextDocument& document = *built.document;
    const int position = document.documentLayout()->hitTest(point, Qt::ExactHit);
    if (position < 0) return std::nullopt;
    // The hit position is the boundary nearest to the point: the character under the point
    // is the one after it or the one before it.
    for (int candidate : {position, position - 1}) {
        if (candidate < 0) continue;
        const QTextBlock block = document.findBlock(candidate);
        // A block's length counts its paragraph separator, which is no character to hit: for a
        // block at 10 of length 6 the text is 10 to 14, and 15 is passed over.
        if (!block.isValid() || candidate >= block.position() + block.length() - 1) continue;
        const QTextLayout* layout = block.layout();
        const int in_block = candidate - block.position();
        const QTextLine line = layout->lineForTextPosition(in_block);
        if (!line.isValid()) continue;
        // Blocks in table cells have their layout's position relative to the cell; the
        // bounding rectangle is where the block really is.
        const double left = document.documentLayout()->blockBoundingRect(block).left();
        const double x1 = left + line.cursorToX(in_block);
        const double x2 = left + line.cursorToX(in_block + 1);
        // The hit test gives only a boundary, so the character's own extent is checked, with a
        // twip of tolerance. In right-to-left text x2 is left of x1, hence min and max.
        if (point.x() < std::min(x1, x2) - 1 || point.x() > std::max(x1, x2) + 1) continue;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.contains(candidate)) continue;
            const QVariant field = fragment.charFormat().property(kFieldProperty);
            // Plain text under the point ends the search; the other candidate is not tried, even
            // if it belongs to a field.
            if (!field.isValid()) return std::nullopt;
            const int index = field.toInt();
            // Field numbers count from 1, so 3 means `field_names[2]`. The range is checked before
            // the number is used as an index.
            if (index < 1 || index > static_cast<int>(built.field_names.size())) {
                return std::nullopt;
            }
            return built.field_names[static_cast<size_t>(index - 1)];
        }
    }
    return std::nullopt;
}

}  // namespace qb6::render
