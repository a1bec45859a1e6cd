// The local steps of round 2: blocks, edge split, relabeling, offsets and message routing.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "refine/block_forming.h"
#include "refine/block_offsets.h"
#include "refine/block_relabeling.h"
#include "refine/edge_split.h"
#include "refine/message_routing.h"
#include "refine/triplet_message_buffer.h"
#include "refine/vertex_positions.h"
#include "refine/vertex_store.h"
#include "tests/refine/triplet_compare.h"

namespace {

// Vertices owned by the test, with the blocks that form_blocks makes of them; lists[i] holds
// the entries that the edges of vertices[i] view.
struct Graph {
    // The graph owns these. The index of a vertex is its position, which in-block entries and
    // moved_to refer to.
    std::vector<STR2Vertex*> vertices;
    std::vector<STR2Block*> blocks;
    std::deque<std::vector<triplet>> lists;
    // Filled by split and then read by relabel_blocks, so split has to come first.
    InBlockAdjacency adjacency;

    // form_blocks leaves its blocks to the caller, so both kinds are deleted here.
    ~Graph() {
        for (STR2Vertex* v : vertices) delete v;
        for (STR2Block* b : blocks) delete b;
    }

    STR2Vertex* add(int id, int blk_id, std::vector<triplet> edges = {}) {
        STR2Vertex* v = new STR2Vertex;
        v->id = id;
        v->blk_id = blk_id;
        vertices.push_back(v);
        lists.push_back(std::move(edges));
        view_lists();
        return v;
    }

    // Growing the list can move its storage and always changes its size, so the views are set
    // again afterwards.
    void add_entry(std::size_t i, const triplet& entry) {
        lists[i].push_back(entry);
        view_lists();
    }

    void view_lists() {
        for (std::size_t i = 0; i < vertices.size(); ++i)
            vertices[i]->edges = ArrayView<triplet>(lists[i].data(), lists[i].size());
    }

    // Built anew from the present order on each call; an index taken before vertices moved would
    // give old positions. A repeated id is found at its last index.
    VertexPositions positions() const {
        VertexPositions index(vertices.size());
        index_positions(vertices, index);
        return index;
    }

    void split() {
        // The blocks come first, as split_edges works on them.
        form_blocks(vertices, blocks);
        split_edges(vertices, blocks, positions(), adjacency);
    }

    // Blocks, edge split and relabeling as the driver runs them, with the vertices then moved
    // where relabeling puts them.
    int relabel() {
        split();
        std::vector<int> moved_to;
        // moved_to[i] is the new index of the vertex now at i. The result is the first piece
        // number still free, which with a start of 0 is the number of pieces.
        const int next = relabel_blocks(vertices, blocks, adjacency, 0, moved_to);
        std::vector<STR2Vertex*> ordered(vertices.size());
        std::deque<std::vector<triplet>> ordered_lists(vertices.size());
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            ordered[moved_to[i]] = vertices[i];
            // The lists move along with their vertices, so index i still means the same vertex in
            // both. Moving a vector keeps its storage, so the edge views stay valid without
            // view_lists.
            ordered_lists[moved_to[i]] = std::move(lists[i]);
        }
        vertices.swap(ordered);
        lists.swap(ordered_lists);
        return next;
    }

    // An unknown id marks the test as failed but lets it run on, with -1 as the answer.
    int new_id_of(int id) const {
        for (const STR2Vertex* v : vertices)
            if (v->id == id) return v->new_blk_id;
        ADD_FAILURE() << "no vertex " << id;
        return -1;
    }

    std::vector<int> ids_in_order() const {
        std::vector<int> ids;
        for (const STR2Vertex* v : vertices) ids.push_back(v->id);
        return ids;
    }
};

// Symmetric in-block edge lists of one block from pairs of local ids.
void connect(Graph& g, int blk, std::initializer_list<std::pair<int, int>> pairs) {
    // Each pair is entered at both ends, as the search follows an edge only from the vertex that
    // lists it. A pair such as {5, 5} adds two entries to the same vertex. The 0 is a worker
    // number, which split_edges replaces by the neighbour's index.
    for (auto [a, b] : pairs) {
        for (std::size_t i = 0; i < g.vertices.size(); ++i) {
            if (g.vertices[i]->id == a) g.add_entry(i, {b, blk, 0});
            if (g.vertices[i]->id == b) g.add_entry(i, {a, blk, 0});
        }
    }
}

