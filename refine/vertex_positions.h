#pragma once

#include <vector>

#include "runtime/id_table.h"
#include "refine/str2_vertex.h"

// Maps the id of every vertex to its index in `vertices`, a repeated id to its last index. An
// index of the same vertices in another order is overwritten entry by entry. True when no id
// was there before.
inline bool index_positions(const std::vector<STR2Vertex*>& vertices, IdTable& positions) {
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
