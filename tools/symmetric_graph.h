// SymmetricGraph: the undirected graph of the nearest-neighbour links.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/nearest_neighbours.h"

// Undirected graph of the nearest-neighbour links: u and v are adjacent, once, when either lists the other.
// A vertex lists its own nearest neighbours first (nearest first), then the vertices that chose it, by index.
struct SymmetricGraph {
    std::vector<int64_t> offset;  // n + 1
    std::vector<int32_t> adjacent;

    int64_t vertex_count() const { return static_cast<int64_t>(offset.size()) - 1; }
    int64_t entry_count() const { return static_cast<int64_t>(adjacent.size()); }
};

SymmetricGraph make_symmetric(const NearestNeighbours& nearest, int64_t vertex_count, int threads);
