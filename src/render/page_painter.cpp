/*
 * Turns the boxes of a laid-out page into QPainter calls, in twips, so that line widths and gaps
 * scale with the page. PaintPage is the entry, and PaintFloat calls it again for the text of a
 * floating object, which is a page of its own. What is drawn later covers what came before, so the
 * order of the passes decides what stays visible. The passes that draw pictures share one
 * PictureCache, which keeps decoded bitmaps from one call to the next.
 */
#include "render/page_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "render/metafile/painter_canvas.h"
#include "render/picture_image.h"
#include "render/units.h"

namespace qb6::render {

namespace {

QColor ToQColor(const std::optional<doc::Color>& color) {
    return color ? QColor(color->red, color->green, color->blue) : QColor(Qt::black);
}

Qt::PenStyle PenStyleOf(doc::BorderStyle style) {
    switch (style) {
        case doc::BorderStyle::kDotted:
            return Qt::DotLine;
        case doc::BorderStyle::kDashed:
        case doc::BorderStyle::kDashSmall:
            return Qt::DashLine;
        case doc::BorderStyle::kDotDash:
            return Qt::DashDotLine;
        case doc::BorderStyle::kDotDotDash:
            return Qt::DashDotDotLine;
        default:
            return Qt::SolidLine;
    }
}

void PaintRule(QPainter& painter, const PlacedRule& rule) {
    const double width = BorderLineWidth(rule.border);
    QPen pen(ToQColor(rule.border.color));
    pen.setStyle(PenStyleOf(rule.border.style));
    // Square caps reach half the width past both ends, so that rules meeting in a corner leave no
    // notch.
    pen.setCapStyle(Qt::SquareCap);
    const bool doubled = rule.border.style == doc::BorderStyle::kDouble;
    pen.setWidthF(doubled ? width / 3 : width);
    painter.setPen(pen);
    if (!doubled) {
        painter.drawLine(rule.from, rule.to);
        return;
    }
    // Two lines a line's width apart, centred on the rule.
    const QPointF along = rule.to - rule.from;
    const double length = std::hypot(along.x(), along.y());
    if (length <= 0) return;
    const QPointF normal(-along.y() / length * width / 3, along.x() / length * width / 3);
    painter.drawLine(rule.from + normal, rule.to + normal);
    painter.drawLine(rule.from - normal, rule.to - normal);
}

void PaintLeader(QPainter& painter, const TabLeaderRun& leader, double baseline, QPointF origin) {
    const double from = origin.x() + leader.from;
    const double to = origin.x() + leader.to;
    const double y = origin.y() + baseline;
    if (leader.leader == doc::TabLeader::kThick) {
        QPen pen(leader.color);
        pen.setWidthF(30);
        painter.setPen(pen);
        // The line is 30 twips thick around y + 20, so it fills 5 to 35 twips below the baseline.
        painter.drawLine(QPointF(from, y + 20), QPointF(to, y + 20));
        return;
    }
    QChar symbol('.');
    if (leader.leader == doc::TabLeader::kMiddleDots) symbol = QChar(0x00B7);
    if (leader.leader == doc::TabLeader::kHyphens) symbol = QChar('-');
    if (leader.leader == doc::TabLeader::kUnderline) symbol = QChar('_');
    if (leader.leader == doc::TabLeader::kEquals) symbol = QChar('=');
    QFont font = leader.font;
    // Letter spacing would otherwise count into the advance and spread the symbols.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    const double advance = QFontMetricsF(font).horizontalAdvance(symbol);
    if (advance <= 0) return;
    // Lines of symbols (underscores, hyphens, equals) run through the whole gap; dots follow
    // the text before the gap at their own width, as many as fit, so that the last one ends
    // less than a dot before the text they lead to, as LibreOffice fills leaders. It counts
    // them by the dot's width in whole twips (the layout's unit).
    const bool dots = symbol == QChar('.') || symbol == QChar(0x00B7);
    // A gap of 1000 with dots 55.6 wide gives floor(1000 / 56) = 17 dots, ending at 945.2. Hyphens
    // 66.6 wide give ceil(15.02) = 16, set 62.5 apart so that they close up to the end of the gap.
    const int count = dots ? static_cast<int>(std::floor((to - from) / std::round(advance)))
                           : static_cast<int>(std::ceil((to - from) / advance));
    if (count <= 0) return;
    painter.setFont(font);
    painter.setPen(leader.color);
    const double step = dots ? advance : (to - from) / count;
    const double first = from;
    for (int i = 0; i < count; ++i) {
        painter.drawText(QPointF(first + i * step, y), QString(symbol));
    }
}

// The pixels a picture covers on the painter's device, at no more than kPictureDpi.
QSize DrawnPixels(const QPainter& painter, const QRectF& rect) {
    const QSizeF device = painter.deviceTransform().mapRect(rect).size();
    // Turns layout units into pixels at kPictureDpi: a picture 2 inches wide is capped at 2 *
    // kPictureDpi pixels, however fine the device is.
    const double most = kPictureDpi / static_cast<double>(kLayoutDpi);
    return QSize(static_cast<int>(std::ceil(std::min(device.width(), rect.width() * most))),
                 static_cast<int>(std::ceil(std::min(device.height(), rect.height() * most))));
}

// A picture stretched over `rect`: a metafile drawn as vectors, else its bitmap decoded for the
// pixels it covers, else a placeholder.
void PaintPicture(QPainter& painter, const QRectF& rect, const doc::Picture& picture,
                  PictureCache& pictures) {
    if (IsMetafile(picture) && DrawMetafile(painter, rect, picture.bytes, &pictures.Metafiles()))
        return;
    const QImage& image = pictures.Of(picture, DrawnPixels(painter, rect));
    painter.drawImage(rect, image.isNull() ? PicturePlaceholder(QSize(64, 64)) : image);
}

void PaintFloat(QPainter& painter, const PlacedFloat& placed, PictureCache& pictures) {
    if (placed.fill) {
        painter.fillRect(placed.rect,
                         QColor(placed.fill->red, placed.fill->green, placed.fill->blue));
    }
    if (placed.picture) PaintPicture(painter, placed.rect, *placed.picture, pictures);
    // No translation here: the boxes of the text are already in the coordinates of the outer page.
    if (placed.text) PaintPage(painter, *placed.text, pictures);
    if (placed.outline.Present()) {
        QPen pen(ToQColor(placed.outline.color));
        pen.setWidthF(BorderLineWidth(placed.outline));
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        // A brush left on the painter would fill the rectangle over the picture and text just
        // drawn.
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(placed.rect);
    }
}

// Objects behind the text, or in front of it, from the lowest to the highest.
void PaintFloats(QPainter& painter, const Page& page, bool behind, PictureCache& pictures) {
    std::vector<const PlacedFloat*> layer;
    for (const PlacedFloat& placed : page.floats) {
        if (placed.behind_text == behind) layer.push_back(&placed);
    }
    // Stable, so that objects of equal z_order keep their order in page.floats, the later one on
    // top.
    std::stable_sort(layer.begin(), layer.end(), [](const PlacedFloat* a, const PlacedFloat* b) {
        return a->z_order < b->z_order;
    });
    for (const PlacedFloat* placed : layer) {
        PaintFloat(painter, *placed, pictures);
    }
}

}  // namespace

// Entries are found by the picture's address, so a picture must stay in place and unchanged while
// the cache is used for it. The returned reference holds until the next call, which may decode
// anew or drop the entry.
const QImage& PictureCache::Of(const doc::Picture& picture, QSize drawn) {
    Entry& entry = entries_[&picture];
    entry.last_use = ++uses_;
    // decoded_for holds the size asked for, not the image's own, so a small or undecodable picture
    // is not decoded again for the same size. A bitmap decoded for 400 x 300 serves 200 x 150, but
    // 300 x 400 is decoded anew.
    const bool covered = entry.decoded_for.isValid() &&
                         entry.decoded_for.width() >= drawn.width() &&
                         entry.decoded_for.height() >= drawn.height();
    if (covered) return entry.image;
    bytes_ -= entry.image.sizeInBytes();
    entry.image = DecodePicture(picture, drawn);
    entry.decoded_for = drawn;
    bytes_ += entry.image.sizeInBytes();
    // With 40 and 30 MiB held and 50 just added, 120 is over 96 and the one of the two used
    // longest ago goes. The current picture is passed over because its reference is returned, so
    // it stays even when it alone exceeds the budget.
    while (bytes_ > kBudgetBytes) {
        auto oldest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->first == &picture || it->second.image.isNull()) continue;
            if (oldest == entries_.end() || it->second.last_use < oldest->second.last_use)
                oldest = it;
        }
        if (oldest == entries_.end()) break;
        bytes_ -= oldest->second.image.sizeInBytes();
        entries_.erase(oldest);
    }
    return entry.image;
}

