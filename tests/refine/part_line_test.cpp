// Reading a round-1 part-file line, and writing the round-2 line with the text of printf.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "grid/fixed_format.h"
#include "refine/part_line.h"
#include "refine/plain_part_line.h"
#include "refine/strrnd2.h"
#include "storage/cluster_access.h"
#include "runtime/worker_identity.h"
#include "tests/refine/triplet_compare.h"
#include "tests/support/local_files.h"

namespace {

// Checks how a round-1 line is read and how the round-2 line is written from it. A line has an id,
// a block and a worker, a tab, then groups of neighbour id, weight, block and worker.
// parse_part_line reads the general form and names a fault; read_plain_part_line takes only one
// strict form, must agree with the general reading there, and otherwise returns false. The
// ToLineTest fixture carries lines on to the writer: toVertex keeps the line, the received
// messages take the place of the vertex's edges, and toline puts both together in the writer's
// buffer.
struct Parsed {
    PartLineFault fault;
    PartLine v;
};

// Takes the text by value, so that the parser has a writable buffer of its own and the caller's
// string stays as it is. With the default of 4 workers, a neighbour's worker must lie in 0..3.
// Look at v only once fault is none.
Parsed parse(std::string text, int workers = 4) {
    Parsed p;
    p.fault = parse_part_line(text.data(), workers, p.v);
    return p;
}

// An entry holds neighbour id, block and worker; the weight between them is read past and not
// stored, so "7 1.500000 5 3" becomes {7, 5, 3}.
TEST(PartLine, ReadsTheLeadingNumbersAndOneEntryPerNeighbourGroup) {
    const Parsed p = parse("12 5 3\t7 1.500000 5 3 -8 0.250000 9 1 ");
    ASSERT_EQ(p.fault, PartLineFault::none);
    EXPECT_EQ(p.v.id, 12);
    EXPECT_EQ(p.v.blk_id, 5);
    EXPECT_EQ(p.v.wid, 3);
    EXPECT_EQ(p.v.entries, (std::vector<triplet>{{7, 5, 3}, {-8, 9, 1}}));
}

// The range is checked on the truncated value: 2147483647.5 is above the int maximum but still
// gives 2147483647. A token that is no number reads as 0, as with strtod, and is no fault.
TEST(PartLine, TheNeighbourBlockIsADoubleTruncatedTowardZero) {
    const std::vector<std::pair<const char*, int>> cases = {
        {"3", 3}, {"3.9", 3}, {"-3.9", -3}, {"1e2", 100}, {"x", 0}, {"2147483647.5", 2147483647}};
    for (const auto& [token, block] : cases) {
        const Parsed p = parse(std::string("1 0 0\t2 1.0 ") + token + " 0 ");
        ASSERT_EQ(p.fault, PartLineFault::none) << token;
        EXPECT_EQ(p.v.entries[0].v2, block) << token;
    }
}

// Three leading numbers are enough: the tab may be missing, and blanks after it do not open a
// group.
TEST(PartLine, LinesWithoutNeighbours) {
    for (const char* text : {"5 1 2\t", "5 1 2", "5 1 2\t   "}) {
        const Parsed p = parse(text);
        EXPECT_EQ(p.fault, PartLineFault::none) << text;
        EXPECT_TRUE(p.v.entries.empty()) << text;
        EXPECT_EQ(p.v.wid, 2) << text;
    }
}

TEST(PartLine, RunsOfBlanksSeparateLikeOne) {
    const Parsed p = parse("  5  1 2\t  7   1.0  4  0  ");
    ASSERT_EQ(p.fault, PartLineFault::none);
    EXPECT_EQ(p.v.id, 5);
    EXPECT_EQ(p.v.entries, (std::vector<triplet>{{7, 4, 0}}));
}

// Ids leave out -2147483648, while a block may have it. Numbers must be checked before they are
// narrowed to int: 4294967296 is 2^32 and would turn into 0, a valid block and a valid worker. One
// incomplete group makes the whole line faulty, even after a complete one.
TEST(PartLine, LinesOutsideTheFormat) {
    const std::vector<std::pair<const char*, PartLineFault>> cases = {
        {"5", PartLineFault::missing_leading_tokens},
        {"5 1", PartLineFault::missing_leading_tokens},
        {"5 1 0\t7 ", PartLineFault::short_neighbour_group},
        {"5 1 0\t7 1.0 0 ", PartLineFault::short_neighbour_group},
        {"5 1 0\t7 1.0 0 0 8 2.0 ", PartLineFault::short_neighbour_group},
        {"2147483648 1 0\t", PartLineFault::id_out_of_range},
        {"-2147483648 1 0\t", PartLineFault::id_out_of_range},
        {"5 1 0\t99999999999999999999 1.0 0 0 ", PartLineFault::id_out_of_range},
        {"5 1 0\t-2147483648 1.0 0 0 ", PartLineFault::id_out_of_range},
        {"5 4294967296 0\t", PartLineFault::number_out_of_range},
        {"5 1 2147483648\t", PartLineFault::number_out_of_range},
        {"5 1 0\t7 1.0 1e10 0 ", PartLineFault::number_out_of_range},
        {"5 1 0\t7 1.0 nan 0 ", PartLineFault::number_out_of_range},
        {"5 1 0\t7 1.0 0 4 ", PartLineFault::worker_out_of_range},
        {"5 1 0\t7 1.0 0 -1 ", PartLineFault::worker_out_of_range},
        {"5 1 0\t7 1.0 0 4294967296 ", PartLineFault::worker_out_of_range},
        {"2147483647 -2147483648 0\t-2147483647 1.0 -2147483648.9 3 ", PartLineFault::none},
    };
    for (const auto& [text, fault] : cases) EXPECT_EQ(parse(text).fault, fault) << text;
}

// The plain form has single blanks, one tab after the third number and one blank after each group.
// A weight has at most nine whole digits and exactly six decimals. Declining is not a fault: "5 1
// 2" is turned down here, though the general reading accepts it. The line's own worker is not held
// against the worker count, as 2147483647 with four workers shows.
TEST(PlainPartLine, ReadsWhatTheGeneralReadingReadsAndDeclinesEveryOtherForm) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"12 5 3\t7 1.500000 5 3 -8 0.250000 9 1 ", true},
        {"5 1 2\t", true},
        {"-2147483647 -2147483648 2147483647\t2147483647 -999999999.999999 -2147483648 0 0 0.000000 0 3 ", true},
        {"5 1 2\t-0 1.000000 0 0 ", false},     // a neighbour id written otherwise than "%d" does
        {"5 1 2\t07 1.000000 0 0 ", false},
        {"5 1 2\t+7 1.000000 0 0 ", false},
        {"5 1 2\t7 1.5 0 0 ", false},           // a weight written otherwise than "%f" does
        {"5 1 2\t7 01.500000 0 0 ", false},
        {"5 1 2\t7 1234567890.000000 0 0 ", false},
        {"5 1 2\t7 -0.000000 0 0 ", true},
        {"5 1 2\t7 1.000000 0 0", false},       // no blank after the last group
        {"5 1 2\t7 1.000000 0 0  ", false},
        {"5 1 2\t7  1.000000 0 0 ", false},
        {"5 1 2\t7 1.000000\t0 0 ", false},
        {"5 1 2\t7 1.000000 0 0 \r", false},
        {"5 1  2\t", false},
        {" 5 1 2\t", false},
        {"5 1 2", false},
        {"5 1 2 3\t", false},
        {"5 1 2\t7 1.000000 0.5 0 ", false},    // a block read as a double
        {"5 1 2\t7 1.000000 0 4 ", false},      // worker out of range: the general reading reports it
        {"5 1 2\t2147483648 1.000000 0 0 ", false},
        {"5 1 2\t7 1.000000 0 ", false},
    };
    for (const auto& [text, plain] : cases) {
        PartLine line;
        std::string pairs;
        ASSERT_EQ(read_plain_part_line(text.c_str(), 4, line, pairs), plain) << text;
        // After a refusal nothing is asked of line or pairs, so a caller must not rely on them.
        if (!plain) continue;
        const Parsed general = parse(text);
        ASSERT_EQ(general.fault, PartLineFault::none) << text;
        EXPECT_EQ(line.id, general.v.id) << text;
        EXPECT_EQ(line.blk_id, general.v.blk_id) << text;
        EXPECT_EQ(line.wid, general.v.wid) << text;
        EXPECT_EQ(line.entries, general.v.entries) << text;
        std::string expected_pairs;
        // Rebuilds the pairs from the text after the tab, dropping block and worker: the first
        // case gives "7 1.500000 -8 0.250000 ". A line without groups gives an empty string.
        std::istringstream groups(text.substr(text.find('\t') + 1));
        for (std::string nb, weight, blk, worker; groups >> nb >> weight >> blk >> worker;)
            expected_pairs += nb + " " + weight + " ";
        EXPECT_EQ(pairs, expected_pairs) << text;
    }
}

