// Tests of round 1's exchanges under the MPI launcher: the moves, the neighbour exchange, splits and assignment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "grid/block_id.h"
#include "grid/block_plan.h"
#include "grid/owner_by_id.h"
#include "grid/redistribute.h"
#include "grid/round1_lines.h"
#include "runtime/reductions.h"
#include "runtime/worker_identity.h"

namespace {

// A vertex whose weights are its neighbour ids halved, with a kept line when one is given.
STRVertex* make_vertex(int id, const std::vector<int>& nbs, double x = 0, double y = 0, const std::string& line = "") {
    STRVertex* v = STRVertex::create(static_cast<std::uint32_t>(nbs.size()), static_cast<std::uint32_t>(line.size()));
    v->id = id;
    v->blk_id = -1;
    std::copy(nbs.begin(), nbs.end(), v->nbs().begin());
    for (std::size_t k = 0; k < nbs.size(); ++k) v->weights()[k] = nbs[k] / 2.0;
    v->x = x;
    v->y = y;
    std::copy(line.begin(), line.end(), v->line().begin());
    return v;
}

template <class T>
std::vector<typename std::remove_const<T>::type> as_vector(ArrayView<T> a) {
    return {a.begin(), a.end()};
}

// Vertex i is created on worker i mod W whatever its owner; x and y remember who made it, in
// which order.
TEST(Redistribution, ByIdOrdersBinsByWorkerAndKeepsWhatItCarries) {
    const int workers = _num_workers;
    const int me = _my_rank;
    STRRnd1 worker;
    for (int i = 0; i < 60; ++i) {
        const int id = (i % 3 == 0 ? -1 : 1) * (i * 7 + 1);
        if (i % workers != me) continue;
        worker.vertices.push_back(make_vertex(id, {i, -i}, me, i, i % 2 ? "vertex " + std::to_string(id) : ""));
    }
    redistribute(
        worker.vertices, [workers](const STRVertex* v) { return owner_by_id(v->id, workers); }, VertexWire::kById);

    EXPECT_EQ(all_sum(static_cast<int>(worker.vertices.size())), 60);
    double last_creator = -1, last_index = -1;
    for (const STRVertex* v : worker.vertices) {
        EXPECT_EQ(owner_by_id(v->id, workers), me);
        const int i = static_cast<int>(v->y);
        EXPECT_EQ(v->x, i % workers);
        EXPECT_EQ(as_vector(v->nbs()), (std::vector<int>{i, -i}));
        EXPECT_EQ(as_vector(v->weights()), (std::vector<double>{i / 2.0, -i / 2.0}));
        EXPECT_EQ(as_vector(v->nb_info()),
                  (std::vector<std::uint8_t>{STRVertex::kUnknownBlock, STRVertex::kUnknownBlock}));
        EXPECT_EQ(std::string(v->line().begin(), v->line().end()), i % 2 ? "vertex " + std::to_string(v->id) : "");
        // Bins come in worker order, each in its sender's order.
        EXPECT_TRUE(v->x > last_creator || (v->x == last_creator && v->y > last_index));
        last_creator = v->x;
        last_index = v->y;
    }
}

// After the blocks are set, a vertex arrives with its block, its neighbours' blocks and its line.
TEST(Redistribution, ByBlockKeepsBlocksAndLine) {
    const int workers = _num_workers;
    const int me = _my_rank;
    STRRnd1 worker;
    for (int id = 0; id < 60; ++id) {
        if (id % workers != me) continue;
        STRVertex* v = make_vertex(id, {id + 1, id + 2}, 1.0, 2.0, id % 2 ? "line " + std::to_string(id) : "");
        v->blk_id = id % 16;
        v->nb_info()[1] = static_cast<std::uint8_t>(id % 16);
        worker.vertices.push_back(v);
    }
    redistribute(
        worker.vertices, [workers](const STRVertex* v) { return (v->blk_id * 3) % workers; }, VertexWire::kByBlock);

    EXPECT_EQ(all_sum(static_cast<int>(worker.vertices.size())), 60);
    for (const STRVertex* v : worker.vertices) {
        const int id = v->id;
        EXPECT_EQ(v->blk_id, id % 16);
        EXPECT_EQ((v->blk_id * 3) % workers, me);
        EXPECT_EQ(as_vector(v->nbs()), (std::vector<int>{id + 1, id + 2}));
        EXPECT_EQ(as_vector(v->weights()), (std::vector<double>{(id + 1) / 2.0, (id + 2) / 2.0}));
        EXPECT_EQ(as_vector(v->nb_info()),
                  (std::vector<std::uint8_t>{STRVertex::kUnknownBlock, static_cast<std::uint8_t>(id % 16)}));
        EXPECT_EQ(std::string(v->line().begin(), v->line().end()), id % 2 ? "line " + std::to_string(id) : "");
    }
}

// A graph placed by id: a path 0..19, v -- -v for v = 1..6, a self loop, a doubled edge, a
// neighbour that names no vertex, a neighbour that lists nobody and isolated vertices.
std::map<int, std::vector<int>> test_graph() {
    std::map<int, std::vector<int>> g;
    for (int v = 0; v < 20; ++v) g[v];
    for (int v = 0; v < 19; ++v) {
        g[v].push_back(v + 1);
        g[v + 1].push_back(v);
    }
    for (int v = 1; v <= 6; ++v) {
        g[v].push_back(-v);
        g[-v].push_back(v);
    }
    g[3].push_back(3);
    g[5].insert(g[5].end(), {9, 9});
    g[9].insert(g[9].end(), {5, 5});
    g[7].push_back(999);
    g[40] = {41};
    g[41];
    g[20];
    return g;
}

int test_block(int id) { return static_cast<int>((static_cast<unsigned>(id < 0 ? -id : id) * 7u + (id < 0)) % 16u); }

TEST(NeighbourExchange, EveryNeighbourLearnsItsBlock) {
    const int workers = _num_workers;
    const int me = _my_rank;
    STRRnd1 worker;
    for (int b = 0; b < 16; ++b) worker.blk2slv[b] = (b * 3) % workers;
    const std::map<int, std::vector<int>> graph = test_graph();
    for (const auto& entry : graph) {
        if (owner_by_id(entry.first, workers) != me) continue;
        STRVertex* v = make_vertex(entry.first, entry.second);
        v->blk_id = test_block(v->id);
        worker.vertices.push_back(v);
    }
    worker.nbInfoExchange();

    for (const STRVertex* v : worker.vertices) {
        for (std::size_t k = 0; k < v->degree(); ++k) {
            const int u = v->nbs()[k];
            const int expected = u == 999 || u == 41 ? STRVertex::kUnknownBlock : test_block(u);
            EXPECT_EQ(v->nb_info()[k], expected) << v->id << " -> " << u;
        }
    }
}

// With every vertex sampled the cut depends only on the union of the vertices, wherever they are;
// the last worker holds none.
TEST(SplitsAndAssignment, EveryWorkerGetsTheMastersCutsAndPlacement) {
    const int workers = _num_workers;
    const int me = _my_rank;
    STRRnd1 worker;
    worker.sample_rate = 1.0;
    const int holders = workers > 1 ? workers - 1 : 1;
    for (int i = 0; i < 40; ++i)
        if (i % holders == me && (workers == 1 || me != workers - 1))
            worker.vertices.push_back(make_vertex(i, {}, 39 - i, i % 10));

    std::vector<double> xsplit;
    std::vector<std::vector<double>> ysplit(4);
    worker.getSplits(xsplit, ysplit);
    EXPECT_EQ(xsplit, (std::vector<double>{9, 19, 29, 39}));
    for (const auto& cuts : ysplit) EXPECT_EQ(cuts, (std::vector<double>{2, 5, 8}));

    hash_map<int, int> sizes;
    for (int i = 0; i < 40; ++i) ++sizes[block_id(39 - i, i % 10, xsplit, ysplit, 4, 4)];
    for (STRVertex* v : worker.vertices) v->blk_id = block_id(v->x, v->y, xsplit, ysplit, 4, 4);
    testing::internal::CaptureStdout();
    worker.greedy_assign();
    const std::string printed = testing::internal::GetCapturedStdout();
    const BlockPlan expected = plan_blocks(sizes, workers);
    ASSERT_EQ(worker.blk2slv.size(), expected.blk2slv.size());
    for (const auto& e : expected.blk2slv) EXPECT_EQ(*worker.blk2slv.find(e.first), e.second);
    if (me == 0) {
        EXPECT_NE(printed.find("Machine_" + std::to_string(workers - 1) + " is assigned"), std::string::npos);
    } else {
        EXPECT_EQ(printed, "");
    }
}

}  // namespace
