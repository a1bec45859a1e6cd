// STRWorker::greedy_assign: block sizes gathered at the master, planned there and broadcast.
#include <iostream>
#include <utility>

#include "grid/block_plan.h"
#include "grid/str_worker.h"
#include "runtime/rooted_collectives.h"
#include "runtime/worker_identity.h"

void STRWorker::greedy_assign() {
    hash_map<int, int> block_sizes;
    for (const STRVertex* v : vertices) ++block_sizes[v->blk_id];

    std::vector<hash_map<int, int>> gathered = gather_at_master(std::move(block_sizes));
    if (_my_rank == 0) {
        // The master's own counts, in the order it met its blocks, with every other worker's added.
        hash_map<int, int>& totals = gathered[0];
        for (int i = 1; i < _num_workers; ++i)
            for (const auto& e : gathered[i]) totals[e.first] += e.second;
        BlockPlan plan = plan_blocks(totals, _num_workers);
        print_block_plan(plan, std::cout);
        blk2slv = plan.blk2slv;
    }
    broadcast_from_master(blk2slv);
}
