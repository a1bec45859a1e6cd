// Round 2 on part files that round 1 never writes, run by the MPI launcher as the job is.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/cluster_root.h"

namespace {

// Feeds hand-written round-1 part files to the round-2 driver and checks what it leaves behind.
// run_round2 lays out the input under a cluster root, starts the driver through the shell, and
// gathers exit status, standard error and output files into an Outcome. A process of its own is
// needed because refused input ends the process that reads it. One test expects malformed or
// missing input to end the job with a given message, the other expects oddly arranged blocks to be
// refined and written in full.
struct Outcome {
    int status;
    std::string err;
    std::map<std::string, std::string> files;  // round-2 part files by name
};

// Runs round 2 with `workers` processes on the given round-1 part files (name -> text).
Outcome run_round2(int workers, const std::map<std::string, std::string>& round1_files) {
    const ClusterRoot cluster;
    // Made even when there are no part files, so that such a case gets past the directory check
    // and fails at opening its own part file.
    std::filesystem::create_directories(cluster.local("/OL_STR_parted"));
    for (const auto& [name, text] : round1_files) write_file(cluster.local("/OL_STR_parted/" + name), text);

    // One worker runs without the launcher, so that its own exit status is seen: the launcher may
    // report a worker that ended with exit(-1) as killed by its own clean-up signal instead.
    const std::string launcher = workers == 1 ? "" : "'" MPIEXEC "' -n " + std::to_string(workers) + " ";
    // MPIEXEC and ROUND2_DRIVER must expand to string literals, as they are joined to their
    // neighbours by adjacency. The single quotes keep a path with blanks one shell word. The two
    // output streams go to separate files because the tests compare standard error alone.
    const std::string command = "CLUSTER_FS_ROOT='" + cluster.root + "' " + launcher + "'" ROUND2_DRIVER "' > '" +
                                cluster.scratch + "/out' 2> '" + cluster.scratch + "/err'";
    const int raw = std::system(command.c_str());
    // An exit status keeps only eight bits, so exit(-1) arrives as 255. The value -1 lies outside
    // 0 to 255 and marks a shell that did not exit normally.
    Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(cluster.scratch + "/err"), {}};
    // A job that ended early may have made no output directory, and iterating over a missing one
    // would throw.
    if (std::filesystem::exists(cluster.local("/OL_STR_rnd2")))
        for (const auto& entry : std::filesystem::directory_iterator(cluster.local("/OL_STR_rnd2")))
            outcome.files[entry.path().filename()] = read_file(entry.path());
    return outcome;
}

// One input that must end the job. The error line is searched for as a substring of standard
// error, its newline included.
struct Refused {
    const char* what;
    int workers;
    std::map<std::string, std::string> files;
    const char* error_line;
};

TEST(Round2Input, LinesOutsideTheFormatEndTheJobNamingFileAndLine) {
    using namespace std::string_literals;
    const std::vector<Refused> cases = {
        {"a line without worker, after blank lines",
         1,
         {{"part_0", "1 0 0\t\n\n \t\r\n7 0\n"}},
         "Line 4 of /OL_STR_parted/part_0 lacks the id, block id and worker of a vertex!\n"},
        {"a short neighbour group",
         1,
         {{"part_0", "1 0 0\t2 1.000000 0 \n"}},
         "Line 1 of /OL_STR_parted/part_0 has a neighbour group of fewer than four tokens!\n"},
        {"an id beyond 32 bits",
         1,
         {{"part_0", "1 0 0\t\n2147483648 0 0\t\n"}},
         "Vertex id out of range (-2147483647 to 2147483647) on line 2 of /OL_STR_parted/part_0!\n"},
        {"a neighbour id of -2^31",
         1,
         {{"part_0", "1 0 0\t-2147483648 1.000000 0 0 \n"}},
         "Vertex id out of range (-2147483647 to 2147483647) on line 1 of /OL_STR_parted/part_0!\n"},
        {"a neighbour id beyond 32 bits that only the writer's reading on all white space sees",
         1,
         {{"part_0", "1 0 0\t2 1.000000 0 0\v99999999999 5 1.000000 0 0 \n"}},
         "Vertex id out of range (-2147483647 to 2147483647) on line 1 of /OL_STR_parted/part_0!\n"},
        {"a NUL byte inside a line",
         1,
         {{"part_0", "1 0 0\t\n2 0 0\t1 1.000000 0 0 \0 9 1.000000 0 0 \n"s}},
         "Line 2 of /OL_STR_parted/part_0 holds a NUL byte!\n"},
        {"a neighbour worker beyond the workers",
         2,
         {{"part_0", "1 0 0\t2 1.000000 0 2 \n"}, {"part_1", ""}},
         "Neighbour worker out of range (0 to 1) on line 1 of /OL_STR_parted/part_0!\n"},
        {"more workers than round 1 had",
         2,
         {{"part_0", "1 0 0\t\n"}},
         "Failed to open /OL_STR_parted/part_1 for reading!\n"},
        {"no part file of this worker", 1, {}, "Failed to open /OL_STR_parted/part_0 for reading!\n"},
    };
    for (const Refused& c : cases) {
        const Outcome outcome = run_round2(c.workers, c.files);
        // With several workers the launcher tears the others down and its status depends on that race.
        if (c.workers == 1) {
            EXPECT_EQ(outcome.status, 255) << c.what;
        } else {
            EXPECT_NE(outcome.status, 0) << c.what;
        }
        // Searched for instead of compared whole, since the launcher may add text of its own.
        EXPECT_NE(outcome.err.find(c.error_line), std::string::npos) << c.what << ": " << outcome.err;
        // Even where earlier lines of the file were well formed, no part file may appear under the
        // final name.
        EXPECT_EQ(outcome.files.count("part_0"), 0u) << c.what;
    }
}

