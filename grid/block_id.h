// block_id: the grid cell of a point among the cut values.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace block_id_detail {
// The cell along one axis: the first of the first `count` (at most 32) cut values that is >=
// value, else `last`. Every comparison is made and kept in a bit, so that no branch depends on
// where the value falls.
inline int cell(double value, const std::vector<double>& cuts, int count, int last) {
    std::uint32_t at_or_above = 0;
    for (int i = 0; i < count; ++i) at_or_above |= static_cast<std::uint32_t>(value <= cuts[i]) << i;
    return at_or_above != 0 ? __builtin_ctz(at_or_above) : last;
}
}  // namespace block_id_detail

// The grid cell of (x, y): column = the first x cut value >= x, else the last column; row
// likewise within that column's y cut values; block = column * ny + row. A coordinate equal to a
// cut value belongs to the lower cell; a NaN compares false and lands in the last column or row.
// nx and ny are at most 32.
inline int block_id(double x, double y, const std::vector<double>& xsplit,
                    const std::vector<std::vector<double>>& ysplit, int nx, int ny) {
    const int column = block_id_detail::cell(x, xsplit, std::min(nx, static_cast<int>(xsplit.size())), nx - 1);
    int row = ny - 1;
    if (column < static_cast<int>(ysplit.size())) {
        const std::vector<double>& cuts = ysplit[column];
        row = block_id_detail::cell(y, cuts, std::min(ny, static_cast<int>(cuts.size())), ny - 1);
    }
    return column * ny + row;
}
