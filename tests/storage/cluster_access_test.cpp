// Tests of the directory checks and of the connections and handles that end the job.
#include "storage/cluster_access.h"

#include "tests/storage/test_texts.h"
#include "tests/support/cluster_root.h"

namespace {

using ::testing::ExitedWithCode;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Runs dirCheck on a cluster root that starts with an input directory and the output directory of
// an earlier run. The tests call it with cluster paths and then look at the same places on disk
// through local(), so the result is judged by what really happened to the files and not only by
// the return value.
class DirCheckTest : public ClusterRootTest {
protected:
    void SetUp() override {
        write_file(local("/in/part_0"), "input");
        write_file(local("/old/part_0"), "earlier run");
    }
    bool is_empty_dir(const std::string& cluster_path) const {
        return std::filesystem::is_directory(local(cluster_path)) && std::filesystem::is_empty(local(cluster_path));
    }
    bool untouched() const { return read_file(local("/old/part_0")) == "earlier run"; }
};

TEST_F(DirCheckTest, Outcomes) {
    struct Case {
        const char* input;
        const char* output;
        bool print, force;
        int result;
        const char* stderr_text;
    };
    // The print flag changes only what is written to stderr, never the result. The input is
    // checked ahead of the output: "/missing" with "/old" and no force could fail on both counts,
    // yet only the input is reported. Force does not make up for a missing input.
    const Case cases[] = {
        {"/in", "/new", true, false, 0, ""},
        {"/in", "/old", true, true, 0, ""},
        {"/in", "/old", true, false, -1, "Output path \"/old\" already exists!\n"},
        {"/in", "/old", false, false, -1, ""},
        {"/missing", "/old", true, false, -1, "Input path \"/missing\" does not exist!\n"},
        {"/missing", "/new", false, true, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " -> " + c.output + (c.print ? " print" : "") + (c.force ? " force" : ""));
        // The rows share one root, so its state is rebuilt for each. The first row creates /new
        // and the second empties /old; left that way, the later refusals would fail their checks
        // that /old is untouched and /new absent.
        std::filesystem::remove_all(local("/new"));
        write_file(local("/old/part_0"), "earlier run");
        CaptureStderr();
        EXPECT_EQ(dirCheck(c.input, c.output, c.print, c.force), c.result);
        EXPECT_EQ(GetCapturedStderr(), c.stderr_text);
        if (c.result == 0) {
            EXPECT_TRUE(is_empty_dir(c.output));
        } else {
            EXPECT_TRUE(untouched());
            EXPECT_FALSE(std::filesystem::exists(local("/new")));
        }
    }
}

TEST_F(DirCheckTest, ListFormStopsAtTheFirstMissingInput) {
    CaptureStderr();
    // Force is on and /old still survives, so the inputs must all be checked before anything is
    // deleted. "/third" is missing too but goes unreported.
    EXPECT_EQ(dirCheck({"/in", "/second", "/third"}, "/old", true, true), -1);
    EXPECT_EQ(GetCapturedStderr(), "Input path \"/second\" does not exist!\n");
    EXPECT_TRUE(untouched());

    CaptureStderr();
    EXPECT_EQ(dirCheck({"/in", "/in"}, "/old", true, true), 0);
    // With no inputs there is nothing to be missing or to overlap, so only the output decides. The
    // vector type is spelled out because a bare {} could also fit the form taking a single input.
    EXPECT_EQ(dirCheck(std::vector<std::string>{}, "/new", true, false), 0);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_TRUE(is_empty_dir("/old"));
    EXPECT_TRUE(is_empty_dir("/new"));
}

TEST_F(DirCheckTest, OutputOverlappingTheInputIsRefusedWithNothingDeleted) {
    struct Case {
        const char* input;
        const char* output;
    };
    // Paths are compared after "." and ".." and extra slashes are resolved: "/in/../in//sub/"
    // becomes /in/sub, which lies below /in, and "/x/.." becomes the root, which contains /in,
    // although /x does not exist. Equal, inside and containing all count as overlap.
    const Case overlapping[] = {
        {"/in", "/in"}, {"/in", "//in/./"}, {"in/", "/in"},         {"/in", "/in/sub"}, {"/in/", "/in/../in//sub/"},
        {"/in", "/"},   {"/in/.", "/x/.."}, {"/in/../old", "/old"},
    };
    for (const Case& c : overlapping) {
        SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
        for (bool print : {true, false}) {
            CaptureStderr();
            // Force is on because that is the costly case: clearing the output would delete the
            // input with it.
            EXPECT_EQ(dirCheck(c.input, c.output, print, true), -1);
            // The message quotes both paths as the caller gave them, not in resolved form.
            EXPECT_EQ(GetCapturedStderr(),
                      print ? std::string("Output path \"") + c.output + "\" overlaps input path \"" + c.input + "\"!\n"
                            : "");
            EXPECT_EQ(read_file(local("/in/part_0")), "input");
            EXPECT_EQ(entries_of(local("/in")), std::vector<std::string>{"part_0"});
            EXPECT_TRUE(untouched());
        }
    }
    CaptureStderr();
    // Each input is compared with the output, so /old passing first does not hide the overlap with
    // /in, and the message names the input concerned.
    EXPECT_EQ(dirCheck({"/old", "/in"}, "/in/sub", true, true), -1);
    EXPECT_EQ(GetCapturedStderr(), "Output path \"/in/sub\" overlaps input path \"/in\"!\n");
    EXPECT_EQ(entries_of(local("/in")), std::vector<std::string>{"part_0"});

    // Names that merely begin alike do not overlap.
    for (const char* output : {"/in2", "/i", "/old/in"}) {
        // A comparison of plain string prefixes would refuse "/in2" and "/i"; whole path
        // components have to match.
        EXPECT_EQ(dirCheck("/in", output, true, true), 0) << output;
        EXPECT_TRUE(is_empty_dir(output)) << output;
    }
    EXPECT_EQ(read_file(local("/in/part_0")), "input");
}

TEST_F(DirCheckTest, OutputOnlyFormAlwaysPrints) {
    CaptureStderr();
    // The only flag of this form is force, so a refusal cannot be silenced.
    EXPECT_EQ(dirCheck("/old", false), -1);
    EXPECT_EQ(GetCapturedStderr(), "Output path \"/old\" already exists!\n");
    EXPECT_TRUE(untouched());
    EXPECT_EQ(dirCheck("/old", true), 0);
    EXPECT_TRUE(is_empty_dir("/old"));
}

TEST_F(DirCheckTest, FailedDeleteOrCreateEndsTheJob) {
    write_file(local("/plain"), "a file where a directory would go");
    // The parent /plain is a regular file, so the directory cannot be made. This ends the process
    // instead of returning -1, and without print it does so silently. EXPECT_EXIT runs the call in
    // a child process, which lets the test go on.
    EXPECT_EXIT(dirCheck("/in", "/plain/out", true, false), ExitedWithCode(255),
                exactly("Failed to create folder /plain/out!\n"));
    EXPECT_EXIT(dirCheck("/in", "/plain/out", false, false), ExitedWithCode(255), exactly(""));
    // The namespace root exists and can never be deleted.
    EXPECT_EXIT(dirCheck("/", true), ExitedWithCode(255), exactly("Error deleting /!\n"));
}

class HandlesTest : public ClusterRootTest {};

TEST_F(HandlesTest, RefusedOpensEndTheJobNamingThePath) {
    hdfsFS fs = getHdfsFS();
    EXPECT_EXIT(getRHandle("/nope", fs), ExitedWithCode(255), exactly("Failed to open /nope for reading!\n"));
    // Opening for writing creates the file but not its parents, so the missing /no/dir is what
    // makes this call and the next one fail.
    EXPECT_EXIT(getWHandle("/no/dir/f", fs), ExitedWithCode(255), exactly("Failed to open /no/dir/f for writing!\n"));
    EXPECT_EXIT(getRWHandle("/no/dir/f", fs), ExitedWithCode(255), exactly("Failed to open /no/dir/f!\n"));
    hdfsDisconnect(fs);
}

TEST_F(HandlesTest, HandlesReachTheClusterAndTheLocalFileSystem) {
    write_file(scratch + "/local.txt", "L");
    hdfsFS cluster = getHdfsFS();
    hdfsFS local_fs = getlocalFS();
    hdfsFile out = getWHandle("/f", cluster);
    ASSERT_EQ(hdfsWrite(cluster, out, "C", 1), 1);
    hdfsCloseFile(cluster, out);
    // Opened and closed without a write: the file must still hold "C" below, which shows that this
    // mode does not truncate.
    hdfsFile rw = getRWHandle("/f", cluster);
    hdfsCloseFile(cluster, rw);
    hdfsFile in = getRHandle((scratch + "/local.txt").c_str(), local_fs);
    char byte = 0;
    EXPECT_EQ(hdfsRead(local_fs, in, &byte, 1), 1);
    EXPECT_EQ(byte, 'L');
    hdfsCloseFile(local_fs, in);
    EXPECT_EQ(read_file(local("/f")), "C");
    hdfsDisconnect(local_fs);
    hdfsDisconnect(cluster);
}

TEST_F(HandlesTest, RefusedConnectionEndsTheJob) {
    write_file(root + "/plain", "x");
    // The root would lie beneath a regular file, so it cannot be created. The variable is read on
    // connecting, so it is enough to set it before the call.
    setenv("CLUSTER_FS_ROOT", (root + "/plain/root").c_str(), 1);
    EXPECT_EXIT(getHdfsFS(), ExitedWithCode(255), exactly("Failed to connect to HDFS!\n"));
}

}  // namespace
