/*
 * Turns the mapping mode, window and viewport of a device context into the affine transform from
 * logical to device units.
 */
#include "render/metafile/device_context.h"

#include <cmath>

namespace qb6::metafile {

Affine DeviceContext::PageTransform(double device_per_mm) const {
    double sx = 1, sy = 1;
    switch (map_mode) {
        case MapMode::kText:
            break;
        case MapMode::kLoMetric:
            // In the metric, English and twips modes a unit has a fixed length and y grows
            // upwards, hence the negative sy.
            sx = 0.1 * device_per_mm;
            sy = -sx;
            break;
        case MapMode::kHiMetric:
            sx = 0.01 * device_per_mm;
            sy = -sx;
            break;
        case MapMode::kLoEnglish:
            sx = 0.254 * device_per_mm;
            sy = -sx;
            break;
        case MapMode::kHiEnglish:
            sx = 0.0254 * device_per_mm;
            sy = -sx;
            break;
        case MapMode::kTwips:
            sx = 25.4 / 1440 * device_per_mm;
            sy = -sx;
            break;
        case MapMode::kIsotropic:
        case MapMode::kAnisotropic:
            // With a zero window extent the scale stays 1, since dividing by it gives no finite
            // factor.
            if (window_ext.x != 0 && window_ext.y != 0) {
                sx = viewport_ext.x / window_ext.x;
                sy = viewport_ext.y / window_ext.y;
            }
            if (map_mode == MapMode::kIsotropic) {
                // Both axes take the smaller magnitude and keep their own direction: 2 and -3
                // become 2 and -2.
                const double s = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(s, sx);
                sy = std::copysign(s, sy);
            }
            break;
    }
    return Translation(-window_org.x, -window_org.y)
        .Then(Scaling(sx, sy))
        .Then(Translation(viewport_org.x, viewport_org.y));
}

}  // namespace qb6::metafile
