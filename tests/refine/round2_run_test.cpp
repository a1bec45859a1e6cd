// Round 2 from end to end on hand-made round-1 part files, under 1 to 4 workers.
#include <gtest/gtest.h>
#include <mpi.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "refine/round2_lines.h"
#include "run/round_entries.h"
#include "runtime/globals.h"
#include "runtime/worker_identity.h"
#include "tests/support/cluster_root.h"

namespace {

// Six blocks of six vertices; block b lies on worker b % holders. In every block vertices 0-1-2
// form one piece, 3-4 (listing each other twice) a second and 5 alone a third; vertex 5 of a
// block and vertex 0 of the next are joined across the blocks. Odd blocks have negative ids.
struct ChainOfBlocks {
    // Must not be less than the number of holders, or some holder would get no block.
    static constexpr int kBlocks = 6;
    // Workers 0 to holders - 1 get blocks and later ones none. It must not be 0, as worker()
    // divides by it.
    int holders;

    // A neighbour by block and position. The weight is kept as text with six decimals, the form
    // round 2 writes, so the same text serves input and expected output.
    struct Group {
        int b, i;
        const char* weight;
    };

    // Distinct for all vertices because i stays below 10: vertex 2 of block 3 is -(30 + 2 + 1) =
    // -33.
    int id(int b, int i) const { return (b % 2 ? -1 : 1) * (10 * b + i + 1); }
    int worker(int b) const { return b % holders; }

    // The order of the groups matters, as whole lines are compared: vertex 0 lists its neighbour
    // in the previous block before the one in its own, and the output must keep that order. Each
    // link is listed from both ends, and the two ends of the chain lack the outer one.
    std::vector<Group> neighbours(int b, int i) const {
        std::vector<Group> groups;
        if (i == 0 && b > 0) groups.push_back({b - 1, 5, "2.250000"});
        switch (i) {
            case 0: groups.push_back({b, 1, "1.500000"}); break;
            case 1: groups.push_back({b, 0, "1.500000"}), groups.push_back({b, 2, "1.500000"}); break;
            case 2: groups.push_back({b, 1, "1.500000"}); break;
            case 3: groups.push_back({b, 4, "1.500000"}), groups.push_back({b, 4, "0.125000"}); break;
            case 4: groups.push_back({b, 3, "1.500000"}), groups.push_back({b, 3, "0.125000"}); break;
        }
        if (i == 5 && b + 1 < kBlocks) groups.push_back({b + 1, 0, "2.250000"});
        return groups;
    }

    // Pieces are numbered worker after worker, block after block, three per block.
    int new_id(int b, int i) const {
        // Counts the blocks numbered earlier. With two holders, block 1 lies on worker 1 behind
        // blocks 0, 2 and 4, so before is 3 and its pieces are 9, 10 and 11.
        int before = 0;
        for (int c = 0; c < kBlocks; ++c)
            if (worker(c) < worker(b) || (worker(c) == worker(b) && c < b)) ++before;
        return 3 * before + (i < 3 ? 0 : i < 5 ? 1 : 2);
    }

    // Gives the input line, or with refined set the expected output line. Only the block ids
    // differ between the two, for the vertex as well as for its neighbours; ids, weights and
    // workers stay.
    std::string line(int b, int i, bool refined) const {
        std::string text = std::to_string(id(b, i)) + " " + std::to_string(refined ? new_id(b, i) : b) + " " +
                           std::to_string(worker(b)) + "\t";
        for (const Group& g : neighbours(b, i))
            text += std::to_string(id(g.b, g.i)) + " " + g.weight + " " +
                    std::to_string(refined ? new_id(g.b, g.i) : g.b) + " " + std::to_string(worker(g.b)) + " ";
        return text;
    }

    // Blocks come in ascending order, which is the order new_id assumes within a worker. A worker
    // without blocks gets an empty text.
    std::string part_file(int w, bool refined) const {
        std::string text;
        for (int b = 0; b < kBlocks; ++b)
            if (worker(b) == w)
                for (int i = 0; i < 6; ++i) text += line(b, i, refined) + "\n";
        return text;
    }

