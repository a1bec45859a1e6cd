#pragma once

#include <vector>

#include "refine/str2_block.h"
#include "refine/str2_vertex.h"

// Breadth-first search inside every block over the in-block entries (0 .. split, third field =
// neighbour index): each piece gets the next number from first_number on, in the order of its
// first vertex. Entries pointing outside their block are not followed. Returns the next unused
// number. The ordering of each block's range by piece is left to the caller, as moved_to:
// the vertex at index i goes to index moved_to[i] (the pieces in order, each in the order of
// its search).
int relabel_blocks(const std::vector<STR2Vertex*>& vertices, const std::vector<STR2Block*>& blocks, int first_number,
                   std::vector<int>& moved_to);
