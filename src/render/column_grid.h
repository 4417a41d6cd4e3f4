#pragma once
// The column grid of a table: every cell edge of every row, with edges closer than a
// tolerance snapped together so that neighbouring rows whose edges differ by a few twips share
// their columns. The number of columns is bounded: past the limit the tolerance grows.

#include <vector>

namespace qb6::render {

inline constexpr double kEdgeTolerance = 20;  // twips
inline constexpr int kMostColumns = 63;

class ColumnGrid {
  public:
    explicit ColumnGrid(std::vector<double> edges);
    // The grid edge that `edge` snaps to.
    double Snap(double edge) const;
    int Columns() const { return static_cast<int>(grid_.size()) - 1; }

  private:
    std::vector<double> grid_;  // ascending
};

}  // namespace qb6::render
