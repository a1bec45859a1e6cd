// The greedy plan that places whole blocks on workers, and its printed lines.
#include "grid/block_plan.h"

#include <algorithm>

#include "grid/str_worker.h"
#include "runtime/stdout_line.h"

namespace {
// From this size on the next power of ten is 10^10, which overflows an int, so plan_blocks counts
// such blocks apart and never passes them to size_bound.
constexpr int kGiantSize = 1000000000;

// The smallest power of ten above size.
int size_bound(int size) {
    // One factor of ten per decimal digit: 7 gives 10, 999 gives 1000, and 1000 gives 10000, so a
    // size equal to a power of ten falls under the next one.
    int bound = 1;
    for (int rest = size; rest > 0; rest /= 10) bound *= 10;
    return bound;
}
}  // namespace

BlockPlan plan_blocks(const hash_map<int, int>& block_sizes, int num_workers) {
    BlockPlan plan;
    std::vector<STRWorker::sizedBlock> blocks;
    for (const auto& e : block_sizes) {
        blocks.push_back(STRWorker::sizedBlock{e.first, e.second});
        if (e.second >= kGiantSize)
            ++plan.giant_blocks;
        else
            ++plan.size_histogram[size_bound(e.second)];
    }
    // Equal sizes keep the traversal order, that is ascending block id.
    std::stable_sort(blocks.begin(), blocks.end());

    plan.worker_blocks.assign(static_cast<std::size_t>(num_workers), 0);
    plan.worker_loads.assign(static_cast<std::size_t>(num_workers), 0);
    // Each block goes to the lightest worker so far: sizes taken as 50, 30, 30, 10 on two workers
    // go to 0, 1, 1, 0, and both loads end at 60.
    for (const STRWorker::sizedBlock& b : blocks) {
        int target = 0;
        // The strict comparison leaves a tie with the lowest rank, so the first block lands on
        // worker 0.
        for (int w = 1; w < num_workers; ++w)
            if (plan.worker_loads[w] < plan.worker_loads[target]) target = w;
        plan.blk2slv[b.id] = target;
        ++plan.worker_blocks[target];
        plan.worker_loads[target] += b.size;
    }
    return plan;
}

void print_block_plan(const BlockPlan& plan, std::ostream& out) {
    emit_line(out, "* block size histogram:");
    for (const auto& e : plan.size_histogram) emit_line(out, stream_text("|V|<", e.first, ": ", e.second, " blocks"));
    if (plan.giant_blocks > 0) emit_line(out, stream_text("|V|<10000000000: ", plan.giant_blocks, " blocks"));
    emit_line(out, "* per-machine block assignment:");
    for (std::size_t i = 0; i < plan.worker_blocks.size(); ++i)
        emit_line(out, stream_text("Machine_", i, " is assigned ", plan.worker_blocks[i], " blocks, ",
                                   plan.worker_loads[i], " vertices"));
}
