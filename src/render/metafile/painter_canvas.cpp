/*
 * Draws WMF and EMF pictures with a QPainter. DrawMetafile checks the format, fetches the work
 * limits and hands a PainterCanvas to the player, which calls back with clips, paths, texts and
 * bitmaps. Drawing calls set their transform afresh through UseTransform, on top of the one the
 * painter had at the start, while the clip is kept in output coordinates and rebuilt by ApplyClip.
 * That rebuilding relies on two nested painter saves, opened by the constructor and closed by the
 * destructor, so saves and restores must stay balanced in between.
 */
#include "render/metafile/painter_canvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPen>
#include <cmath>
#include <optional>

#include "render/metafile/metafile.h"
#include "render/units.h"

namespace qb6::render {

namespace {

// Text is shaped at this pixel size and scaled to the font's height.
constexpr double kShapingSize = 256;

QColor ToQColor(metafile::Color c) {
    return QColor(c.red, c.green, c.blue, c.alpha);
}

QPainterPath ToQPath(const metafile::Path& path) {
    QPainterPath out;
    const auto& e = path.elements;
    for (size_t i = 0; i < e.size(); ++i) {
        switch (e[i].op) {
            case metafile::Path::Op::kMove:
                out.moveTo(e[i].p.x, e[i].p.y);
                break;
            case metafile::Path::Op::kLine:
                out.lineTo(e[i].p.x, e[i].p.y);
                break;
            case metafile::Path::Op::kCubic:
                // A curve takes three consecutive elements, two control points and the end point;
                // one cut short by the end of the path is dropped.
                if (i + 2 < e.size()) {
                    out.cubicTo(e[i].p.x, e[i].p.y, e[i + 1].p.x, e[i + 1].p.y, e[i + 2].p.x,
                                e[i + 2].p.y);
                }
                i += 2;
                break;
            case metafile::Path::Op::kClose:
                out.closeSubpath();
                break;
        }
    }
    return out;
}

QPen ToQPen(const metafile::Pen& pen) {
    if (pen.style == metafile::Pen::Style::kNone) return QPen(Qt::NoPen);
    QPen out(ToQColor(pen.color));
    out.setWidthF(pen.width);
    // Qt draws a cosmetic pen of width 0 one device pixel wide at any scale; other widths are
    // logical units and scale with the transform.
    out.setCosmetic(pen.width == 0);
    switch (pen.style) {
        case metafile::Pen::Style::kDash:
            out.setStyle(Qt::DashLine);
            break;
        case metafile::Pen::Style::kDot:
            out.setStyle(Qt::DotLine);
            break;
        case metafile::Pen::Style::kDashDot:
            out.setStyle(Qt::DashDotLine);
            break;
        case metafile::Pen::Style::kDashDotDot:
            out.setStyle(Qt::DashDotDotLine);
            break;
        default:
            break;
    }
    out.setCapStyle(pen.cap == metafile::Pen::Cap::kFlat     ? Qt::FlatCap
                    : pen.cap == metafile::Pen::Cap::kSquare ? Qt::SquareCap
                                                             : Qt::RoundCap);
    out.setJoinStyle(pen.join == metafile::Pen::Join::kBevel   ? Qt::BevelJoin
                     : pen.join == metafile::Pen::Join::kMiter ? Qt::MiterJoin
                                                               : Qt::RoundJoin);
    return out;
}

QImage ToQImage(const metafile::Bitmap& bitmap) {
    QImage image(bitmap.width, bitmap.height, QImage::Format_ARGB32);
    for (int y = 0; y < bitmap.height; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
        // Source rows are packed, so in a bitmap 5 wide row 2 starts at pixel 10. The cast makes
        // the product a size_t before it can overflow an int.
        const uint32_t* row = bitmap.pixels.data() + static_cast<size_t>(y) * bitmap.width;
        std::copy(row, row + bitmap.width, line);
    }
    return image;
}

QBrush ToQBrush(const metafile::Brush& brush) {
    using Style = metafile::Brush::Style;
    switch (brush.style) {
        case Style::kNone:
            return QBrush(Qt::NoBrush);
        case Style::kPattern:
            if (brush.pattern) return QBrush(ToQImage(*brush.pattern));
            return QBrush(ToQColor(brush.color));
        case Style::kHatch: {
            static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                          Qt::FDiagPattern, Qt::BDiagPattern,
                                                          Qt::CrossPattern, Qt::DiagCrossPattern};
            // The hatch's enum value is the index, so the table must keep the enum's order and
            // cover its values.
            return QBrush(ToQColor(brush.color), kHatches[static_cast<int>(brush.hatch)]);
        }
        case Style::kSolid:
            break;
    }
    return QBrush(ToQColor(brush.color));
}

}  // namespace

