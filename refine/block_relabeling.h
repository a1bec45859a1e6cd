// relabel_blocks: the breadth-first search that numbers the connected pieces of every block.
#pragma once

#include <vector>

#include "refine/in_block_adjacency.h"
#include "refine/str2_block.h"
#include "refine/str2_vertex.h"

// Breadth-first search inside every block over its in-block neighbours (see split_edges): each
// piece gets the next number from first_number on, in the order of its first vertex, as the
// new_blk_id of its vertices. Returns the next unused number. The ordering of each block's
// range by piece is left to the caller, as moved_to: the vertex at index i goes to index
// moved_to[i] (the pieces in order, each in the order of its search).
int relabel_blocks(const std::vector<STR2Vertex*>& vertices, const std::vector<STR2Block*>& blocks,
                   const InBlockAdjacency& adjacency, int first_number, std::vector<int>& moved_to);
