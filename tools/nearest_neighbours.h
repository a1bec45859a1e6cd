// NearestNeighbours: the k nearest neighbours of every point.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/point_set.h"

// For every point its k nearest other points (k = min(requested, n - 1)), nearest first, ties by index.
// Row i of the result is entries [i * k, (i + 1) * k).
struct NearestNeighbours {
    int k = 0;
    std::vector<int32_t> index;

    const int32_t* row(int64_t point) const { return index.data() + point * k; }
};

NearestNeighbours find_nearest_neighbours(const PointSet& points, int requested, int threads);
