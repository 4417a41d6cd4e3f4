#include "render/metafile/painter_canvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPen>
#include <cmath>

#include "render/metafile/metafile.h"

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
            return QBrush(ToQColor(brush.color), kHatches[static_cast<int>(brush.hatch)]);
        }
        case Style::kSolid:
            break;
    }
    return QBrush(ToQColor(brush.color));
}

}  // namespace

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
    painter_.setTransform(QTransform(t.m11, t.m12, t.m21, t.m22, t.dx, t.dy) * base_);
}

void PainterCanvas::SetClip(const std::vector<metafile::ClipOperation>& clip) {
    // Back to the frame's clip, then the picture's own clip on top of it.
    painter_.restore();
    painter_.save();
    if (clip.empty()) return;
    using Kind = metafile::ClipOperation::Kind;
    QPainterPath region;
    bool everything = true;
    for (const auto& op : clip) {
        const QPainterPath shape = ToQPath(op.path);
        QPainterPath all;
        all.addRect(frame_);
        const QPainterPath current = everything ? all : region;
        switch (op.kind) {
            case Kind::kIntersect:
            case Kind::kReplace:
                region = current.intersected(shape);
                break;
            case Kind::kExclude:
                region = current.subtracted(shape);
                break;
            case Kind::kUnite:
                region = everything ? all : current.united(shape);
                break;
            case Kind::kReset:
                region = all;
                break;
        }
        everything = false;
    }
    painter_.setTransform(base_);
    painter_.setClipPath(region, Qt::IntersectClip);
}

void PainterCanvas::DrawPath(const metafile::Path& path, const metafile::DrawState& state,
                             bool fill, bool stroke) {
    QPainterPath q = ToQPath(path);
    q.setFillRule(state.fill_rule == metafile::FillRule::kWinding ? Qt::WindingFill
                                                                  : Qt::OddEvenFill);
    UseTransform(state.transform);
    painter_.setBackgroundMode(state.opaque_background ? Qt::OpaqueMode : Qt::TransparentMode);
    painter_.setBackground(ToQColor(state.background));
    painter_.setPen(stroke ? ToQPen(state.pen) : QPen(Qt::NoPen));
    painter_.setBrush(fill ? ToQBrush(state.brush) : QBrush(Qt::NoBrush));
    painter_.drawPath(q);
}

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
    if (run.font.height > 0) em = em * kShapingSize / (metrics.ascent() + metrics.descent());
    if (em == 0) em = 12;
    const double scale = em / kShapingSize;
    double stretch = 1;
    if (run.font.width > 0 && metrics.averageCharWidth() > 0) {
        stretch = run.font.width / (metrics.averageCharWidth() * scale);
    }
    const QString text = QString::fromStdU16String(run.text);
    double width = 0;
    for (double a : run.advances)
        width += a;
    width = run.advances.empty() ? metrics.horizontalAdvance(text) : width / scale / stretch;

    const metafile::Affine& t = run.transform;
    UseTransform(t);
    painter_.translate(run.reference.x, run.reference.y);
    if (t.m11 * t.m22 - t.m12 * t.m21 < 0) painter_.scale(1, -1);
    painter_.rotate(-run.font.escapement / 10);
    painter_.scale(scale * stretch, scale);

    double x = run.horizontal == metafile::TextRun::kCenter  ? -width / 2
               : run.horizontal == metafile::TextRun::kRight ? -width
                                                             : 0;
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
    painter_.scale(target.Width() / sw, target.Height() / sh);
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
    const QImage image = ToQImage(bitmap);
    painter_.drawImage(
        QRectF(from.left() - std::min(source.left, source.right),
               from.top() - std::min(source.top, source.bottom), from.width(), from.height()),
        image, from);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

bool DrawMetafile(QPainter& painter, const QRectF& target, std::string_view bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (metafile::KindOf(data, bytes.size()) == metafile::MetafileKind::kNone) return false;
    PainterCanvas canvas(painter, target);
    metafile::PlayMetafile(data, bytes.size(), canvas,
                           {target.left(), target.top(), target.right(), target.bottom()});
    return true;
}

}  // namespace qb6::render
