// BlockPlan: whole blocks placed on workers, largest first onto the least-loaded one.
#pragma once

#include <ostream>
#include <vector>

#include "runtime/hash_map.h"

// Placement of whole blocks on workers, largest block first onto the least-loaded worker.
struct BlockPlan {
    hash_map<int, int> blk2slv;         // block id -> worker
    std::vector<int> worker_blocks;     // blocks placed per worker
    std::vector<int> worker_loads;      // vertices placed per worker
    hash_map<int, int> size_histogram;  // power of ten -> blocks below it and at or above the previous one
    int giant_blocks = 0;               // blocks of 10^9 vertices or more, beyond the int bounds
};

// block_sizes: block id -> vertex count over all workers; only non-empty blocks have an entry.
BlockPlan plan_blocks(const hash_map<int, int>& block_sizes, int num_workers);

// The histogram and per-machine lines, each flushed.
void print_block_plan(const BlockPlan& plan, std::ostream& out);