// The first save keeps the caller's state, the second the state with the frame's clip. ApplyClip
// pops and pushes just the second, so the picture's clip can grow again but not past the frame.
PainterCanvas::PainterCanvas(QPainter& painter, const QRectF& frame)
    : painter_(painter), base_(painter.transform()), frame_(frame) {
    painter_.save();
    painter_.setClipRect(frame_, Qt::IntersectClip);
    painter_.save();
}

PainterCanvas::~PainterCanvas() {
    painter_.restore();
    painter_.restore();
}

void PainterCanvas::UseTransform(const metafile::Affine& t) {
    // Qt applies the left factor first: `t`, then the painter's starting transform. setTransform
    // replaces the old matrix, so the shifts and scales of an earlier text or bitmap don't add up.
    painter_.setTransform(QTransform(t.m11, t.m12, t.m21, t.m22, t.dx, t.dy) * base_);
}

uint64_t PainterCanvas::Clip(const metafile::ClipOperation& op) {
    using Kind = metafile::ClipOperation::Kind;
    QPainterPath all;
    all.addRect(frame_);
    // An unlimited clip has no path, so the frame stands in for it: excluding a shape from
    // `everything` gives the frame less that shape.
    const QPainterPath current = clip_.everything ? all : clip_.region;
    switch (op.kind) {
        case Kind::kIntersect:
            clip_.region = current.intersected(ToQPath(op.path));
            break;
        case Kind::kReplace:
            clip_.region = all.intersected(ToQPath(op.path));
            break;
        case Kind::kExclude:
            clip_.region = current.subtracted(ToQPath(op.path));
            break;
        case Kind::kUnite:
            if (!clip_.everything) clip_.region = current.united(ToQPath(op.path));
            break;
        case Kind::kReset:
            clip_ = ClipRegion();
            // Returns before the line below, which would clear the `everything` that the reset has
            // just set.
            return ApplyClip();
    }
    clip_.everything = clip_.everything && op.kind == Kind::kUnite;
    return ApplyClip();
}

void PainterCanvas::SaveClip() {
    saved_clips_.push_back(clip_);
}

uint64_t PainterCanvas::RestoreClip(size_t levels) {
    if (levels == 0 || levels > saved_clips_.size()) return 0;
    // Levels count from the newest save: with three saved and `levels` 2, entry 1 is restored,
    // entries 1 and 2 are dropped and entry 0 stays.
    const size_t index = saved_clips_.size() - levels;
    clip_ = std::move(saved_clips_[index]);
    saved_clips_.resize(index);
    return ApplyClip();
}

// The element count returned is what Playback charges as work. Intersecting can't widen a clip,
// hence the step back to the saved state; it also resets pen, brush and transform, so drawing
// methods must set what they need themselves.
uint64_t PainterCanvas::ApplyClip() {
    // Back to the frame's clip, then the picture's own clip on top of it.
    painter_.restore();
    painter_.save();
    if (clip_.everything) return 0;
    // setClipPath reads its path through the current transform, and the region is in output
    // coordinates.
    painter_.setTransform(base_);
    painter_.setClipPath(clip_.region, Qt::IntersectClip);
    return static_cast<uint64_t>(clip_.region.elementCount());
}