// Vertical tab and form feed do not count as blank here, although isspace accepts them. The length
// is passed along, so the empty text is a case of its own.
TEST(PartLine, BlankLinesAreBlanksTabsAndCarriageReturns) {
    for (const char* text : {"", " ", "\t \r", "\r"}) EXPECT_TRUE(is_blank_line(text, std::strlen(text))) << text;
    for (const char* text : {"0", " \v", "\f"}) EXPECT_FALSE(is_blank_line(text, std::strlen(text))) << text;
}

TEST(WeightText, IsWhatPrintfWritesForTheDoubleStrtodReads) {
    std::vector<std::string> tokens = {"1.500000",   "0.000000",     "-0.000000",  "2",         "1e-7",
                                       "0.0000005",  "0.0000015",    "123456789.123456", "999999999.999999",
                                       "1234567890.123456", "01.500000", "1.5",    "-2.25",     "abc",
                                       "",           "1e308",        "-1.7976931348623157e308", "inf", "-nan",
                                       "0x1p-3",     "12abc",        "+1.000000",  "4.0000005"};
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        char text[64];
        // Alternates between whole parts below 100 and below 10^9. With six decimals that is at
        // most 15 digits, few enough to pass through a double unchanged.
        const unsigned long long whole = random() % (i % 2 ? 1000000000ull : 100ull);
        std::snprintf(text, sizeof text, "%s%llu.%06llu", random() % 3 == 0 ? "-" : "", whole,
                      static_cast<unsigned long long>(random() % 1000000));
        tokens.push_back(text);
    }
    for (const std::string& token : tokens) {
        // 400 characters leave room for 1e308, whose "%f" text has 309 digits before the point.
        char expected[400];
        std::snprintf(expected, sizeof expected, "%f", std::strtod(token.c_str(), nullptr));
        char written[400];
        char* end = put_weight(written, token.data(), token.data() + token.size());
        EXPECT_EQ(std::string(written, end), expected) << token;
    }
}