// Blocks are runs, not sets: the 4 that returns after the 2 opens a second block with the same id.
// A leading -1 is an ordinary id here and must not be taken for "no block yet".
TEST(FormBlocks, EveryRunOfEqualBlockIdsIsOneBlockAndTheFirstVertexAlwaysOpensOne) {
    Graph g;
    for (int blk : {-1, -1, 4, 4, 4, 2, 4}) g.add(static_cast<int>(g.vertices.size()), blk);
    form_blocks(g.vertices, g.blocks);
    ASSERT_EQ(g.blocks.size(), 4u);
    // Each row gives the block id, the index of its first vertex and its size.
    const int expected[4][3] = {{-1, 0, 2}, {4, 2, 3}, {2, 5, 1}, {4, 6, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g.blocks[i]->blk_id, expected[i][0]);
        EXPECT_EQ(g.blocks[i]->begin, expected[i][1]);
        EXPECT_EQ(g.blocks[i]->size, expected[i][2]);
        EXPECT_TRUE(g.blocks[i]->active);
    }

    Graph empty;
    form_blocks(empty.vertices, empty.blocks);
    EXPECT_TRUE(empty.blocks.empty());
}

// The third number of an entry changes its meaning: in front it becomes the neighbour's index,
// behind it stays the worker. split is the index of the last in-block entry, so two of them give 1
// and none gives -1. Both groups keep their order.
TEST(SplitEdges, InBlockEntriesComeFirstWithTheNeighbourIndex) {
    Graph g;
    // Vertex 11 at index 4 and vertex 13 at index 9, all in block 5.
    for (int i = 0; i < 10; ++i) g.add(i == 4 ? 11 : i == 9 ? 13 : 100 + i, 5);
    STR2Vertex* v = g.add(20, 5, {{11, 5, 1}, {12, 7, 2}, {13, 5, 1}});
    STR2Vertex* outside = g.add(21, 5, {{12, 7, 2}, {30, 6, 1}});
    g.split();

    EXPECT_EQ(entries(v->edges), (std::vector<triplet>{{11, 5, 4}, {13, 5, 9}, {12, 7, 2}}));
    EXPECT_EQ(v->split, 1);
    EXPECT_EQ(entries(outside->edges), (std::vector<triplet>{{12, 7, 2}, {30, 6, 1}}));
    EXPECT_EQ(outside->split, -1);
}

TEST(AimInBlockEntries, InBlockNeighboursAreAimedAtTheIndexWhereTheirIdIsDelivered) {
    // Vertex 1 at index 0 lists 2 (index 1 before the move, 2 after) and 3 (index 2, then 0).
    Graph g;
    STR2Vertex* one = g.add(1, 0, {{2, 0, 1}, {3, 0, 2}, {9, 4, 1}});
    one->split = 1;
    g.add(2, 0);
    g.add(3, 0);
    const std::vector<int> moved_to = {1, 2, 0};
    // The old order is copied first, because writing the moved pointers into the same vector would
    // overwrite some not yet read.
    const std::vector<STR2Vertex*> loaded = g.vertices;
    for (std::size_t i = 0; i < loaded.size(); ++i) g.vertices[moved_to[i]] = loaded[i];
    // Taken after the move, since messages are delivered at the new positions.
    const VertexPositions vid_to_pos = g.positions();
    // Entry {2, 0, 1} names index 1, and moved_to[1] is 2; entry {3, 0, 2} becomes 0 likewise. The
    // entry of 9 lies beyond split, so its 1 is a worker and must stay.
    aim_in_block_entries(g.vertices, moved_to, false, vid_to_pos);
    EXPECT_EQ(entries(one->edges), (std::vector<triplet>{{2, 0, 2}, {3, 0, 0}, {9, 4, 1}}));

    // A repeated id receives at its last index after the move, whichever of its vertices the
    // entry named: 5 loaded at 1 and 2 (named) stands at 3 and 1.
    Graph repeated;
    STR2Vertex* four = repeated.add(4, 0, {{5, 0, 2}});
    four->split = 0;
    for (int id : {5, 5, 6}) repeated.add(id, 0);
    const std::vector<int> moves = {0, 3, 1, 2};
    const std::vector<STR2Vertex*> before = repeated.vertices;
    for (std::size_t i = 0; i < before.size(); ++i) repeated.vertices[moves[i]] = before[i];
    // The flag is true here, where an id repeats. Following the move alone would turn index 2 into
    // 1, but messages for 5 arrive at 3.
    aim_in_block_entries(repeated.vertices, moves, true, repeated.positions());
    EXPECT_EQ(entries(four->edges), (std::vector<triplet>{{5, 0, 3}}));
}

