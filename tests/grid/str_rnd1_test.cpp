/*
 * Drives the round-1 worker directly, with the neighbour exchange replaced by triplets written in
 * the tests. A text line goes through toVertex, receives its block id and neighbour information by
 * hand, and comes back as text through toline into the writer's buffer. The load tests instead put
 * a file below a temporary cluster root and let load_graph read it by its path inside that root.
 * Fixture, root, writer and worker are new for each test, but within one test the worker keeps the
 * vertices it has loaded.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "grid/str_rnd1.h"
#include "runtime/codec.h"
#include "storage/cluster_access.h"

namespace {

// A cluster root of its own and a writer whose pending text the tests read.
class Round1Lines : public ::testing::Test {
protected:
    // The root must exist and be in the environment before getHdfsFS and the writer run, so that
    // whichever of them resolves a path finds this test's directory.
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/grid_lines_XXXXXX";
        root = mkdtemp(tmpl);
        setenv("CLUSTER_FS_ROOT", root.c_str(), 1);
        fs = getHdfsFS();
        writer.reset(new BufferedWriter("/written", fs));
    }
    // Reverse order of SetUp: the writer was built on fs and goes before the disconnect, and the
    // directory goes last, when nothing uses it any more.
    void TearDown() override {
        writer.reset();
        hdfsDisconnect(fs);
        std::system(("rm -rf " + root).c_str());
    }

    // Returns null for a line without a vertex. The buffer is a mutable, zero-terminated copy that
    // dies on return, so a vertex the tests inspect afterwards must own its text.
    std::unique_ptr<STRVertex> parse(const std::string& text) {
        std::vector<char> buf(text.begin(), text.end());
        buf.push_back('\0');
        return std::unique_ptr<STRVertex>(worker.toVertex(buf.data()));
    }

    // The output line of `text` when each neighbour id maps to the triplet `info` gives it
    // (unknown neighbours as the exchange leaves them: all zeros).
    std::string written(const std::string& text, std::vector<triplet> nb_info, int blk_id = 9) {
        // The text must carry a vertex: a blank line would give a null pointer here.
        std::unique_ptr<STRVertex> v = parse(text);
        v->blk_id = blk_id;
        v->nb_info = std::move(nb_info);
        // Drops what an earlier call in the same test left pending, so the result is this one
        // line.
        writer->buffer.clear();
        worker.toline(v.get(), *writer);
        return writer->buffer;
    }

    // The path starts with a slash because it is appended to the root as it is. Binary mode keeps
    // CR and LF as given, and the temporary stream closes at the end of the statement, so the
    // content can be read right after.
    void write_cluster_file(const std::string& path, const std::string& content) {
        std::ofstream(root + path, std::ios::binary) << content;
    }

    std::string root;
    hdfsFS fs = nullptr;
    std::unique_ptr<BufferedWriter> writer;
    STRRnd1 worker;
};

// The id and x end at a blank, y ends at the TAB, and id and weight pairs follow. In "5 1.0 2.0 6
// 1.5" there is no TAB, so the y token is "2.0 6 1.5"; its number stops at 2.0 and no neighbour is
// left.
TEST_F(Round1Lines, ParsesFieldsByTheInputFormat) {
    struct Case {
        std::string text;
        int id;
        double x, y;
        std::vector<int> nbs;
    } cases[] = {
        {"7 0.25 3.5\t8 1.0 12 2.5", 7, 0.25, 3.5, {8, 12}},
        {"5 1.0 2.0", 5, 1.0, 2.0, {}},
        {"5 1.0 2.0\t", 5, 1.0, 2.0, {}},
        {"5 1.0 2.0 \t6 1", 5, 1.0, 2.0, {6}},            // blank before the TAB
        {"5   1.0  2.0\t  6   1.5  7 2", 5, 1.0, 2.0, {6, 7}},  // runs of blanks
        {"5 1 2\t6 1.5 6 2.5", 5, 1.0, 2.0, {6, 6}},      // duplicate neighbour
        {"5 1.0 2.0 6 1.5", 5, 1.0, 2.0, {}},             // neighbours after a blank, not a TAB
        {"5 1.0 2.0\t6 1.5\r", 5, 1.0, 2.0, {6}},         // CR line end
        {"5 1 2\t6 1.5 7", 5, 1.0, 2.0, {6, 7}},          // missing last weight
        {"-12 -1e3 .5\t-3 1 0 2", -12, -1000.0, 0.5, {-3, 0}},
        {"2147483647 0 0\t-2147483647 1", 2147483647, 0, 0, {-2147483647}},
        {"abc x y\tq 1", 0, 0, 0, {0}},  // tokens without a number read as 0
    };
    for (const Case& c : cases) {
        std::unique_ptr<STRVertex> v = parse(c.text);
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(v->id, c.id) << c.text;
        EXPECT_EQ(v->x, c.x) << c.text;
        EXPECT_EQ(v->y, c.y) << c.text;
        EXPECT_EQ(v->nbs, c.nbs) << c.text;
        // The text is kept unchanged, a final CR included, although parsing cuts up the buffer it
        // came from.
        EXPECT_EQ(v->line, c.text);
        EXPECT_TRUE(v->nb_info.empty());
    }
}

TEST_F(Round1Lines, BlankLinesCarryNoVertex) {
    for (const char* text : {"", " ", "\t", "\r", "  \t \r"}) EXPECT_FALSE(parse(text)) << '"' << text << '"';
}

// Output is id, block, 0 and a TAB, then id, weight as "%f", block and worker for each neighbour,
// with a blank after every group. In the last row the words after y pair up as 8 1, 0 1.5, 8 2.5,
// 11 3, while the parsed list is 0, 8, 11. Taking information by position would give the first 8
// the triplet of neighbour 0.
TEST_F(Round1Lines, WritesTheNeighboursOfTheLine) {
    struct Case {
        std::string text;
        std::vector<triplet> info;
        std::string line;
    } cases[] = {
        {"5 1.0 2.0", {}, "5 9 0\t\n"},
        {"5 1.0 2.0\t", {}, "5 9 0\t\n"},
        {"5 1.0 2.0 \t6 1", {{6, 3, 1}}, "5 9 0\t6 1.000000 3 1 \n"},
        {"5   1.0  2.0\t  6   1.5  7 2", {{6, 3, 1}, {7, 4, 0}}, "5 9 0\t6 1.500000 3 1 7 2.000000 4 0 \n"},
        {"5 1 2\t6 1.5 6 2.5", {{6, 3, 1}, {6, 3, 1}}, "5 9 0\t6 1.500000 3 1 6 2.500000 3 1 \n"},
        {"5 1.0 2.0 6 1.5", {}, "5 9 0\t6 1.500000 0 0 \n"},
        {"5 1.0 2.0\t6 1.5\r", {{6, 3, 1}}, "5 9 0\t6 1.500000 3 1 \n"},
        {"5 1 2\t6 1.5 7", {{6, 3, 1}, {7, 2, 2}}, "5 9 0\t6 1.500000 3 1 7 0.000000 2 2 \n"},
        {"5 1 2\t6 1e-7 7 0.0000005", {{6, 3, 1}, {7, 2, 2}}, "5 9 0\t6 0.000000 3 1 7 0.000000 2 2 \n"},
        {"5 1 2\t6 -0.0078125 7 123456789.5", {{6, 3, 1}, {7, 2, 2}},
         "5 9 0\t6 -0.007812 3 1 7 123456789.500000 2 2 \n"},
        // An unknown neighbour (zeros) never hides the information of neighbour 0.
        {"5 1 2\t0 1.5 9 2.5", {{0, 3, 1}, {0, 0, 0}}, "5 9 0\t0 1.500000 3 1 9 2.500000 0 0 \n"},
        {"5 1 2\t9 2.5 0 1.5", {{0, 0, 0}, {0, 3, 1}}, "5 9 0\t9 2.500000 0 0 0 1.500000 3 1 \n"},
        // The line seen by blank-separated words differs from the parsed list: neighbours are
        // matched by id, still each with its own information.
        {"5 1 2 8 1\t0 1.5 8 2.5 11 3", {{0, 3, 1}, {8, 6, 2}, {0, 0, 0}},
         "5 9 0\t8 1.000000 6 2 0 1.500000 3 1 8 2.500000 6 2 11 3.000000 0 0 \n"},
    };
    for (const Case& c : cases) EXPECT_EQ(written(c.text, c.info), c.line) << c.text;
}

// The most negative double prints as a sign, 309 digits, a point and 6 decimals, 317 characters in
// all. The expected text comes from snprintf, and the ids are at their limits too.
TEST_F(Round1Lines, LongestWeightFitsTheScratchBuffer) {
    const std::string line = written("-2147483647 0 0\t-2147483647 -1.7976931348623157e308", {{-2147483647, -2147483647, 3}});
    char weight[400];
    std::snprintf(weight, sizeof weight, "%f", -1.7976931348623157e308);
    EXPECT_EQ(line, "-2147483647 9 0\t-2147483647 " + std::string(weight) + " -2147483647 3 \n");
}

TEST_F(Round1Lines, StreamFormSizeAndRoundTrip) {
    STRVertex v;
    v.id = -3;
    v.blk_id = 14;
    v.nbs = {4, -4};
    v.nb_info = {{4, 1, 0}, {-4, 2, 1}};
    v.x = 1.5;
    v.y = -2.5;
    v.line = "-3 1.5 -2.5\t4 1 -4 2";  // 20 bytes
    ibinstream out;
    out << v;
    // Two ints take 8 bytes, the neighbours 8, the triplets 24, the coordinates 16 and the text
    // 20, which makes 76; the other 24 are three lengths of 8 bytes.
    ASSERT_EQ(out.size(), 100u);

    char* bytes = new char[out.size()];
    std::memcpy(bytes, out.get_buffer(), out.size());
    obinstream in(bytes, out.size());
    STRVertex back;
    // More elements than the stream holds, so reading must replace the list and not append to it
    // or leave a tail.
    back.nbs = {1, 2, 3, 4, 5};
    in >> back;
    // All 100 bytes are consumed, so a vertex that follows in a stream would start at the right
    // place.
    EXPECT_TRUE(in.end());
    EXPECT_EQ(back.id, -3);
    EXPECT_EQ(back.blk_id, 14);
    EXPECT_EQ(back.nbs, v.nbs);
    ASSERT_EQ(back.nb_info.size(), 2u);
    EXPECT_EQ(back.nb_info[1].v1, -4);
    EXPECT_EQ(back.nb_info[1].v3, 1);
    EXPECT_EQ(back.x, 1.5);
    EXPECT_EQ(back.y, -2.5);
    EXPECT_EQ(back.line, v.line);
}

// The empty line and the one holding a blank and a CR give no vertex, and the last line counts
// although no newline ends it.
TEST_F(Round1Lines, LoadGraphSkipsBlankLinesAndKeepsLineOrder) {
    write_cluster_file("/in", "1 0 0\t2 1\n\n \r\n2 1 1\t1 1\r\n3 2 2");
    testing::internal::CaptureStdout();
    worker.load_graph("/in");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Worker 0: \"/in\" loaded\n");
    ASSERT_EQ(worker.vertices.size(), 3u);
    EXPECT_EQ(worker.vertices[0]->id, 1);
    EXPECT_EQ(worker.vertices[1]->line, "2 1 1\t1 1\r");
    EXPECT_EQ(worker.vertices[2]->id, 3);

    write_cluster_file("/empty", "");
    testing::internal::CaptureStdout();
    worker.load_graph("/empty");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Worker 0: \"/empty\" loaded\n");
    // Loading an empty file adds nothing and keeps the vertices of the earlier load.
    EXPECT_EQ(worker.vertices.size(), 3u);
}

TEST_F(Round1Lines, MalformedLinesEndTheJobNamingFileAndLine) {
    struct Case {
        std::string content;
        std::string message;
    } cases[] = {
        {"1 0 0\n\n2 1\n", "Line 3 of /bad lacks the id, x and y"},
        {"1 0 0\n 7 \t\n", "Line 2 of /bad lacks the id, x and y"},
        {"2147483648 0 0\n", "Vertex id out of range \\(-2147483647 to 2147483647\\) on line 1 of /bad"},
        {"1 0 0\n-2147483648 0 0\n", "out of range .* on line 2 of /bad"},
        {"1 0 0\t5 1 99999999999999999999 2\n", "out of range .* on line 1 of /bad"},
        {"1 0 0\t-2147483648 1\n", "out of range .* on line 1 of /bad"},
    };
    for (const Case& c : cases) {
        write_cluster_file("/bad", c.content);
        // The load runs in a child process, so its exit leaves this worker untouched. The message
        // is a regular expression matched against stderr, hence the escaped parentheses.
        EXPECT_EXIT(worker.load_graph("/bad"), testing::ExitedWithCode(255), c.message) << c.content;
    }
}

}  // namespace
