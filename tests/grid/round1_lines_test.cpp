// The round-1 worker's lines: an input line read, the part-file line written, a vertex moved.
#include "grid/round1_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/codec.h"
#include "storage/cluster_access.h"
#include "tests/support/cluster_root.h"

namespace {

// A cluster root of its own and a writer whose pending text the tests read.
class Round1Lines : public ClusterRootTest {
protected:
    // Gives each test a fresh connection, writer and block placement. Blocks without an entry,
    // such as 9, are expected to print as worker 0. Block 15 gets the largest 32-bit int as its
    // worker, so that the longest neighbour piece can be tested.
    void SetUp() override {
        fs = getHdfsFS();
        writer.reset(new BufferedWriter("/written", fs));
        for (const auto& bw : {std::pair<int, int>{2, 2}, {3, 1}, {4, 0}, {6, 2}, {15, 2147483647}})
            worker.blk2slv[bw.first] = bw.second;
    }
    void TearDown() override {
        // The writer goes first because it still works over fs when it ends; disconnecting before
        // that would leave it without its connection.
        writer.reset();
        hdfsDisconnect(fs);
    }

    // Hands toVertex a writable, NUL-terminated copy of the text. The copy is gone when this
    // returns, so whatever the tests read from the vertex must be held by the vertex itself.
    std::unique_ptr<STRVertex> parse(const std::string& text) {
        std::vector<char> buf(text.begin(), text.end());
        buf.push_back('\0');
        return std::unique_ptr<STRVertex>(worker.toVertex(buf.data()));
    }

    // The output line of `text` when its k-th parsed neighbour lies in block blocks[k] (-1: nothing
    // arrived about it); blk2slv gives the workers of the blocks.
    std::string written(const std::string& text, const std::vector<int>& blocks, int blk_id = 9) {
        std::unique_ptr<STRVertex> v = parse(text);
        v->blk_id = blk_id;
        EXPECT_EQ(v->degree(), blocks.size()) << text;
        // Bounded by both lengths, so a wrong count in a case is reported by the check above
        // without reading past either array.
        for (std::size_t k = 0; k < blocks.size() && k < v->degree(); ++k)
            v->nb_info()[k] = blocks[k] < 0 ? STRVertex::kUnknownBlock : static_cast<std::uint8_t>(blocks[k]);
        // Drops what an earlier call left pending, so the text returned is this vertex's line
        // alone.
        writer->buffer.clear();
        worker.toline(v.get(), *writer);
        return std::string(writer->buffer.text());
    }