// Gives nullopt when the path is to be drawn uncut, and an empty path when no line reaches the
// frame. Curves come back as short straight lines. The result suits a pen but no brush, as cutting
// opens closed figures.
std::optional<QPainterPath> PainterCanvas::CutToFrame(const QPainterPath& path,
                                                      const metafile::Affine& t,
                                                      double width) const {
    const QTransform to_output(t.m11, t.m12, t.m21, t.m22, t.dx, t.dy);
    bool invertible = false;
    const QTransform to_logical = to_output.inverted(&invertible);
    if (!invertible) return std::nullopt;
    // What can show: the frame in logical units, widened by the pen and its joins.
    const double margin = 2 * std::abs(width) + 1;
    const QRectF room = to_logical.mapRect(frame_).adjusted(-margin, -margin, margin, margin);
    if (room.contains(path.controlPointRect())) return std::nullopt;
    QPainterPath cut;
    for (const QPolygonF& figure : path.toSubpathPolygons()) {
        bool drawing = false;
        for (qsizetype i = 1; i < figure.size(); ++i) {
            // Liang–Barsky: the part of the segment inside `room`.
            QPointF a = figure[i - 1], b = figure[i];
            // Points of the segment are a + d * t, and each edge demands p * t <= q: a negative p
            // raises t0, a positive one lowers t1. With `room` from x 0 to 10, a.x -10 and b.x 30,
            // the left edge gives t0 = -10 / -40 = 0.25 and the right edge t1 = 20 / 40 = 0.5,
            // which leaves x from 0 to 10.
            const QPointF d = b - a;
            double t0 = 0, t1 = 1;
            const double p[4] = {-d.x(), d.x(), -d.y(), d.y()};
            const double q[4] = {a.x() - room.left(), room.right() - a.x(), a.y() - room.top(),
                                 room.bottom() - a.y()};
            bool inside = true;
            for (int k = 0; k < 4 && inside; ++k) {
                if (p[k] == 0) {
                    // Parallel to this edge, so the whole segment is on its inner side or none of
                    // it.
                    inside = q[k] >= 0;
                } else if (p[k] < 0) {
                    t0 = std::max(t0, q[k] / p[k]);
                } else {
                    t1 = std::min(t1, q[k] / p[k]);
                }
            }
            if (!inside || t0 > t1) {
                drawing = false;
                continue;
            }
            const QPointF from = a + d * t0, to = a + d * t1;
            // Carries the figure on if the last segment ended inside, which keeps the pen's joins
            // at the corners.
            if (!drawing || t0 > 0) cut.moveTo(from);
            cut.lineTo(to);
            drawing = t1 >= 1;
        }
    }
    return cut;
}

void PainterCanvas::DrawPath(const metafile::Path& path, const metafile::DrawState& state,
                             bool fill, bool stroke) {
    QPainterPath q = ToQPath(path);
    q.setFillRule(state.fill_rule == metafile::FillRule::kWinding ? Qt::WindingFill
                                                                  : Qt::OddEvenFill);
    UseTransform(state.transform);
    // In opaque mode Qt fills the gaps of dashed lines and hatches with the background colour.
    painter_.setBackgroundMode(state.opaque_background ? Qt::OpaqueMode : Qt::TransparentMode);
    painter_.setBackground(ToQColor(state.background));
    // A line far past the frame costs the painter its whole length under a wide pen: the
    // outline is drawn cut to the frame, the filling as it is.
    const std::optional<QPainterPath> outline =
        stroke ? CutToFrame(q, state.transform, state.pen.width) : std::nullopt;
    if (!outline) {
        painter_.setPen(stroke ? ToQPen(state.pen) : QPen(Qt::NoPen));
        painter_.setBrush(fill ? ToQBrush(state.brush) : QBrush(Qt::NoBrush));
        painter_.drawPath(q);
        return;
    }
    // The filling goes first so that the outline lies over it, as in the single drawPath call
    // above.
    if (fill) {
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(ToQBrush(state.brush));
        painter_.drawPath(q);
    }
    painter_.setPen(ToQPen(state.pen));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPath(*outline);
}

