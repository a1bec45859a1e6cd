// The split of every vertex's entries into in-block and out-block ones, and their aim.
#pragma once

#include <vector>

#include "refine/in_block_adjacency.h"
#include "refine/str2_block.h"
#include "refine/str2_vertex.h"
#include "refine/vertex_positions.h"

// Puts every vertex's in-block entries first and sets split to the last of them. An entry is
// in-block when it names the vertex's own block and a vertex of this worker; its third field
// then becomes that vertex's index in `positions` (see index_positions). Other entries keep
// their fields and their order. Fills adjacency with every in-block neighbour that lies in the
// vertex's own run of its block, the only ones the breadth-first search follows.
void split_edges(const std::vector<STR2Vertex*>& vertices, const std::vector<STR2Block*>& blocks,
                 const VertexPositions& positions, InBlockAdjacency& adjacency);

// In-block neighbours live on this worker, so their messages go straight to an index: the third
// field of every in-block entry, the neighbour's index before superstep 1 ordered `vertices`,
// becomes the index at which vid_to_pos now finds the neighbour's id. With distinct ids that is
// where the ordering moved the neighbour (moved_to); when ids repeat it is looked up.
void aim_in_block_entries(const std::vector<STR2Vertex*>& vertices, const std::vector<int>& moved_to, bool ids_repeat,
                          const VertexPositions& vid_to_pos);
