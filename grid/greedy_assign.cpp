#include <iostream>

#include "grid/greedy_plan.h"
#include "grid/str_worker.h"
#include "runtime/collectives.h"
#include "runtime/worker_identity.h"

void STRWorker::greedy_assign() {
    hash_map<int, int> block_sizes;
    for (const STRVertex* v : vertices) ++block_sizes[v->blk_id];

    if (_my_rank != 0) {
        slaveGather(block_sizes);
        slaveBcast(blk2slv);
        return;
    }

    std::vector<hash_map<int, int>> gathered(static_cast<std::size_t>(_num_workers));
    masterGather(gathered);
    for (int i = 1; i < _num_workers; ++i)
        for (const auto& e : gathered[i]) block_sizes[e.first] += e.second;

    block_plan plan = plan_blocks(block_sizes, _num_workers);
    print_block_plan(plan, std::cout);
    blk2slv = plan.blk2slv;
    masterBcast(blk2slv);
}