// The block id of 9 matches, yet no vertex has that id, so there is no index to put in. In the
// result the 2 of the first entry is an index and the 2 of the second still a worker.
TEST(SplitEdges, AnInBlockNeighbourMissingFromTheFileStaysOutBlock) {
    Graph g;
    g.add(5, 1);
    STR2Vertex* v = g.add(1, 0, {{9, 0, 2}, {2, 0, 0}});
    g.add(2, 0, {{1, 0, 0}});
    g.split();
    EXPECT_EQ(entries(v->edges), (std::vector<triplet>{{2, 0, 2}, {9, 0, 2}}));
    EXPECT_EQ(v->split, 0);
}

// The two vertices with id 7 stand at 0 and 2, so the entry must name 2, where messages for 7 are
// delivered too.
TEST(SplitEdges, ARepeatedIdPointsAtItsLastIndex) {
    Graph g;
    g.add(7, 0);
    STR2Vertex* v = g.add(8, 0, {{7, 0, 0}});
    g.add(7, 0);
    g.split();
    EXPECT_EQ(v->edges[0].v3, 2);
}

// Numbers run on from one block to the next: block 0 uses 0 and 1, so the chain in block 1 gets 2.
// The self-loop neither splits the chain nor adds a piece.
TEST(Relabel, PiecesAreNumberedInFileOrderAcrossBlocks) {
    // Block 0: 1-2 and 3 alone; block 1: the chain 4-5-6 with a self-loop on 5.
    Graph g;
    for (int id : {1, 2, 3}) g.add(id, 0);
    for (int id : {4, 5, 6}) g.add(id, 1);
    connect(g, 0, {{1, 2}});
    connect(g, 1, {{4, 5}, {5, 6}, {5, 5}});
    EXPECT_EQ(g.relabel(), 3);
    for (auto [id, piece] : std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 2}, {6, 2}})
        EXPECT_EQ(g.new_id_of(id), piece) << "vertex " << id;
}

// The only neighbour lies in block 3, so nothing joins the three. Their order is that of the file,
// not of their ids.
TEST(Relabel, ABlockWithoutInBlockEdgesHasOnePiecePerVertexInFileOrder) {
    Graph g;
    for (int id : {30, 10, 20}) g.add(id, 2, {{99, 3, 0}});
    EXPECT_EQ(g.relabel(), 3);
    EXPECT_EQ(g.ids_in_order(), (std::vector<int>{30, 10, 20}));
    EXPECT_EQ(g.new_id_of(30), 0);
    EXPECT_EQ(g.new_id_of(20), 2);
}

TEST(Relabel, TheRangeIsOrderedByPiece) {
    // Local vertices 0 and 2 are joined, 1 is alone: after the sort 0 and 2 come first.
    Graph g;
    g.add(7, 0);  // another block before, so that the range does not start at 0
    for (int id : {1, 2, 3}) g.add(id, 4);
    connect(g, 4, {{1, 3}});
    EXPECT_EQ(g.relabel(), 3);
    EXPECT_EQ(g.new_id_of(1), 1);
    EXPECT_EQ(g.new_id_of(3), 1);
    EXPECT_EQ(g.new_id_of(2), 2);
    std::vector<int> ids = g.ids_in_order();
    // The order inside a piece is left open, so indices 1 and 2, the piece of 1 and 3, are sorted
    // before comparing.
    std::sort(ids.begin() + 1, ids.begin() + 3);
    EXPECT_EQ(ids, (std::vector<int>{7, 1, 3, 2}));
}

// The edge is entered by hand at one end only, which connect would not do. Vertex 1 comes first in
// the file and finds nobody, so 2 starts a piece of its own.
TEST(Relabel, TheSearchFollowsAnEdgeOnlyFromTheVertexThatListsIt) {
    // 2 lists 1, 1 does not list 2: the search from 1 does not reach 2.
    Graph g;
    g.add(1, 0);
    g.add(2, 0, {{1, 0, 0}});
    EXPECT_EQ(g.relabel(), 2);
    EXPECT_EQ(g.new_id_of(1), 0);
    EXPECT_EQ(g.new_id_of(2), 1);
}

// The first run covers index 0 only. An equal block id is therefore not enough to join two
// vertices; the index must lie in the range of the block being searched.
TEST(Relabel, NeighbourIndicesOutsideTheBlockAreNotFollowed) {
    // Block 3 occurs in two runs: the entry of 1 names index 2, which lies in the second run.
    Graph g;
    g.add(1, 3, {{3, 3, 0}});
    g.add(2, 5);
    g.add(3, 3, {{1, 3, 0}});
    EXPECT_EQ(g.relabel(), 3);
    EXPECT_EQ(g.new_id_of(1), 0);
    EXPECT_EQ(g.new_id_of(2), 1);
    EXPECT_EQ(g.new_id_of(3), 2);
}