// Lays the text out in shaping units, 256 to the em, and lets the painter's scale bring it to
// size. The returned width is in logical units again, for Playback::Text to move its current
// position.
double PainterCanvas::DrawText(const metafile::TextRun& run) {
    QFont font(QString::fromStdString(run.font.family));
    font.setPixelSize(static_cast<int>(kShapingSize));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(run.font.weight, 1, 1000)));
    font.setItalic(run.font.italic);
    font.setUnderline(run.font.underline);
    font.setStrikeOut(run.font.strike_out);
    const QFontMetricsF metrics(font);
    // A negative height is the character height (em), a positive one the cell height.
    double em = std::abs(run.font.height);
    // If ascent and descent add up to 320, a cell height of 20 gives an em of 20 * 256 / 320 = 16.
    if (run.font.height > 0) em = em * kShapingSize / (metrics.ascent() + metrics.descent());
    // Also keeps `scale` from being 0, as it is a divisor below.
    if (em == 0) em = 12;
    const double scale = em / kShapingSize;
    double stretch = 1;
    if (run.font.width > 0 && metrics.averageCharWidth() > 0) {
        // With an average character of 128 and a scale of 1/16, the natural width is 8, so a
        // wanted width of 12 gives 1.5.
        stretch = run.font.width / (metrics.averageCharWidth() * scale);
    }
    const QString text = QString::fromStdU16String(run.text);
    double width = 0;
    for (double a : run.advances)
        width += a;
    // Advances are divided by the scales the painter will apply: a sum of 24 at scale 1/16 and
    // stretch 1 becomes 384.
    width = run.advances.empty() ? metrics.horizontalAdvance(text) : width / scale / stretch;

    const metafile::Affine& t = run.transform;
    UseTransform(t);
    painter_.translate(run.reference.x, run.reference.y);
    // A negative determinant means the transform mirrors, as with a y axis pointing up; a second
    // flip keeps the glyphs readable.
    if (t.m11 * t.m22 - t.m12 * t.m21 < 0) painter_.scale(1, -1);
    // Escapement is in tenths of a degree counterclockwise, while Qt turns clockwise: 900 becomes
    // -90. Points pass through these calls last to first, so text is scaled, turned, flipped, then
    // moved.
    painter_.rotate(-run.font.escapement / 10);
    painter_.scale(scale * stretch, scale);

    double x = run.horizontal == metafile::TextRun::kCenter  ? -width / 2
               : run.horizontal == metafile::TextRun::kRight ? -width
                                                             : 0;
    // y grows downwards: a reference at the top puts the baseline one ascent below it, one at the
    // bottom puts it a descent above.
    const double baseline = run.vertical == metafile::TextRun::kTop      ? metrics.ascent()
                            : run.vertical == metafile::TextRun::kBottom ? -metrics.descent()
                                                                         : 0;
    if (run.opaque_background) {
        painter_.fillRect(QRectF(x, baseline - metrics.ascent(), width, metrics.height()),
                          ToQColor(run.background));
    }
    painter_.setFont(font);
    painter_.setPen(ToQColor(run.color));
    if (run.advances.empty()) {
        painter_.drawText(QPointF(x, baseline), text);
    } else {
        for (size_t i = 0; i < run.text.size(); ++i) {
            painter_.drawText(QPointF(x, baseline), QString(QChar(run.text[i])));
            if (i < run.advances.size()) x += run.advances[i] / scale / stretch;
        }
    }
    return width * scale * stretch;
}

