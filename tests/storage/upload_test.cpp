// Tests of put and putf.
#include "storage/upload.h"

#include <list>

#include "tests/storage/test_texts.h"
#include "tests/support/cluster_root.h"

namespace {

using ::testing::ExitedWithCode;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Runs put and putf on local files and compares the part files they leave in the cluster directory
// with the input. upload writes the scratch file, sends it with putf and lists the parts, and
// concatenated joins them again in the order given. Uploads in a loop can share /up because putf
// replaces the directory, whereas put refuses one that exists. entries_of sorts names as text, so
// joining its result restores the input only up to part_9, since part_10 would sort before part_2.
class UploadTest : public ClusterRootTest {
protected:
    // Uploads `bytes` as a local file with putf, returning the part files' names.
    std::vector<std::string> upload(const std::string& bytes) {
        write_file(scratch + "/local.txt", bytes);
        putf(path(scratch + "/local.txt"), path("/up"));
        return entries_of(local("/up"));
    }
    std::string concatenated(const std::vector<std::string>& parts) const {
        std::string all;
        for (const std::string& part : parts) all += read_file(local("/up/" + part));
        return all;
    }
    // The upload functions take mutable strings.
    char* path(const std::string& p) {
        // A list keeps its elements in place as it grows. In a vector, the second path() of a call
        // could move the first string and leave its pointer dangling.
        held.push_back(p);
        return held.back().data();
    }
    std::list<std::string> held;  // stable addresses
};

TEST_F(UploadTest, LinesArriveInPartsOfAtMostTheLimit) {
    // At most 139810 whole lines of 60 bytes (8388600 bytes) fit into a part of 8388608, so
    // 20000000 bytes need three parts.
    const std::string bytes = short_lines(20000000);
    const std::vector<std::string> parts = upload(bytes);
    ASSERT_EQ(parts, (std::vector<std::string>{"part_0", "part_1", "part_2"}));
    EXPECT_LE(std::filesystem::file_size(local("/up/part_0")), 8388608u);
    EXPECT_LE(std::filesystem::file_size(local("/up/part_1")), 8388608u);
    EXPECT_LT(std::filesystem::file_size(local("/up/part_2")), std::filesystem::file_size(local("/up/part_1")));
    // The text stops 20 bytes into a line; this guards the next check, which expects the upload to
    // add the one missing newline.
    ASSERT_NE(bytes.back(), '\n');
    EXPECT_EQ(concatenated(parts), bytes + "\n");
}

TEST_F(UploadTest, EveryLineIsCopied) {
    struct Case {
        const char* name;
        std::string bytes, uploaded;
    };
    // An empty input still yields part_0, with no bytes; a newline is added only after an
    // unfinished last line.
    const Case cases[] = {
        {"empty file", "", ""},
        {"empty lines and carriage returns", "a\r\n\n\nb", "a\r\n\n\nb\n"},
        {"empty line in the last block", short_lines(70000) + "\n\nlast\n", short_lines(70000) + "\n\nlast\n"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> parts = upload(c.bytes);
        EXPECT_EQ(parts, std::vector<std::string>{"part_0"}) << c.name;
        EXPECT_EQ(concatenated(parts), c.uploaded) << c.name;
    }
}

TEST_F(UploadTest, PutRefusesAnExistingDirectoryAndPutfReplacesIt) {
    write_file(local("/up/old"), "earlier");
    CaptureStderr();
    // The local file does not exist: opening it would end the process.
    put(path(scratch + "/absent"), path("/up"));
    EXPECT_EQ(GetCapturedStderr(), "Output path \"/up\" already exists!\n");
    EXPECT_EQ(entries_of(local("/up")), std::vector<std::string>{"old"});

    write_file(scratch + "/local.txt", "one\ntwo\n");
    putf(path(scratch + "/local.txt"), path("/up"));
    EXPECT_EQ(entries_of(local("/up")), std::vector<std::string>{"part_0"});
    EXPECT_EQ(read_file(local("/up/part_0")), "one\ntwo\n");

    put(path(scratch + "/local.txt"), path("/fresh"));
    EXPECT_EQ(read_file(local("/fresh/part_0")), "one\ntwo\n");
}

TEST_F(UploadTest, MissingLocalFileEndsTheJobAfterTheDirectoryIsMade) {
    // The call runs in a child process, but the directory it makes stays on disk, so the parent
    // can check for it afterwards.
    const std::string absent = scratch + "/absent";
    EXPECT_EXIT(put(path(absent), path("/up")), ExitedWithCode(255),
                exactly("Failed to open " + absent + " for reading!\n"));
    EXPECT_TRUE(std::filesystem::is_directory(local("/up")));
}

}  // namespace