// Lines in ascending new block id; the order inside one piece is free.
void expect_refined(const std::string& written, const std::string& expected, const char* what) {
    std::vector<std::string> lines = lines_of(written);
    // Below the smallest new id, 0, so the first line passes.
    int last = -1;
    for (const std::string& line : lines) {
        // The new block id is the second number: for "3 1 0" the text after the first blank starts
        // with 1, and stoi stops at the next blank.
        const int new_id = std::stoi(line.substr(line.find(' ') + 1));
        EXPECT_LE(last, new_id) << what << ": " << line;
        last = new_id;
    }
    std::vector<std::string> wanted = lines_of(expected);
    // Sorting both sides drops the free order inside a piece but still catches a line that is
    // missing, added or repeated.
    std::sort(lines.begin(), lines.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(lines, wanted) << what;
}

// New ids follow the order of the runs in the file, not the old ids: -1 then 4 become 0 and 1. A
// block in two runs is treated as two blocks, so vertices 1 and 3 get 0 and 2 although they list
// each other. Vertex 9 has no line and sends nothing, so its group keeps the block 0 and worker 0
// of the input.
TEST(Round2Input, InconsistentBlocksStillWriteEveryVertex) {
    const std::vector<std::pair<const char*, std::pair<std::string, std::string>>> cases = {
        {"block -1 first, blank lines between",
         {"1 -1 0\t2 1.000000 -1 0 \n\r\n2 -1 0\t1 1.000000 -1 0 \n\n3 4 0\t\n",
          "1 0 0\t2 1.000000 0 0 \n2 0 0\t1 1.000000 0 0 \n3 1 0\t\n"}},
        {"a block in two runs",
         {"1 3 0\t3 1.000000 3 0 \n2 5 0\t\n3 3 0\t1 1.000000 3 0 \n",
          "1 0 0\t3 1.000000 2 0 \n2 1 0\t\n3 2 0\t1 1.000000 0 0 \n"}},
        {"an in-block neighbour that is not in the file",
         {"5 1 0\t\n1 0 0\t9 1.000000 0 0 2 1.500000 0 0 \n2 0 0\t1 1.500000 0 0 \n",
          "5 0 0\t\n1 1 0\t9 1.000000 0 0 2 1.500000 1 0 \n2 1 0\t1 1.500000 1 0 \n"}},
    };
    for (const auto& [what, files] : cases) {
        Outcome outcome = run_round2(1, {{"part_0", files.first}});
        EXPECT_EQ(outcome.status, 0) << what << ": " << outcome.err;
        EXPECT_EQ(outcome.err, "") << what;
        // The index operator adds an empty text for a missing file, which then fails the
        // comparison instead of throwing.
        expect_refined(outcome.files["part_0"], files.second, what);
    }
}

}  // namespace
