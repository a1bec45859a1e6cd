#pragma once

#include <vector>

#include "refine/id_index.h"
#include "refine/str2_block.h"
#include "refine/str2_vertex.h"

// Puts every vertex's in-block entries first and sets split to the last of them. An entry is
// in-block when it names the vertex's own block and a vertex of this worker; its third field
// then becomes that vertex's index in `positions` (see index_positions). Other entries keep
// their fields and their order.
void split_edges(const std::vector<STR2Vertex*>& vertices, const std::vector<STR2Block*>& blocks,
                 const IdIndex& positions);

// In-block neighbours live here: their entries address this worker again.
void restore_worker_field(const std::vector<STR2Vertex*>& vertices, int me);
