// form_blocks: one block per run of vertices with equal round-1 block id.
#pragma once

#include <vector>

#include "refine/str2_block.h"
#include "refine/str2_vertex.h"

// Appends one block per run of consecutive vertices with equal blk_id; the first vertex always
// opens a block, whatever its id.
void form_blocks(const std::vector<STR2Vertex*>& vertices, std::vector<STR2Block*>& blocks);
