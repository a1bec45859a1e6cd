// The round-2 worker's lines: a round-1 part-file line read, the round-2 line written with the text of printf.
#include "refine/round2_lines.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "runtime/worker_identity.h"
#include "storage/cluster_access.h"
#include "tests/support/cluster_root.h"

namespace {

// A writer on a file of a fresh cluster root, whose pending text the tests read.
class Round2Lines : public ClusterRootTest {
protected:
    void SetUp() override {
        // Outside MPI: the neighbour workers of the lines below lie in 0..3.
        _num_workers = 4;
        fs = getHdfsFS();
        writer = new BufferedWriter("/line", fs);
    }
    void TearDown() override {
        delete writer;
        hdfsDisconnect(fs);
    }

    // The round-2 line of a vertex whose kept line is `line` and which received `sent`.
    std::string written(const std::string& line, std::vector<triplet> sent, int new_blk_id = 9) {
        std::string copy = line;
        STR2Vertex* v = last = worker.toVertex(copy.data());
        EXPECT_TRUE(v->active);
        v->new_blk_id = new_blk_id;
        received = std::move(sent);
        v->edges = ArrayView<triplet>(received.data(), received.size());
        writer->buffer.clear();
        worker.toline(nullptr, v, *writer);
        return std::string(writer->buffer.text());
    }

    hdfsFS fs = nullptr;
    BufferedWriter* writer = nullptr;
    STRRnd2 worker;
    std::vector<triplet> received;
    STR2Vertex* last = nullptr;  // the vertex of the last line written
};

TEST_F(Round2Lines, AnOverlongLineEndsTheJobAsARoundOneOutputLine) {
    // A sparse file: one line, then 2^30 zero bytes and no newline.
    write_file(root + "/part_0", "1 0 0\t\n");
    ASSERT_EQ(truncate((root + "/part_0").c_str(), 7 + (off_t(1) << 30)), 0);
    EXPECT_EXIT(worker.load_graph("/part_0"), testing::ExitedWithCode(255),
                "^Line 2 of /part_0, a round-1 output line, is 1073741824 bytes or longer!\n$");
}

TEST_F(Round2Lines, WritesEveryGroupOfTheLineWithWhatTheNeighbourSent) {
    EXPECT_EQ(written("12 5 0\t7 1.500000 5 0 -8 0.250000 3 1 ", {{-8, 40, 1}, {7, 41, 0}}),
              "12 9 0\t7 1.500000 41 0 -8 0.250000 40 1 \n");
}

TEST_F(Round2Lines, LinesInTheFormOfRoundOneAndAnyOtherAreWrittenAlike) {
    // A blank more at the end takes a line out of the form that is read and written fast.
    std::mt19937 random(3);
    for (int n = 0; n < 300; ++n) {
        std::string line = std::to_string(static_cast<int>(random())) + " 1 0\t";
        std::vector<triplet> sent;
        for (int g = static_cast<int>(random() % 6); g > 0; --g) {
            const int nb = static_cast<int>(random() % 9) - 4;
            char weight[32];
            std::snprintf(weight, sizeof weight, "%f", (static_cast<int>(random() % 2000001) - 1000000) / 1024.0);
            line += std::to_string(nb) + " " + weight + " " + std::to_string(nb % 3) + " 2 ";
            if (random() % 3) sent.push_back({nb, static_cast<int>(random() % 100), static_cast<int>(random() % 4)});
        }
        const std::string fast = written(line, sent);
        ASSERT_TRUE(last->line.id_weight_pairs) << line;
        EXPECT_EQ(written(line + " ", sent), fast) << line;
        ASSERT_FALSE(last->line.id_weight_pairs) << line;
    }
}

TEST_F(Round2Lines, AVertexWithoutNeighboursIsItsNumbersAndATab) { EXPECT_EQ(written("5 1 0\t", {}, 3), "5 3 0\t\n"); }

TEST_F(Round2Lines, RepeatedAndSilentNeighbours) {
    // 7 listed twice keeps each weight and the same block; 8 sent nothing; the last of the two
    // entries from 7 wins.
    EXPECT_EQ(written("1 0 0\t7 1.000000 0 0 8 2.000000 0 0 7 3.000000 0 0 ", {{7, 4, 2}, {7, 5, 3}}),
              "1 9 0\t7 1.000000 5 3 8 2.000000 0 0 7 3.000000 5 3 \n");
}

TEST_F(Round2Lines, TheKeptLineIsReadAgainWithAnyWhiteSpace) {
    EXPECT_EQ(written("1 0 0\t7   1.25 0 0\r", {{7, 4, 2}}), "1 9 0\t7 1.250000 4 2 \n");
}

TEST_F(Round2Lines, LongListsFindTheSameEntries) {
    // Beyond the length at which the entries are indexed instead of scanned.
    std::string line = "1 0 0\t";
    std::vector<triplet> sent;
    std::string expected = "1 9 0\t";
    for (int k = 100; k > 0; --k) {
        line += std::to_string(k) + " 0.500000 0 0 ";
        expected += std::to_string(k) + " 0.500000 " + (k == 50 ? "0 0 " : std::to_string(k % 3 ? k * 2 : k) + " 1 ");
        if (k != 50) sent.push_back({k, k % 3 ? -1 : k, 1});
    }
    for (int k = 1; k <= 100; ++k)
        if (k != 50 && k % 3) sent.push_back({k, k * 2, 1});
    EXPECT_EQ(written(line, sent), expected + "\n");
}

TEST_F(Round2Lines, LinesLongerThanTheScratchBufferAreWrittenWhole) {
    std::string line = "1 0 0\t";
    std::string expected = "1 9 0\t";
    const std::string huge = "1e300";
    char big[400];
    std::snprintf(big, sizeof big, "%f", 1e300);
    for (int k = 0; k < 12; ++k) {
        line += "2 " + huge + " 0 0 ";
        expected += std::string("2 ") + big + " 7 1 ";
    }
    EXPECT_EQ(written(line, {{2, 7, 1}}), expected + "\n");
}

}  // namespace
