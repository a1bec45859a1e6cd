// PointSet: the generated points.
#pragma once

#include <cstdint>
#include <vector>

// Coordinates in thousandths: a point's x (and y) is its integer value / 1000, written with three decimals.
// No two points share an x, and none share a y.
struct PointSet {
    std::vector<int64_t> x;
    std::vector<int64_t> y;
    int64_t extent = 0;  // every coordinate lies in [0, extent)

    int64_t size() const { return static_cast<int64_t>(x.size()); }
};

// Each axis is a random permutation of 0..n-1 scaled by 1000 plus a random fraction, so the integer
// parts, and with them the coordinates, are distinct per axis.
PointSet make_points(int64_t count, uint64_t seed);
