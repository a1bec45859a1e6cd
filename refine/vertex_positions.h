// VertexPositions: vertex id to index in the worker's vertices.
#pragma once

#include <vector>

#include "refine/str2_vertex.h"
#include "runtime/id_table.h"

// Vertex id -> index of the vertex in the worker's vertices, looked up on the hottest paths.
using VertexPositions = IdTable<IdTableLoad::kHalf>;

// Maps the id of every vertex to its index in `vertices`, a repeated id to its last index. An
// index of the same vertices in another order is overwritten entry by entry. True when no id
// was there before.
inline bool index_positions(const std::vector<STR2Vertex*>& vertices, VertexPositions& positions) {
    // Slots are asked for this many vertices ahead, so that their cache misses overlap.
    constexpr int kLookAhead = 16;
    const int n = static_cast<int>(vertices.size());
    bool all_new = true;
    for (int k = 0; k < n; ++k) {
        if (k + kLookAhead < n) positions.prefetch(vertices[k + kLookAhead]->id);
        all_new &= positions.assign(vertices[k]->id, k);
    }
    return all_new;
}