TEST(Relabel, NumberingContinuesFromTheCountSoFar) {
    Graph g;
    g.add(1, 0);
    g.split();
    std::vector<int> moved_to;
    // Starts at 5 and returns 6 after one piece. Only piece numbers are shifted: moved_to still
    // holds plain indices, here 0.
    EXPECT_EQ(relabel_blocks(g.vertices, g.blocks, g.adjacency, 5, moved_to), 6);
    EXPECT_EQ(moved_to, std::vector<int>{0});
    EXPECT_EQ(g.new_id_of(1), 5);

    Graph empty;
    EXPECT_EQ(empty.relabel(), 0);
}

// Each offset is the sum of the counts before it, so {2, 0, 4} gives 0, 2, 2. The last count shows
// in no offset, and a worker without blocks shares its offset with the next one.
TEST(BlockOffsets, APrefixSumFromZero) {
    const std::vector<std::pair<std::vector<int>, std::vector<int>>> cases = {
        {{7}, {0}},
        {{3, 2}, {0, 3}},
        {{2, 0, 4}, {0, 2, 2}},
        {{0, 0, 5, 1}, {0, 0, 0, 5}},
    };
    for (const auto& [counts, offsets] : cases) EXPECT_EQ(block_offsets(counts), offsets);
}

// The counts add up to 2147483648, one more than an int holds, so the sum has to be checked before
// it is used as an int.
TEST(BlockOffsetsDeathTest, ATotalBeyondThirtyTwoBitsEndsTheJob) {
    EXPECT_EXIT(block_offsets({2147483647, 1, 0}), ::testing::ExitedWithCode(255), "Too many new blocks");
}

TEST(MessageRouting, EveryEntryNamingAnotherWorkerBecomesAMessageInItsSlot) {
    // This is worker 1.
    Graph g;
    // The in-block entry names index 2, which is no worker: it stays here.
    STR2Vertex* a = g.add(1, 0, {{2, 0, 2}, {9, 4, 2}, {8, 4, 0}});
    a->split = 0;
    a->new_blk_id = 6;
    a->wid = 1;
    STR2Vertex* b = g.add(2, 0, {{1, 0, 1}, {7, 3, 2}});
    b->new_blk_id = 4;
    b->wid = 1;
    std::vector<std::vector<Round2Message>> slots(3);
    // A message has the neighbour's id as its key and carries the sender's id, new block and
    // worker. Were the index 2 of the first entry read as a worker, slot 2 would hold three
    // messages instead of two. The entry of b that names worker 1 stays here as well, which leaves
    // slot 1 empty.
    address_messages(g.vertices, 1, slots);
    ASSERT_EQ(slots[0].size(), 1u);
    EXPECT_TRUE(slots[1].empty());
    ASSERT_EQ(slots[2].size(), 2u);
    EXPECT_EQ(slots[0][0].key, 8);
    EXPECT_EQ(slots[0][0].msg, (triplet{1, 6, 1}));
    EXPECT_EQ(slots[2][0].key, 9);
    EXPECT_EQ(slots[2][0].msg, (triplet{1, 6, 1}));
    EXPECT_EQ(slots[2][1].key, 7);
    EXPECT_EQ(slots[2][1].msg, (triplet{2, 4, 1}));
}

// Vertex 5 receives 30 and 32 from worker 0, then 4 and 5 from this worker, then 50 from worker 2.
// The order matters because the writer lets the last entry from a neighbour win.
TEST(MessageRouting, DeliveryGoesInWorkerOrderWithTheOwnVerticesAtTheirPlace) {
    // This is worker 1: its vertex 5 hears from workers 2, 0 and from its own vertices 4 (an
    // in-block entry aimed at index 1) and 5 (an entry naming this worker).
    Graph g;
    STR2Vertex* four = g.add(4, 0, {{5, 0, 1}, {6, 2, 0}});
    four->split = 0;
    four->new_blk_id = 3;
    four->wid = 1;
    // The entry for 77 names this worker, but no vertex has that id, so it is dropped.
    STR2Vertex* five = g.add(5, 0, {{4, 0, 0}, {5, 0, 1}, {77, 0, 1}});
    five->split = 0;
    five->new_blk_id = 3;
    five->wid = 1;
    TripletMessageBuffer buffer(3);
    buffer.vid_to_pos = g.positions();
    // At this stage a slot holds what came from the worker of that number. Slot 2 is filled before
    // slot 0 to show that the index sets the order, not the filling.
    buffer.out_messages[2] = {{5, {50, 9, 2}}, {77, {51, 9, 2}}};
    buffer.out_messages[0] = {{5, {30, 1, 0}}, {4, {31, 1, 0}}, {5, {32, 2, 0}}};
    deliver_messages(g.vertices, 1, buffer.out_messages, buffer.vid_to_pos, buffer.in_messages);

    EXPECT_EQ(entries(buffer.in_messages.of(1)),
              (std::vector<triplet>{{30, 1, 0}, {32, 2, 0}, {4, 3, 1}, {5, 3, 1}, {50, 9, 2}}));
    EXPECT_EQ(entries(buffer.in_messages.of(0)), (std::vector<triplet>{{31, 1, 0}, {5, 3, 1}}));
    // Delivery empties the slots once their messages are in in_messages.
    for (const auto& slot : buffer.out_messages) EXPECT_TRUE(slot.empty());
    EXPECT_EQ(buffer.vid_to_pos.find(77), -1);

    // From here on the edges show the received entries instead of the neighbour lists, which is
    // the state toline expects. They view in_messages, so the buffer has to outlive their use.
    hand_over_messages(g.vertices, buffer.in_messages);
    EXPECT_EQ(entries(five->edges), entries(buffer.in_messages.of(1)));
    EXPECT_EQ(entries(four->edges), (std::vector<triplet>{{31, 1, 0}, {5, 3, 1}}));
}

