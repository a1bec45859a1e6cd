// Tests of the greedy block plan and its printed lines.
#include "grid/block_plan.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// Builds the block-to-size map one entry at a time, so a block id given twice would keep its last
// size.
hash_map<int, int> sizes(std::initializer_list<std::pair<int, int>> blocks) {
    hash_map<int, int> m;
    for (const auto& b : blocks) m[b.first] = b.second;
    return m;
}

// Copies the entries in the map's own iteration order. The tests compare them with ordered lists,
// so they pin that order as well as the placement.
std::vector<std::pair<int, int>> entries(const hash_map<int, int>& m) {
    std::vector<std::pair<int, int>> out;
    for (const auto& e : m) out.emplace_back(e.first, e.second);
    return out;
}

std::string report(const BlockPlan& plan) {
    std::ostringstream out;
    print_block_plan(plan, out);
    return out.str();
}

TEST(GreedyPlan, TwoWorkerExample) {
    // Blocks go out by falling size: block 0 (120) to worker 0, block 2 (120) to worker 1, block 1
    // (45) to worker 0 on equal loads, block 5 (7) to worker 1. The loads end at 165 and 127.
    const BlockPlan plan = plan_blocks(sizes({{0, 120}, {1, 45}, {2, 120}, {5, 7}}), 2);
    EXPECT_EQ(entries(plan.blk2slv), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {5, 1}}));
    EXPECT_EQ(report(plan),
              "* block size histogram:\n"
              "|V|<10: 1 blocks\n"
              "|V|<1000: 2 blocks\n"
              "|V|<100: 1 blocks\n"
              "* per-machine block assignment:\n"
              "Machine_0 is assigned 2 blocks, 165 vertices\n"
              "Machine_1 is assigned 2 blocks, 127 vertices\n");
}

TEST(GreedyPlan, HistogramBoundsAndTheirOrder) {
    // One block per bound, powers of ten themselves counted under the next bound.
    // clang-format off
    const BlockPlan plan =
        plan_blocks(sizes({{0, 9}, {1, 10}, {2, 100}, {3, 9999}, {4, 99999}, {5, 100000}, {6, 1000000},
                           {7, 10000000}, {8, 100000000}, {9, 999999999}, {10, 1000000000}}),
                    1);
    // clang-format on
    std::ostringstream expected;
    // The bounds are expected in the order the report prints them, which is not numeric. Both
    // 100000000 and 999999999 fall under 1000000000, hence the one count of 2; the last bound,
    // 10000000000, no longer fits a 32-bit int.
    expected << "* block size histogram:\n"
             << "|V|<10: 1 blocks\n"
             << "|V|<100000: 1 blocks\n"
             << "|V|<1000000000: 2 blocks\n"
             << "|V|<1000: 1 blocks\n"
             << "|V|<1000000: 1 blocks\n"
             << "|V|<10000000: 1 blocks\n"
             << "|V|<100: 1 blocks\n"
             << "|V|<100000000: 1 blocks\n"
             << "|V|<10000: 1 blocks\n"
             << "|V|<10000000000: 1 blocks\n";
    const std::string text = report(plan);
    // Compares just the histogram at the front; the machine lines that follow are left out of this
    // test.
    EXPECT_EQ(text.substr(0, expected.str().size()), expected.str());
}

TEST(GreedyPlan, TiesLoadsAndIdleWorkers) {
    // Equal sizes go in ascending id; equal loads go to the lowest worker.
    BlockPlan plan = plan_blocks(sizes({{3, 10}, {1, 10}, {2, 4}}), 3);
    // Block 1 goes to worker 0 and block 3 to worker 1, both of size 10; block 2 then finds worker
    // 2 still at load 0.
    EXPECT_EQ(entries(plan.blk2slv), (std::vector<std::pair<int, int>>{{1, 0}, {2, 2}, {3, 1}}));

    plan = plan_blocks(sizes({{7, 50}}), 3);
    EXPECT_EQ(entries(plan.blk2slv), (std::vector<std::pair<int, int>>{{7, 0}}));
    EXPECT_EQ(report(plan),
              "* block size histogram:\n"
              "|V|<100: 1 blocks\n"
              "* per-machine block assignment:\n"
              "Machine_0 is assigned 1 blocks, 50 vertices\n"
              "Machine_1 is assigned 0 blocks, 0 vertices\n"
              "Machine_2 is assigned 0 blocks, 0 vertices\n");

    // With no blocks the report keeps both headings and a zero line for each worker.
    plan = plan_blocks(hash_map<int, int>(), 2);
    EXPECT_EQ(plan.blk2slv.size(), 0u);
    EXPECT_EQ(report(plan),
              "* block size histogram:\n"
              "* per-machine block assignment:\n"
              "Machine_0 is assigned 0 blocks, 0 vertices\n"
              "Machine_1 is assigned 0 blocks, 0 vertices\n");
}

}  // namespace