void PainterCanvas::DrawBitmap(const metafile::Bitmap& bitmap, const metafile::RectF& source,
                               const metafile::RectF& target, const metafile::Affine& transform,
                               Blend blend) {
    const QRectF all(0, 0, bitmap.width, bitmap.height);
    QRectF from =
        QRectF(QPointF(source.left, source.top), QPointF(source.right, source.bottom)).normalized();
    from = from.intersected(all);
    if (from.isEmpty() || target.Width() == 0 || target.Height() == 0) return;
    const double sw = std::abs(source.Width()), sh = std::abs(source.Height());
    if (sw == 0 || sh == 0) return;
    UseTransform(transform);
    painter_.translate(target.left, target.top);
    // From here one unit is one source pixel: 100 pixels onto a target of 50 give a scale of 0.5.
    // A negative target extent keeps its sign and mirrors the bitmap.
    painter_.scale(target.Width() / sw, target.Height() / sh);
    // For opaque colours with channels of 0 or 255, Multiply, Lighten and Difference give the same
    // result as bitwise AND, OR and XOR; values in between are approximated.
    switch (blend) {
        case Blend::kAnd:
            painter_.setCompositionMode(QPainter::CompositionMode_Multiply);
            break;
        case Blend::kPaint:
            painter_.setCompositionMode(QPainter::CompositionMode_Lighten);
            break;
        case Blend::kInvert:
            painter_.setCompositionMode(QPainter::CompositionMode_Difference);
            break;
        case Blend::kCopy:
            break;
    }
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    // With a source from -10 to 90 on a bitmap 100 wide, `from` is 0 to 90 and `to` starts at 10,
    // so cutting the source doesn't shift what is left.
    const QRectF to(from.left() - std::min(source.left, source.right),
                    from.top() - std::min(source.top, source.bottom), from.width(), from.height());
    // Not more pixels than the bitmap covers on the device, at no more than kPictureDpi: a PDF
    // would otherwise keep every pixel of the bitmap.
    const QSizeF covered = painter_.deviceTransform().mapRect(to).size();
    const QPaintDevice* device = painter_.device();
    const double dpi = device ? std::max(1, device->logicalDpiX()) : kPictureDpi;
    // On a device of twice kPictureDpi, 1000 covered pixels count as 500. The minimum with the
    // size of `from` rules out enlarging here.
    const QSize wanted(static_cast<int>(std::ceil(std::min(
                           covered.width() * std::min(1.0, kPictureDpi / dpi), from.width()))),
                       static_cast<int>(std::ceil(std::min(
                           covered.height() * std::min(1.0, kPictureDpi / dpi), from.height()))));
    QImage image = ToQImage(bitmap);
    if (wanted.width() < from.width() || wanted.height() < from.height()) {
        // Cropping before scaling keeps pixels outside `from` from bleeding into its edges. The
        // new image holds just that part, so `from` restarts at 0, while `to` stays in source
        // units.
        image = image.copy(from.toAlignedRect())
                    .scaled(wanted.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio,
                            Qt::SmoothTransformation);
        from = QRectF(QPointF(0, 0), QSizeF(image.size()));
    }
    painter_.drawImage(to, image, from);
    // Paths and texts set no composition mode, so a blend left in force would apply to them too.
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

bool DrawMetafile(QPainter& painter, const QRectF& target, std::string_view bytes,
                  metafile::DocumentWork* document) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (metafile::KindOf(data, bytes.size()) == metafile::MetafileKind::kNone) return false;
    // The address of the bytes identifies the picture to DocumentWork, so it must stay the same up
    // to Spend and for later redraws.
    const metafile::PlaybackLimits limits =
        document ? document->LimitsFor(bytes.data()) : metafile::PlaybackLimits{};
    metafile::Work used;
    PainterCanvas canvas(painter, target);
    metafile::PlayMetafile(data, bytes.size(), canvas,
                           {target.left(), target.top(), target.right(), target.bottom()}, limits,
                           &used);
    if (document) document->Spend(bytes.data(), used);
    return true;
}

}  // namespace qb6::render
