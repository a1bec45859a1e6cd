// Tests of the dispatch of files over the workers and of the assignment report.
#include "storage/dispatch.h"

#include <unistd.h>

#include "runtime/worker_identity.h"
#include "tests/storage/test_texts.h"
#include "tests/support/cluster_root.h"

namespace {

using ::testing::ExitedWithCode;
using Lists = std::vector<std::vector<std::string>>;

// Builds directories of files with chosen sizes and compares the lists each worker gets, in most
// tests including their order. The forms that take no worker count use _num_workers, so a test
// sets it before calling them. Assignments come back as heap memory owned by the caller, and
// taken() copies and frees them.
class DispatchTest : public ClusterRootTest {
protected:
    void SetUp() override { std::filesystem::create_directory(local("/in")); }
    // A cluster file of `size` bytes (sparse, nothing written).
    void file(const std::string& cluster_path, off_t size) {
        write_file(local(cluster_path), "");
        ASSERT_EQ(truncate(local(cluster_path).c_str(), size), 0);
    }
    // One overload for each form of result: this one frees a single vector, the other an array
    // whose length the caller must know. The two need delete and delete[] respectively.
    static Lists taken(std::vector<std::vector<std::string>>* assignment) {
        Lists lists = *assignment;
        delete assignment;
        return lists;
    }
    static Lists taken(std::vector<std::string>* assignment, int n) {
        Lists lists(assignment, assignment + n);
        delete[] assignment;
        return lists;
    }
};

TEST_F(DispatchTest, LargestFirstOntoTheLeastLoaded) {
    file("/in/a", 30);
    file("/in/b", 70);
    file("/in/c", 10);
    file("/in/d", 50);
    file("/in/e", 40);
    // Larger than all the others together, so it would upset every list if subdirectories were
    // searched.
    file("/in/sub/skipped", 1000);
    // By size the order is b 70, d 50, e 40, a 30, c 10. The first three go to workers 0, 1 and 2;
    // a joins e at 40, the lowest load, making 70; c then joins d at 50.
    const Lists expected = {{"/in/b"}, {"/in/d", "/in/c"}, {"/in/e", "/in/a"}};
    _num_workers = 3;
    EXPECT_EQ(taken(dispatchRan("/in")), expected);
    EXPECT_EQ(taken(dispatchRan("/in", 3), 3), expected);
    EXPECT_EQ(taken(dispatchRan(std::vector<std::string>{"/in"})), expected);
}

TEST_F(DispatchTest, EqualSizesKeepListingOrder) {
    for (int k = 0; k < 16; ++k) file("/in/f" + std::string(1, char('a' + k)), 5);
    _num_workers = 3;
    const Lists lists = taken(dispatchRan("/in"));
    for (int k = 0; k < 16; ++k) {
        const std::string name = "/in/f" + std::string(1, char('a' + k));
        // Equal loads go to the lowest worker number, so files of one size are dealt out in turn:
        // file 4 goes to worker 1.
        const auto& list = lists[k % 3];
        EXPECT_NE(std::find(list.begin(), list.end(), name), list.end()) << name;
    }
    std::filesystem::remove_all(local("/zero"));
    file("/zero/x", 0);
    file("/zero/y", 0);
    file("/zero/z", 0);
    // Files of size 0 add no load, so the tie never breaks and worker 0 gets them all.
    EXPECT_EQ(taken(dispatchRan("/zero")), (Lists{{"/zero/x", "/zero/y", "/zero/z"}, {}, {}}));
}

TEST_F(DispatchTest, SeveralDirectoriesAreSortedTogether) {
    file("/one/p", 10);
    file("/one/q", 30);
    file("/two/r", 20);
    file("/two/s", 10);
    _num_workers = 2;
    // Over both directories the order is q 30, r 20, p 10, s 10. Worker 0 takes q, worker 1 takes
    // r and p, and at 30 each the tie gives s to worker 0.
    EXPECT_EQ(taken(dispatchRan(std::vector<std::string>{"/one", "/two"})),
              (Lists{{"/one/q", "/two/s"}, {"/two/r", "/one/p"}}));
    // A directory named twice counts twice.
    EXPECT_EQ(taken(dispatchRan(std::vector<std::string>{"/two", "/two"})),
              (Lists{{"/two/r", "/two/s"}, {"/two/r", "/two/s"}}));
    // No directories is no error: there is still one list per worker.
    EXPECT_EQ(taken(dispatchRan(std::vector<std::string>{})), (Lists{{}, {}}));
    EXPECT_EQ(taken(dispatchLocality(std::vector<std::string>{})), (Lists{{}, {}}));
}

TEST_F(DispatchTest, DirectoryWithoutFilesGivesEmptyLists) {
    std::filesystem::create_directory(local("/in/only_a_subdirectory"));
    _num_workers = 3;
    const Lists empty(3);
    EXPECT_EQ(taken(dispatchRan("/in")), empty);
    EXPECT_EQ(taken(dispatchLocality("/in")), empty);
    EXPECT_EQ(taken(dispatchLocality("/in", 3), 3), empty);
}

TEST_F(DispatchTest, LocalityPlacesHomeFilesWithinTheAverageLoad) {
    file("/in/part_0_0", 60);
    file("/in/part_0_1", 50);
    file("/in/part_1_0", 10);
    // The average is 120 / 2 = 60. part_0_0 just fits at its home, worker 0, and part_0_1 would
    // raise that to 110, so it waits. Files left over are placed by load after all the home files,
    // which is why it follows the smaller part_1_0.
    const Lists expected = {{"/in/part_0_0"}, {"/in/part_1_0", "/in/part_0_1"}};
    _num_workers = 2;
    EXPECT_EQ(taken(dispatchLocality("/in")), expected);
    EXPECT_EQ(taken(dispatchLocality("/in", 2), 2), expected);
    EXPECT_EQ(taken(dispatchLocality(std::vector<std::string>{"/in"})), expected);
    // A file above the average load never goes home.
    _num_workers = 4;
    // With four workers the average is 30, so only part_1_0 goes home. The files of 60 and 50 go
    // to the lowest idle workers, 0 and 2.
    EXPECT_EQ(taken(dispatchLocality("/in")), (Lists{{"/in/part_0_0"}, {"/in/part_1_0"}, {"/in/part_0_1"}, {}}));
}

TEST_F(DispatchTest, HomeWorkerComesFromTheSecondFieldOfTheBaseName) {
    // Files of size 0 always go home.
    for (const char* name : {"part_3_7", "part_12", "a_07b_c", "input.txt", "part_", "data_x_1"})
        file(std::string("/in/") + name, 0);
    // The underscore in the directory name must not be taken for the one in the base name.
    file("/in_9/part_5", 0);
    _num_workers = 13;
    Lists expected(13);
    expected[0] = {"/in/data_x_1", "/in/input.txt", "/in/part_"};
    expected[3] = {"/in/part_3_7"};
    expected[5] = {"/in_9/part_5"};
    expected[7] = {"/in/a_07b_c"};
    expected[12] = {"/in/part_12"};
    EXPECT_EQ(taken(dispatchLocality(std::vector<std::string>{"/in", "/in_9"})), expected);
}

TEST_F(DispatchTest, HomeWorkerOutsideTheWorkersIsPlacedByLoad) {
    file("/in/part_1_0", 40);
    file("/in/part_2_0", 30);
    file("/in/part_-1_0", 20);
    // This number does not fit into 64 bits. It has to count as outside the range and not wrap
    // round to some worker.
    file("/in/part_99999999999999999999_0", 10);
    _num_workers = 2;
    // Only part_1_0 goes home, giving worker 1 a load of 40. By load, 30 and then 20 go to worker
    // 0, which makes 50, and the last 10 goes to worker 1.
    EXPECT_EQ(taken(dispatchLocality("/in")),
              (Lists{{"/in/part_2_0", "/in/part_-1_0"}, {"/in/part_1_0", "/in/part_99999999999999999999_0"}}));
}

TEST_F(DispatchTest, UnlistableDirectoryEndsTheJob) {
    _num_workers = 2;
    EXPECT_EXIT(dispatchRan("/nope"), ExitedWithCode(255), exactly("Failed to list directory /nope!\n"));
    // Directories are listed in the order given and the first failure ends the job, so /gone is
    // not mentioned.
    EXPECT_EXIT(dispatchLocality(std::vector<std::string>{"/in", "/nope", "/gone"}), ExitedWithCode(255),
                exactly("Failed to list directory /nope!\n"));
    EXPECT_EXIT(dispatchRan("/in", 0), ExitedWithCode(255), exactly("Cannot dispatch files to 0 workers!\n"));
}

TEST(Rfind, LastOccurrenceOrTheStart) {
    const char* path = "/a/b/part_1";
    EXPECT_EQ(rfind(path, '/'), path + 4);
    EXPECT_EQ(rfind(path, '_'), path + 9);
    const char* plain = "input.txt";
    // Unlike strrchr, a character that does not occur gives the start of the text and not null. A
    // caller cannot tell this from a match at the first position.
    EXPECT_EQ(rfind(plain, '/'), plain);
    const char* empty = "";
    EXPECT_EQ(rfind(empty, '/'), empty);
}

TEST(ReportAssignment, HeaderPerWorkerThenItsNames) {
    std::vector<std::string> lists[3] = {{"/in/a", "/in/b"}, {}, {"/in/c"}};
    const std::string expected =
        "====== Rank 0 ======\n/in/a\n/in/b\n====== Rank 1 ======\n====== Rank 2 ======\n/in/c\n";
    ::testing::internal::CaptureStdout();
    reportAssignment(lists, 3);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), expected);

    std::vector<std::vector<std::string>> vector_form(lists, lists + 3);
    // A fourth list, one more than _num_workers, shows that the vector form takes its count from
    // there and not from the vector's size.
    vector_form.push_back({"/not/printed"});
    _num_workers = 3;
    ::testing::internal::CaptureStdout();
    reportAssignment(&vector_form);
    // A count of 0 prints nothing, so the captured text is still that of the call before.
    reportAssignment(lists, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), expected);
}

}  // namespace
