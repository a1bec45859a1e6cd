#pragma once

#include <vector>

#include "refine/id_index.h"
#include "refine/str2_vertex.h"

// Maps the id of every vertex to its index in `vertices`, a repeated id to its last index. An
// index of the same vertices in another order is overwritten entry by entry.
inline void index_positions(const std::vector<STR2Vertex*>& vertices, IdIndex& positions) {
    for (int k = 0; k < static_cast<int>(vertices.size()); ++k) positions.assign(vertices[k]->id, k);
}