void PaintPage(QPainter& painter, const Page& page, PictureCache& pictures) {
    PaintFloats(painter, page, true, pictures);
    for (const PlacedFill& fill : page.fills) {
        painter.fillRect(fill.rect, QColor(fill.color.red, fill.color.green, fill.color.blue));
    }
    for (const PlacedPicture& picture : page.pictures) {
        PaintPicture(painter, picture.rect, *picture.picture, pictures);
    }
    for (const PlacedLines& placed : page.lines) {
        const LaidParagraph& p = *placed.paragraph;
        const bool cut = !placed.clip.isEmpty();
        const bool turned = !placed.turn.isIdentity();
        if (cut || turned) painter.save();
        // Set before the turn, since the clip is in unturned coordinates; intersecting keeps a
        // clip already on the painter.
        if (cut) painter.setClipRect(placed.clip, Qt::IntersectClip);
        // `true` combines the turn with the painter's scale instead of replacing it.
        if (turned) painter.setTransform(placed.turn, true);
        for (int k = placed.first; k < placed.last; ++k) {
            // Each line carries its own place in the layout, so origin is that of the whole
            // paragraph even when `first` is not 0: a line with top 720 shown at y 1000 needs
            // origin y 280.
            p.layout->lineAt(k).draw(&painter, placed.origin);
        }
        for (const TabLeaderRun& leader : p.leaders) {
            if (leader.line < placed.first || leader.line >= placed.last) continue;
            const ParagraphLine& line = p.lines[static_cast<size_t>(leader.line)];
            PaintLeader(painter, leader, line.top + line.baseline, placed.origin);
        }
        if (cut || turned) painter.restore();
    }
    for (const PlacedRule& rule : page.rules) {
        PaintRule(painter, rule);
    }
    PaintFloats(painter, page, false, pictures);
}

}  // namespace qb6::render