    // With four holders worker 0 has blocks 0 and 4, hence 6 pieces, and worker 2 only block 2,
    // hence 3.
    int pieces_on(int w) const {
        int n = 0;
        for (int b = 0; b < kBlocks; ++b) n += worker(b) == w ? 3 : 0;
        return n;
    }
};

// Every worker runs the same test bodies in step, so the barriers and the round itself must be
// reached by all of them or the others wait forever.
class Round2Run : public ::testing::Test {
protected:
    void write_round1_files(const ChainOfBlocks& graph) {
        if (_my_rank == 0)
            for (int w = 0; w < _num_workers; ++w)
                write_file(root.local("/OL_STR_parted/part_" + std::to_string(w)), graph.part_file(w, false));
        // Keeps the other workers from starting the round before worker 0 has written their part
        // files.
        MPI_Barrier(MPI_COMM_WORLD);
    }

    // The file lists the vertices in ascending new block id; the order inside one piece is free.
    void expect_refined(const std::string& file, const ChainOfBlocks& graph) {
        const std::vector<std::string> lines = lines_of(read_file(root.local(file)));
        std::vector<std::string> expected = lines_of(graph.part_file(_my_rank, true));
        // New ids start at 0, so any first line passes. Equal neighbours in the file are allowed,
        // since the vertices of one piece share an id.
        int last = -1;
        for (const std::string& line : lines) {
            const int new_id = std::stoi(line.substr(line.find(' ') + 1));
            EXPECT_LE(last, new_id) << line;
            last = new_id;
        }
        std::vector<std::string> written = lines;
        std::sort(written.begin(), written.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(written, expected) << file << " on worker " << _my_rank;
    }

    // GoogleTest builds a new fixture for each test, so each test gets its own root object.
    ClusterRoot root;
};

TEST_F(Round2Run, RefinesEveryBlockIntoItsPiecesNumberedOverAllWorkers) {
    const ChainOfBlocks graph{_num_workers};
    write_round1_files(graph);
    // A leftover in the output directory, which the round must remove before it writes its own
    // files.
    if (_my_rank == 0) write_file(root.local("/OL_STR_rnd2/stale"), "from an earlier run\n");
    MPI_Barrier(MPI_COMM_WORLD);

    ::testing::internal::CaptureStdout();
    // The two paths differ from the directories used: the round still reads /OL_STR_parted and
    // writes /OL_STR_rnd2, and the checks below confirm that /not-here is never made.
    const bool completed = vardun_app_STRRnd2("/elsewhere", "/not-here");
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(completed);
    expect_refined("/OL_STR_rnd2/part_" + std::to_string(_my_rank), graph);
    if (_my_rank == 0) {
        EXPECT_FALSE(std::filesystem::exists(root.local("/OL_STR_rnd2/stale")));
        EXPECT_FALSE(std::filesystem::exists(root.local("/not-here")));
    }

    const std::string blocks_line = "0: num_blocks=" + std::to_string(graph.pieces_on(0));
    const std::string seconds = "[0-9]+\\.[0-9]{6} seconds";
    // Default stream formatting may give a short time an exponent, such as 1.2e-05, so e, plus and
    // minus are admitted.
    const std::string stream_time = "[0-9.e+-]+ seconds elapsed";
    const std::vector<std::string> master = {
        "Worker 0: \"/OL_STR_parted/part_0\" loaded",
        "Load Time : " + seconds,
        "Splitting in/out-superblock edges \\.\\.\\.",
        "In/out-superblock edges split",
        "============= Superstep 1: BFS blk-relabeling =============",
        blocks_line,
        stream_time,
        "=============  Superstep 2: broadcast own new_blk_id =============",
        stream_time,
        "============= Superstep 3: collect \"new_blk_id\"s =============",
        stream_time,
        "Communication Time : " + seconds,
        "- Serialization Time : " + seconds,
        "- Transfer Time : " + seconds,
        "Total Computational Time : " + seconds,
        "Dump Time : " + seconds,
    };
    const std::string w = std::to_string(_my_rank);
    // Workers other than 0 print just these two lines; step headings and times come from worker 0
    // alone.
    const std::vector<std::string> other = {"Worker " + w + ": \"/OL_STR_parted/part_" + w + "\" loaded",
                                            w + ": num_blocks=" + std::to_string(graph.pieces_on(_my_rank))};
    const std::vector<std::string>& expected = _my_rank == 0 ? master : other;
    const std::vector<std::string> printed = lines_of(out);
    // Fatal on a mismatch, because the loop below indexes the printed lines by the expected count.
    ASSERT_EQ(printed.size(), expected.size()) << out;
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_TRUE(std::regex_match(printed[k], std::regex(expected[k]))) << printed[k];
}

TEST_F(Round2Run, AWorkerWithAnEmptyPartFileStillTakesPart) {
    // With one worker there would be 0 holders, and worker() would divide by zero.
    if (_num_workers == 1) GTEST_SKIP() << "needs a worker without blocks";
    // One holder fewer than workers leaves the last worker an empty part file. It must still join
    // each exchange, report zero blocks and write an empty output file.
    const ChainOfBlocks graph{_num_workers - 1};
    write_round1_files(graph);
    ::testing::internal::CaptureStdout();
    const bool completed = vardun_app_STRRnd2("", "");
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(completed);
    const std::string part = "/OL_STR_rnd2/part_" + std::to_string(_my_rank);
    expect_refined(part, graph);
    if (_my_rank == _num_workers - 1) {
        EXPECT_EQ(read_file(root.local(part)), "");
        EXPECT_NE(out.find(std::to_string(_my_rank) + ": num_blocks=0\n"), std::string::npos) << out;
    }
}

TEST_F(Round2Run, DumpModeOneWritesRollingPartFiles) {
    const ChainOfBlocks graph{_num_workers};
    write_round1_files(graph);
    // Driven directly instead of through the entry function, so that the dump mode can be set
    // before run.
    STRRnd2 worker;
    worker.dump_mode = 1;
    WorkerParams params;
    params.input_path = "/OL_STR_parted";
    params.output_path = "/OL_STR_rnd2";
    ::testing::internal::CaptureStdout();
    const bool completed = worker.run(params);
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(completed);
    // In this mode the file name carries a running number, starting at 0. This small output fits
    // the first file, and the plain name must not appear.
    expect_refined("/OL_STR_rnd2/part_" + std::to_string(_my_rank) + "_0", graph);
    EXPECT_FALSE(std::filesystem::exists(root.local("/OL_STR_rnd2/part_" + std::to_string(_my_rank))));
}

// No input is written here, so the input directory is missing.
TEST_F(Round2Run, ARefusedDirectoryCheckStopsEveryWorkerBeforeAnything) {
    STRRnd2 worker;
    EXPECT_EQ(worker.num_blocks, 0);
    EXPECT_EQ(worker.dump_mode, 0);
    // Constructing the worker is enough to publish its message buffer through the global pointer,
    // with one outgoing list per worker.
    EXPECT_EQ(global_message_buffer, worker.message_buffer);
    EXPECT_EQ(worker.message_buffer->out_messages.size(), static_cast<std::size_t>(_num_workers));

    WorkerParams params;
    params.input_path = "/OL_STR_parted";
    params.output_path = "/OL_STR_rnd2";
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const bool completed = worker.run(params);
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(completed);
    EXPECT_EQ(out, "");
    // Worker 0 alone reports the refusal, yet run returns false on every worker, so none goes on
    // to wait for the rest.
    EXPECT_EQ(err, _my_rank == 0 ? "Input path \"/OL_STR_parted\" does not exist!\n" : "");
    EXPECT_TRUE(worker.vertices.empty());
    EXPECT_TRUE(worker.blocks.empty());
    // Waits until all workers are through run, so the check below covers what any of them could
    // have created.
    MPI_Barrier(MPI_COMM_WORLD);
    EXPECT_FALSE(std::filesystem::exists(root.local("/OL_STR_rnd2")));
}

}  // namespace