TEST(VertexStore, MovingIntoOrderKeepsEveryVertexWholeWhileItsOldStorageIsGivenBack) {
    // Enough vertices for several chunks of records, entries and text.
    constexpr int kVertices = 300000;
    auto text_of = [](int i) { return "vertex " + std::to_string(i) + " with its thirty-odd bytes"; };
    // Blocks of `block` vertices, each turned around: the move goes range by range, each range
    // one that the moves map onto itself, short ones joined.
    struct Case {
        const char* name;
        int block;
    } cases[] = {
        {"two blocks", kVertices / 2}, {"one block", kVertices}, {"blocks of 1000", 1000}, {"nothing moves", 1}};
    for (const Case& c : cases) {
        VertexStore store;
        std::vector<STR2Vertex*> vertices;
        std::vector<triplet> list;
        for (int i = 0; i < kVertices; ++i) {
            STR2Vertex* v = store.new_vertex();
            v->id = i;
            v->split = i % 3 - 1;
            // The lists have 0 to 6 entries. The vector is filled again in the next round, so the
            // store must keep a copy of its own; the same goes for the text, which ends with this
            // round.
            list.assign(static_cast<std::size_t>(i % 7), triplet{i, -i, 3});
            v->edges = store.keep_entries(list);
            const std::string text = text_of(i);
            v->line = store.keep_text(text.data(), text.size(), i % 2 == 0);
            vertices.push_back(v);
        }
        std::vector<int> moved_to(kVertices);
        for (int i = 0; i < kVertices; ++i) {
            const int first = i / c.block * c.block;
            const int last = std::min(first + c.block, kVertices) - 1;
            // Mirrors each block in itself: with blocks of 1000, index 0 goes to 999 and 1999 goes
            // to 1000. With blocks of 1, every index maps to itself.
            moved_to[i] = last - (i - first);
        }
        store.move_into_order(vertices, moved_to);
        // Vertices are reached only through the updated vector, since pointers and views from
        // before the move may refer to storage already given back.
        for (int i = 0; i < kVertices; ++i) {
            const STR2Vertex* v = vertices[moved_to[i]];
            ASSERT_EQ(v->id, i) << c.name;
            ASSERT_EQ(v->split, i % 3 - 1);
            ASSERT_EQ(entries(v->edges), std::vector<triplet>(static_cast<std::size_t>(i % 7), triplet{i, -i, 3}))
                << c.name << " " << i;
            ASSERT_EQ(std::string(v->line.text, v->line.size), text_of(i)) << c.name;
            ASSERT_EQ(v->line.id_weight_pairs, i % 2 == 0);
        }
    }
}

// The two vertices lie in different blocks, but delivery looks only at the id, so the message goes
// to index 1 and the first vertex gets an empty list.
TEST(MessageRouting, ARepeatedIdReceivesAtItsLastIndex) {
    Graph g;
    g.add(7, 0);
    g.add(7, 1);
    TripletMessageBuffer buffer(2);
    buffer.vid_to_pos = g.positions();
    buffer.out_messages[1] = {{7, {1, 2, 1}}};
    deliver_messages(g.vertices, 0, buffer.out_messages, buffer.vid_to_pos, buffer.in_messages);
    EXPECT_TRUE(buffer.in_messages.of(0).empty());
    EXPECT_EQ(buffer.in_messages.of(1).size(), 1u);
}

}  // namespace
