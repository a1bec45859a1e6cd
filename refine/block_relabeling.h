#pragma once

#include <vector>

#include "refine/str2_block.h"
#include "refine/str2_vertex.h"

// Breadth-first search inside every block over the in-block entries (0 .. split, third field =
// neighbour index): each piece gets the next number from first_number on, in the order of its
// first vertex, and each block's range is then ordered by piece. Entries pointing outside their
// block are not followed. Returns the next unused number.
int relabel_blocks(std::vector<STR2Vertex*>& vertices, const std::vector<STR2Block*>& blocks, int first_number);