    hdfsFS fs = nullptr;
    std::unique_ptr<BufferedWriter> writer;
    STRRnd1 worker;
};

// A view taken from a const vertex has const elements, which a std::vector cannot hold, so the
// const is stripped from the element type.
template <class T>
std::vector<typename std::remove_const<T>::type> as_vector(ArrayView<T> a) {
    return {a.begin(), a.end()};
}

TEST_F(Round1Lines, AVertexHoldsWhatItsLineSays) {
    // The text stays only where the writer must read it again.
    struct Case {
        std::string text;
        std::vector<int> nbs;
        std::vector<double> weights;
        // True where the parser and the writer would split the text differently. In "6 1.5\v7 2"
        // the parser does not split at \v: it reads 6 with weight 1.5, then 2 as an id without a
        // weight, which becomes 0. The writer splits there and sees 6 1.5 and 7 2, so it needs the
        // text.
        bool keeps_line;
    } cases[] = {
        {"-7 0.25 3.5\t8 1.0 12 2.5", {8, 12}, {1.0, 2.5}, false},
        {"-7 0.25 3.5\t6 1.5\v7 2", {6, 2}, {1.5, 0.0}, true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<STRVertex> v = parse(c.text);
        EXPECT_EQ(v->id, -7) << c.text;
        EXPECT_EQ(v->x, 0.25) << c.text;
        EXPECT_EQ(v->y, 3.5) << c.text;
        EXPECT_EQ(as_vector(static_cast<const STRVertex&>(*v).nbs()), c.nbs) << c.text;
        EXPECT_EQ(as_vector(static_cast<const STRVertex&>(*v).weights()), c.weights) << c.text;
        EXPECT_EQ(std::string(v->line().begin(), v->line().end()), c.keeps_line ? c.text : "") << c.text;
        for (std::uint8_t info : v->nb_info()) EXPECT_EQ(info, STRVertex::kUnknownBlock) << c.text;
    }
}

TEST_F(Round1Lines, WritesTheNeighboursOfTheLine) {
    struct Case {
        std::string text;
        // One entry per parsed neighbour, which may differ from the neighbours written. "5 1.0 2.0
        // 6 1.5" has no tab and parses to none, yet its output lists neighbour 6 with "0 0" for
        // the unknown block and worker.
        std::vector<int> blocks;
        // The vertex's id, block and worker, a tab, then id, weight, block and worker for each
        // neighbour, each followed by a blank. With blocks {3, 4}, neighbour 6 ends in "3 1" and
        // neighbour 7 in "4 0", as blk2slv sends block 3 to worker 1 and block 4 to worker 0.
        std::string line;
    } cases[] = {
        {"5 1.0 2.0", {}, "5 9 0\t\n"},
        {"5 1.0 2.0\t", {}, "5 9 0\t\n"},
        {"5 1.0 2.0 \t6 1", {3}, "5 9 0\t6 1.000000 3 1 \n"},
        {"5   1.0  2.0\t  6   1.5  7 2", {3, 4}, "5 9 0\t6 1.500000 3 1 7 2.000000 4 0 \n"},
        {"5 1 2\t6 1.5 6 2.5", {3, 3}, "5 9 0\t6 1.500000 3 1 6 2.500000 3 1 \n"},
        {"5 1.0 2.0 6 1.5", {}, "5 9 0\t6 1.500000 0 0 \n"},
        {"5 1.0 2.0\t6 1.5\r", {3}, "5 9 0\t6 1.500000 3 1 \n"},
        {"5 1 2\t6 1.5 7", {3, 2}, "5 9 0\t6 1.500000 3 1 7 0.000000 2 2 \n"},
        {"5 1 2\t6 1e-7 7 0.0000005", {3, 2}, "5 9 0\t6 0.000000 3 1 7 0.000000 2 2 \n"},
        {"5 1 2\t6 -0.0078125 7 123456789.5", {3, 2}, "5 9 0\t6 -0.007812 3 1 7 123456789.500000 2 2 \n"},
        {"5 1 2\t6 803 7 2012.634165 8 9.975111517296439",
         {3, 2, 6},
         "5 9 0\t6 803.000000 3 1 7 2012.634165 2 2 8 9.975112 6 2 \n"},
        // An unknown neighbour never hides the information of neighbour 0.
        {"5 1 2\t0 1.5 9 2.5", {3, -1}, "5 9 0\t0 1.500000 3 1 9 2.500000 0 0 \n"},
        {"5 1 2\t9 2.5 0 1.5", {-1, 3}, "5 9 0\t9 2.500000 0 0 0 1.500000 3 1 \n"},
        // The line seen by white-space words differs from the parsed list: neighbours are matched
        // by id, still each with its own information.
        {"5 1 2 8 1\t0 1.5 8 2.5 11 3",
         {3, 6, -1},
         "5 9 0\t8 1.000000 6 2 0 1.500000 3 1 8 2.500000 6 2 11 3.000000 0 0 \n"},
        {"5 1.0 2.0\t6 1.5\v7 2", {3, 4}, "5 9 0\t6 1.500000 3 1 7 2.000000 0 0 \n"},
        {"5 1.0\t2.0 3 4", {}, "5 9 0\t3 4.000000 0 0 \n"},
        {"5 1.0\t2.0 3", {}, "5 9 0\t3 0.000000 0 0 \n"},
    };
    // Weights carry six decimals: -0.0078125 lies exactly halfway and comes out as -0.007812,
    // while 1e-7 becomes 0.000000 and its neighbour is still written.
    for (const Case& c : cases) EXPECT_EQ(written(c.text, c.blocks), c.line) << c.text;
}

TEST_F(Round1Lines, LongLinesAndLongestPiecesAreWrittenWhole) {
    std::string text = "-2147483647 0 0\t";
    std::string expected = "-2147483647 9 0\t";
    char weight[400];
    // The largest negative double takes 317 characters in this form: a sign, 309 digits, the point
    // and six decimals. With the 11-character id, block 15, the 10-digit worker and four blanks,
    // one piece is 344 characters long.
    std::snprintf(weight, sizeof weight, "%f", -1.7976931348623157e308);
    for (int k = 0; k < 7; ++k) {
        text += "-2147483647 -1.7976931348623157e308 ";
        expected += "-2147483647 " + std::string(weight) + " 15 2147483647 ";
    }
    EXPECT_EQ(written(text, std::vector<int>(7, 15)), expected + "\n");

    // A kept line far larger than the vertices around it.
    std::string kept = "5 1.0 2.0";
    std::string kept_expected = "5 9 0\t";
    // The pairs follow without a tab, so none is parsed as a neighbour and the writer takes them
    // from the kept text of 288,899 characters, giving each "0 0".
    for (int k = 0; k < 30000; ++k) {
        kept += " " + std::to_string(k) + " 0.5";
        kept_expected += std::to_string(k) + " 0.500000 0 0 ";
    }
    EXPECT_EQ(written(kept, {}), kept_expected + "\n");
}

// Each move carries only what its receiver reads: the move by id no block information, the move
// by block no coordinates.
TEST_F(Round1Lines, WireFormsSizeAndRoundTrip) {
    const std::uint8_t U = STRVertex::kUnknownBlock;
    struct Case {
        VertexWire form;
        // A fixed part, two neighbours and the 20 characters of the line. By id a neighbour takes
        // 12 bytes, its id and weight; by block it takes 13, with its block information. The fixed
        // part falls from 28 to 16 as two doubles leave and the 4-byte block id joins.
        std::size_t bytes_per_vertex;
        // What the receiver should hold, not what was sent: the vertex below has block 14 in both
        // cases, but the move by id leaves 0.
        int blk_id;
        double x, y;
        std::vector<std::uint8_t> nb_info;
    } cases[] = {
        {VertexWire::kById, 28 + 24 + 20, 0, 1.5, -2.5, {U, U}},
        {VertexWire::kByBlock, 16 + 26 + 20, 14, 0.0, 0.0, {U, 7}},
    };
    const std::string line = "-3 1.5 -2.5\t4 1 -4 2";
    for (const Case& c : cases) {
        STRVertex* v = STRVertex::create(2, 20);
        v->id = -3;
        v->blk_id = 14;
        v->x = 1.5;
        v->y = -2.5;
        v->nbs()[0] = 4;
        v->nbs()[1] = -4;
        v->weights()[0] = 0.25;
        v->weights()[1] = 2e300;
        // The first neighbour's entry stays as create left it, which the second case expects to be
        // kUnknownBlock.
        v->nb_info()[1] = 7;
        std::copy(line.begin(), line.end(), v->line().begin());
        ibinstream out;
        // The same vertex goes in twice, so a reader that took too few or too many bytes for the
        // first would spoil the second.
        write_vertices(out, {v, v}, c.form);
        delete v;
        // Eight bytes come ahead of the vertices: 8 + 2 * 72 = 152 by id and 8 + 2 * 62 = 132 by
        // block.
        ASSERT_EQ(out.size(), 8u + 2 * c.bytes_per_vertex);

        char* bytes = new char[out.size()];
        std::memcpy(bytes, out.get_buffer(), out.size());
        obinstream in(bytes, out.size());
        std::vector<STRVertex*> back;
        read_vertices(in, back, c.form);
        EXPECT_TRUE(in.end());
        ASSERT_EQ(back.size(), 2u);
        for (STRVertex* b : back) {
            const STRVertex& r = *b;
            EXPECT_EQ(r.id, -3);
            EXPECT_EQ(r.blk_id, c.blk_id);
            EXPECT_EQ(r.x, c.x);
            EXPECT_EQ(r.y, c.y);
            EXPECT_EQ(as_vector(r.nbs()), (std::vector<int>{4, -4}));
            EXPECT_EQ(as_vector(r.weights()), (std::vector<double>{0.25, 2e300}));
            EXPECT_EQ(as_vector(r.nb_info()), c.nb_info);
            EXPECT_EQ(std::string(r.line().begin(), r.line().end()), line);
            delete b;
        }
    }
}

TEST_F(Round1Lines, LoadGraphSkipsBlankLinesAndKeepsLineOrder) {
    // Five lines but three vertices: the empty line and the one of a blank and a carriage return
    // are skipped, and the last line counts without a newline.
    write_file(local("/in"), "1 0 0\t2 1\n\n \r\n2 1 1\t1 1\r\n3 2 2");
    testing::internal::CaptureStdout();
    worker.load_graph("/in");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Worker 0: \"/in\" loaded\n");
    ASSERT_EQ(worker.vertices.size(), 3u);
    EXPECT_EQ(worker.vertices[0]->id, 1);
    EXPECT_EQ(as_vector(static_cast<const STRVertex&>(*worker.vertices[1]).nbs()), std::vector<int>{1});
    EXPECT_EQ(worker.vertices[2]->id, 3);

    write_file(local("/empty"), "");
    testing::internal::CaptureStdout();
    worker.load_graph("/empty");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Worker 0: \"/empty\" loaded\n");
    // An empty file adds nothing and leaves the three vertices of the first load, since load_graph
    // does not clear the list.
    EXPECT_EQ(worker.vertices.size(), 3u);
}

