#include "render/column_grid.h"

#include <algorithm>
#include <cmath>

namespace qb6::render {

namespace {

// Edges in ascending order, each cluster of edges within `tolerance` of its first one kept as
// that first edge.
std::vector<double> Clusters(const std::vector<double>& sorted, double tolerance) {
    std::vector<double> grid;
    for (double edge : sorted) {
        if (grid.empty() || edge - grid.back() > tolerance) grid.push_back(edge);
    }
    return grid;
}

}  // namespace

ColumnGrid::ColumnGrid(std::vector<double> edges) {
    std::sort(edges.begin(), edges.end());
    double tolerance = kEdgeTolerance;
    grid_ = Clusters(edges, tolerance);
    while (static_cast<int>(grid_.size()) > kMostColumns + 1) {
        tolerance *= 2;
        grid_ = Clusters(edges, tolerance);
    }
}

double ColumnGrid::Snap(double edge) const {
    if (grid_.empty()) return edge;
    auto it = std::upper_bound(grid_.begin(), grid_.end(), edge);
    if (it == grid_.begin()) return *it;
    const double below = *std::prev(it);
    if (it == grid_.end()) return below;
    // An edge belongs to the cluster that starts at or before it, unless the next grid edge is
    // nearer (edges past the cluster's reach start a cluster of their own).
    return std::abs(*it - edge) < std::abs(edge - below) ? *it : below;
}

}  // namespace qb6::render
