// block_id: the grid cell of a point among the cut values.
#pragma once

#include <algorithm>
#include <vector>

// The grid cell of (x, y): column = the first x cut value >= x, else the last column; row
// likewise within that column's y cut values; block = column * ny + row. A coordinate equal to a
// cut value belongs to the lower cell; a NaN compares false and lands in the last column or row.
inline int block_id(double x, double y, const std::vector<double>& xsplit,
                    const std::vector<std::vector<double>>& ysplit, int nx, int ny) {
    const int cols = std::min(nx, static_cast<int>(xsplit.size()));
    int column = nx - 1;
    for (int i = 0; i < cols; ++i)
        if (x <= xsplit[i]) {
            column = i;
            break;
        }
    int row = ny - 1;
    if (column < static_cast<int>(ysplit.size())) {
        const std::vector<double>& cuts = ysplit[column];
        const int rows = std::min(ny, static_cast<int>(cuts.size()));
        for (int j = 0; j < rows; ++j)
            if (y <= cuts[j]) {
                row = j;
                break;
            }
    }
    return column * ny + row;
}