TEST_F(Round1Lines, MalformedLinesEndTheJobNamingFileAndLine) {
    using namespace std::string_literals;
    struct Case {
        std::string content;
        // A regular expression searched for in the standard error output, hence the escaped
        // parentheses.
        std::string message;
    } cases[] = {
        {"1 0 0\n\n2 1\n", "Line 3 of /bad lacks the id, x and y"},
        {"1 0 0\n 7 \t\n", "Line 2 of /bad lacks the id, x and y"},
        {"2147483648 0 0\n", "Vertex id out of range \\(-2147483647 to 2147483647\\) on line 1 of /bad"},
        {"1 0 0\n-2147483648 0 0\n", "out of range .* on line 2 of /bad"},
        {"1 0 0\t5 1 99999999999999999999 2\n", "out of range .* on line 1 of /bad"},
        {"1 0 0\t-2147483648 1\n", "out of range .* on line 1 of /bad"},
        // Ids that only the writer's reading of a kept line on all white space sees.
        {"1 0 0\n2 1 1\t1 1\t99999999999 1\n", "out of range .* on line 2 of /bad"},
        {"5 1.0 2.0 -2147483648 1.5\n", "out of range .* on line 1 of /bad"},
        // A NUL byte never hides a line as blank nor cuts its neighbours.
        {"1 0 0\t2 1.0\n2 1 1\t1 1.0\n\0"
         "3 2 2\t1 1.0\n"s,
         "Line 3 of /bad holds a NUL byte"},
        {"1 0 0\t2 1.0\0 3 1.0\n"s, "Line 1 of /bad holds a NUL byte"},
    };
    for (const Case& c : cases) {
        write_file(local("/bad"), c.content);
        // The load runs in a child process, so its exit with code 255 leaves this process free to
        // go on to the next case.
        EXPECT_EXIT(worker.load_graph("/bad"), testing::ExitedWithCode(255), c.message) << c.content;
    }
}

}  // namespace
