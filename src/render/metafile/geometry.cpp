/*
 * Builds paths from rectangles, ellipses and arcs, and composes the affine transforms that move
 * them. Curved shapes all go through AppendArc, which joins its arc to whatever the path already
 * holds. The rounded rectangle and the pie rely on that joining line for their straight edges, so
 * the order in which they append matters. Angles are parameters of the ellipse, measured after its
 * radii are scaled out.
 */
#include "render/metafile/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qb6::metafile {

// Order matters: Scaling(2, 2).Then(Translation(10, 0)) maps x = 3 to 16, while the reverse order
// gives 26.
Affine Affine::Then(const Affine& n) const {
    Affine r;
    r.m11 = m11 * n.m11 + m12 * n.m21;
    r.m12 = m11 * n.m12 + m12 * n.m22;
    r.m21 = m21 * n.m11 + m22 * n.m21;
    r.m22 = m21 * n.m12 + m22 * n.m22;
    r.dx = dx * n.m11 + dy * n.m21 + n.dx;
    r.dy = dx * n.m12 + dy * n.m22 + n.dy;
    return r;
}

// The zero test is exact, so a tiny determinant still passes; the finite test rejects overflow and
// NaN.
bool Affine::Invertible() const {
    const double det = m11 * m22 - m12 * m21;
    return std::isfinite(det) && det != 0;
}

Affine Scaling(double sx, double sy) {
    return {sx, 0, 0, sy, 0, 0};
}

Affine Translation(double dx, double dy) {
    return {1, 0, 0, 1, dx, dy};
}

void Path::CubicTo(PointF c1, PointF c2, PointF end) {
    elements.push_back({Op::kCubic, c1});
    elements.push_back({Op::kCubic, c2});
    elements.push_back({Op::kCubic, end});
}

Path Path::Transformed(const Affine& transform) const {
    Path out = *this;
    for (Element& e : out.elements) {
        // A close element carries only a placeholder point. Mapping the control points is enough
        // for curves, because an affine map of a Bézier curve is the curve of its mapped controls.
        if (e.op != Op::kClose) e.p = transform.Map(e.p);
    }
    return out;
}

Path RectanglePath(const RectF& b) {
    Path path;
    path.MoveTo({b.left, b.top});
    path.LineTo({b.right, b.top});
    path.LineTo({b.right, b.bottom});
    path.LineTo({b.left, b.bottom});
    path.Close();
    return path;
}

namespace {

// Angles in radians, counter-clockwise on a screen (y down): a point at angle a lies at
// (cx + rx·cos a, cy − ry·sin a).
PointF OnEllipse(double cx, double cy, double rx, double ry, double a) {
    return {cx + rx * std::cos(a), cy - ry * std::sin(a)};
}

// Dividing by the radii gives the ellipse parameter, not the geometric angle. In a 200 by 100 box
// at the origin, the point (200, 0) gives π/4. The point needn't lie on the ellipse, and a flat
// box gives 0 to avoid dividing by zero.
double AngleOf(const RectF& box, PointF p) {
    const double cx = (box.left + box.right) / 2;
    const double cy = (box.top + box.bottom) / 2;
    const double rx = std::abs(box.Width()) / 2;
    const double ry = std::abs(box.Height()) / 2;
    if (rx == 0 || ry == 0) return 0;
    return std::atan2(-(p.y - cy) / ry, (p.x - cx) / rx);
}

}  // namespace

void AppendArc(Path& path, const RectF& box, double start, double sweep) {
    const double cx = (box.left + box.right) / 2;
    const double cy = (box.top + box.bottom) / 2;
    const double rx = std::abs(box.Width()) / 2;
    const double ry = std::abs(box.Height()) / 2;
    const PointF first = OnEllipse(cx, cy, rx, ry, start);
    if (path.Empty()) {
        path.MoveTo(first);
    } else {
        path.LineTo(first);
    }
    // At most a quarter turn per curve keeps the approximation within 0.03 % of the radius.
    const int pieces =
        std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2))), 1, 4);
    // The sign of `sweep` carries into `step` and `k`, so a negative sweep runs clockwise. A sweep
    // of 3 radians makes two pieces of 1.5 each.
    const double step = sweep / pieces;
    // Control points lie on the end tangents at this fraction of the radius, about 0.5523 for a
    // quarter turn.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    double a = start;
    for (int i = 0; i < pieces; ++i) {
        const double b = a + step;
        const PointF p0 = OnEllipse(cx, cy, rx, ry, a);
        const PointF p3 = OnEllipse(cx, cy, rx, ry, b);
        const PointF c1{p0.x - k * rx * std::sin(a), p0.y - k * ry * std::cos(a)};
        const PointF c2{p3.x + k * rx * std::sin(b), p3.y + k * ry * std::cos(b)};
        path.CubicTo(c1, c2, p3);
        a = b;
    }
}

Path EllipsePath(const RectF& box) {
    Path path;
    AppendArc(path, box, 0, 2 * std::numbers::pi);
    path.Close();
    return path;
}

Path RoundRectPath(const RectF& b, double corner_width, double corner_height) {
    // The corner sizes are full ellipse diameters, not radii: a corner width of 20 rounds with
    // radius 10. Capping them at the box size keeps opposite corners from overlapping.
    const double w = std::min(std::abs(corner_width), std::abs(b.Width()));
    const double h = std::min(std::abs(corner_height), std::abs(b.Height()));
    const double l = std::min(b.left, b.right), r = std::max(b.left, b.right);
    const double t = std::min(b.top, b.bottom), bo = std::max(b.top, b.bottom);
    if (w <= 0 || h <= 0) return RectanglePath({l, t, r, bo});
    const double half_pi = std::numbers::pi / 2;
    Path path;
    // Corners run counter-clockwise from the top right. Each later AppendArc first draws the
    // straight edge from the previous corner, and Close supplies the right edge.
    AppendArc(path, {r - w, t, r, t + h}, 0, half_pi);
    AppendArc(path, {l, t, l + w, t + h}, half_pi, half_pi);
    AppendArc(path, {l, bo - h, l + w, bo}, 2 * half_pi, half_pi);
    AppendArc(path, {r - w, bo - h, r, bo}, 3 * half_pi, half_pi);
    path.Close();
    return path;
}

Path ArcPath(const RectF& box, PointF start, PointF end, ArcKind kind) {
    const double a = AngleOf(box, start);
    double sweep = AngleOf(box, end) - a;
    // AngleOf returns values from -π to π, so the difference can be negative: from 3π/4 to -3π/4
    // it is -3π/2, which becomes π/2.
    if (sweep <= 0) sweep += 2 * std::numbers::pi;
    Path path;
    // Starting at the centre makes AppendArc draw the first radius; Close draws the second. For a
    // chord, Close joins the arc's two ends.
    if (kind == ArcKind::kPie)
        path.MoveTo({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
    AppendArc(path, box, a, sweep);
    if (kind != ArcKind::kArc) path.Close();
    return path;
}

}  // namespace qb6::metafile