// A writer on a file of a fresh cluster root, whose pending text the tests read.
class ToLineTest : public ::testing::Test {
protected:
    // The root goes into the environment before the file system is opened and the writer is made
    // on it, so that "/line" lands in this test's own directory. Each test gets a fresh root.
    void SetUp() override {
        char pattern[] = "/tmp/refine-toline-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        setenv("CLUSTER_FS_ROOT", root.c_str(), 1);
        // Outside MPI: the neighbour workers of the lines below lie in 0..3.
        _num_workers = 4;
        fs = getHdfsFS();
        writer = new BufferedWriter("/line", fs);
    }
    // Undoes SetUp backwards: the writer goes while its file system is still connected, and the
    // files go last.
    void TearDown() override {
        delete writer;
        hdfsDisconnect(fs);
        std::filesystem::remove_all(root);
    }

    // The round-2 line of a vertex whose kept line is `line` and which received `sent`.
    std::string written(const std::string& line, std::vector<triplet> sent, int new_blk_id = 9) {
        // toVertex takes a writable buffer, so it gets a copy and the caller's line can be used
        // again.
        std::string copy = line;
        STR2Vertex* v = last = worker.toVertex(copy.data());
        EXPECT_TRUE(v->active);
        v->new_blk_id = new_blk_id;
        // Edges only view the entries, so these live in a member, which outlasts this call; last
        // still points to the vertex afterwards.
        received = std::move(sent);
        v->edges = ArrayView<triplet>(received.data(), received.size());
        // Without this the text of an earlier call would stand in front of the new line.
        writer->buffer.clear();
        worker.toline(nullptr, v, *writer);
        return writer->buffer;
    }

    std::string root;
    hdfsFS fs = nullptr;
    BufferedWriter* writer = nullptr;
    // Built with the fixture, hence before SetUp sets the worker count and the root.
    STRRnd2 worker;
    std::vector<triplet> received;
    STR2Vertex* last = nullptr;  // the vertex of the last line written
};

TEST_F(ToLineTest, AnOverlongLineEndsTheJobAsARoundOneOutputLine) {
    // A sparse file: one line, then 2^30 zero bytes and no newline.
    write_file(root + "/part_0", "1 0 0\t\n");
    // The first line takes 7 bytes, so the second is exactly 2^30 bytes long, the smallest length
    // that the message calls too long.
    ASSERT_EQ(truncate((root + "/part_0").c_str(), 7 + (off_t(1) << 30)), 0);
    // The exit happens in a child process, so the test program lives on. The pattern is anchored
    // at both ends: nothing else may be printed to standard error.
    EXPECT_EXIT(worker.load_graph("/part_0"), testing::ExitedWithCode(255),
                "^Line 2 of /part_0, a round-1 output line, is 1073741824 bytes or longer!\n$");
}

// Groups keep the order of the line, not that of the messages. The vertex's own block 5 becomes 9,
// and each group takes block and worker from the message with its neighbour's id.
TEST_F(ToLineTest, WritesEveryGroupOfTheLineWithWhatTheNeighbourSent) {
    EXPECT_EQ(written("12 5 0\t7 1.500000 5 0 -8 0.250000 3 1 ", {{-8, 40, 1}, {7, 41, 0}}),
              "12 9 0\t7 1.500000 41 0 -8 0.250000 40 1 \n");
}

