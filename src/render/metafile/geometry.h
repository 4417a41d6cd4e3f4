#pragma once
// Plain geometry of metafile playback: points, affine transforms and paths of lines and cubic
// Bézier curves. Ellipses and arcs become Bézier curves here, so that a canvas only draws paths.

#include <cstddef>
#include <vector>

namespace qb6::metafile {

struct PointF {
    double x = 0;
    double y = 0;
};

struct RectF {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
};

// x' = m11·x + m21·y + dx, y' = m12·x + m22·y + dy (the layout of the metafiles' XFORM).
struct Affine {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    PointF Map(PointF p) const { return {m11 * p.x + m21 * p.y + dx, m12 * p.x + m22 * p.y + dy}; }
    // First this, then `next`.
    Affine Then(const Affine& next) const;
    bool Invertible() const;
};

Affine Scaling(double sx, double sy);
Affine Translation(double dx, double dy);

struct Path {
    enum class Op { kMove, kLine, kCubic, kClose };
    struct Element {
        Op op;
        PointF p;
    };
    std::vector<Element> elements;  // a cubic takes three elements: two controls and the end

    void MoveTo(PointF p) { elements.push_back({Op::kMove, p}); }
    void LineTo(PointF p) { elements.push_back({Op::kLine, p}); }
    void CubicTo(PointF c1, PointF c2, PointF end);
    void Close() { elements.push_back({Op::kClose, {}}); }
    bool Empty() const { return elements.empty(); }
    Path Transformed(const Affine& transform) const;
    void Append(const Path& other) {
        elements.insert(elements.end(), other.elements.begin(), other.elements.end());
    }
};

// Appends a figure through `count` points, each the result of `next()`: a move to the first,
// lines to the others, closed when `close` is set.
template <typename Next>
void AppendFigure(Path& path, size_t count, bool close, Next next) {
    for (size_t i = 0; i < count; ++i) {
        const PointF p = next();
        if (i == 0) {
            path.MoveTo(p);
        } else {
            path.LineTo(p);
        }
    }
    if (close && count > 0) path.Close();
}

// The closed outline of a rectangle and of an ellipse inscribed in a box.
Path RectanglePath(const RectF& box);
Path EllipsePath(const RectF& box);
Path RoundRectPath(const RectF& box, double corner_width, double corner_height);

// The part of the ellipse inscribed in `box` from the ray towards `start` counter-clockwise (as
// seen on a screen, y down) to the ray towards `end`; the same rays give the whole ellipse.
enum class ArcKind { kArc, kChord, kPie };
Path ArcPath(const RectF& box, PointF start, PointF end, ArcKind kind);

// Appends the arc to `path` starting with a line (or a move when `path` is empty).
void AppendArc(Path& path, const RectF& box, double start_angle, double sweep_angle);

}  // namespace qb6::metafile
