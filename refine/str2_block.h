// STR2Block: a run of consecutive vertices of one round-1 block.
#pragma once

#include <vector>

#include "refine/block.h"
#include "refine/str2_vertex.h"

// A run of consecutive vertices of one round-1 block: indices begin .. begin + size - 1.
class STR2Block final : public Block<char, STR2Vertex, char> {
public:
    // Not called by the job.
    void compute(std::vector<char>&, std::vector<STR2Vertex*>&) override {}

    int blk_id = 0;
    int begin = 0;
    int size = 0;
    char value = 0;
    bool active = true;
};