TEST_F(ToLineTest, LinesInTheFormOfRoundOneAndAnyOtherAreWrittenAlike) {
    // A blank more at the end takes a line out of the form that is read and written fast.
    std::mt19937 random(3);
    for (int n = 0; n < 300; ++n) {
        std::string line = std::to_string(static_cast<int>(random())) + " 1 0\t";
        std::vector<triplet> sent;
        for (int g = static_cast<int>(random() % 6); g > 0; --g) {
            // Only nine ids, -4 to 4, are possible, so repeated neighbours come up often.
            const int nb = static_cast<int>(random() % 9) - 4;
            char weight[32];
            // Multiples of 1/1024 up to 976.5625 either way can have ten decimals, so "%f" has to
            // round many of them.
            std::snprintf(weight, sizeof weight, "%f", (static_cast<int>(random() % 2000001) - 1000000) / 1024.0);
            line += std::to_string(nb) + " " + weight + " " + std::to_string(nb % 3) + " 2 ";
            // About one neighbour in three stays silent, and its group must keep the block and
            // worker of the line.
            if (random() % 3) sent.push_back({nb, static_cast<int>(random() % 100), static_cast<int>(random() % 4)});
        }
        const std::string fast = written(line, sent);
        // The flag tells which way the line was kept. It has to be read here, because the next
        // call of written points last at another vertex.
        ASSERT_TRUE(last->line.id_weight_pairs) << line;
        EXPECT_EQ(written(line + " ", sent), fast) << line;
        ASSERT_FALSE(last->line.id_weight_pairs) << line;
    }
}

// The tab stays although nothing follows it.
TEST_F(ToLineTest, AVertexWithoutNeighboursIsItsNumbersAndATab) {
    EXPECT_EQ(written("5 1 0\t", {}, 3), "5 3 0\t\n");
}

// A silent neighbour keeps what the line says, so the group of 8 ends in its old "0 0".
TEST_F(ToLineTest, RepeatedAndSilentNeighbours) {
    // 7 listed twice keeps each weight and the same block; 8 sent nothing; the last of the two
    // entries from 7 wins.
    EXPECT_EQ(written("1 0 0\t7 1.000000 0 0 8 2.000000 0 0 7 3.000000 0 0 ", {{7, 4, 2}, {7, 5, 3}}),
              "1 9 0\t7 1.000000 5 3 8 2.000000 0 0 7 3.000000 5 3 \n");
}

// The weight is written anew, 1.25 as 1.250000, and the extra blanks and the carriage return do
// not reach the output.
TEST_F(ToLineTest, TheKeptLineIsReadAgainWithAnyWhiteSpace) {
    EXPECT_EQ(written("1 0 0\t7   1.25 0 0\r", {{7, 4, 2}}), "1 9 0\t7 1.250000 4 2 \n");
}

TEST_F(ToLineTest, LongListsFindTheSameEntries) {
    // Beyond the length at which the entries are indexed instead of scanned.
    std::string line = "1 0 0\t";
    std::vector<triplet> sent;
    std::string expected = "1 9 0\t";
    for (int k = 100; k > 0; --k) {
        line += std::to_string(k) + " 0.500000 0 0 ";
        expected += std::to_string(k) + " 0.500000 " + (k == 50 ? "0 0 " : std::to_string(k % 3 ? k * 2 : k) + " 1 ");
        // An id not divisible by 3 first sends block -1, which the second loop overrides with
        // twice the id: 98 ends with 196, while 99 keeps 99. A lookup that stopped at the first
        // match would write -1.
        if (k != 50) sent.push_back({k, k % 3 ? -1 : k, 1});
    }
    // Runs upwards where the first loop ran down, so the entries are not sorted by id. Together
    // the loops send 165 entries.
    for (int k = 1; k <= 100; ++k)
        if (k != 50 && k % 3) sent.push_back({k, k * 2, 1});
    EXPECT_EQ(written(line, sent), expected + "\n");
}

TEST_F(ToLineTest, LinesLongerThanTheScratchBufferAreWrittenWhole) {
    std::string line = "1 0 0\t";
    std::string expected = "1 9 0\t";
    const std::string huge = "1e300";
    char big[400];
    std::snprintf(big, sizeof big, "%f", 1e300);
    // A group of 12 characters grows to 315, since 1e300 is written with 301 digits and six
    // decimals. Twelve groups make an output of over 3700 characters from a line of 150.
    for (int k = 0; k < 12; ++k) {
        line += "2 " + huge + " 0 0 ";
        expected += std::string("2 ") + big + " 7 1 ";
    }
    EXPECT_EQ(written(line, {{2, 7, 1}}), expected + "\n");
}

}  // namespace
