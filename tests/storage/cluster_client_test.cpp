// Tests of the stand-in cluster client.
#include <fcntl.h>
#include <grp.h>
#include <hdfs.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <utility>

#include "tests/storage/test_texts.h"
#include "tests/support/cluster_root.h"

namespace {

// Drives the hdfs.h interface over one connection per test, opened in SetUp and closed in
// TearDown. Tests act through that connection and check the outcome on disk through local(), or
// plant files on disk and look at them through the client, so the client is not its own only
// witness. The racing tests near the end fork processes that each open a connection of their own.
class ClusterClientTest : public ClusterRootTest {
protected:
    void SetUp() override {
        fs = hdfsConnect("localhost", 9000);
        ASSERT_NE(fs, nullptr);
    }
    void TearDown() override { hdfsDisconnect(fs); }

    // Writes a file, creating its directory first (opening for writing creates no parents).
    void put(const char* path, const std::string& bytes) {
        // The parent is cut from the path as text and may still contain "." or ".."; the client
        // resolves those when it creates the directory.
        const std::string dir = std::filesystem::path(path).parent_path();
        // A failed ASSERT leaves only put, not the test that called it, so the test goes on and
        // fails again at its own checks.
        ASSERT_NE(hdfsCreateDirectory(fs, dir.c_str()), -1) << dir;
        hdfsFile f = hdfsOpenFile(fs, path, 0x41, 0, 0, 0);
        ASSERT_NE(f, nullptr) << path;
        ASSERT_EQ(hdfsWrite(fs, f, bytes.data(), static_cast<int32_t>(bytes.size())),
                  static_cast<int32_t>(bytes.size()));
        ASSERT_EQ(hdfsFlush(fs, f), 0);
        hdfsCloseFile(fs, f);
    }

    // Holds the fields most listings are compared by. With operator== and PrintTo, EXPECT_EQ can
    // compare whole vectors and show their entries when they differ.
    struct Entry {
        char kind;
        std::string name;
        int64_t size;
        bool operator==(const Entry& o) const { return kind == o.kind && name == o.name && size == o.size; }
        friend void PrintTo(const Entry& e, std::ostream* os) { *os << e.kind << ' ' << e.name << ' ' << e.size; }
    };
    // Copies the entries into values of their own so that the array can be freed here. A refused
    // listing also comes back as an empty vector, so tests of refusals call hdfsListDirectory
    // directly.
    std::vector<Entry> list(const char* path) {
        int n = -1;
        hdfsFileInfo* infos = hdfsListDirectory(fs, path, &n);
        std::vector<Entry> entries;
        if (!infos) return entries;
        for (int i = 0; i < n; ++i)
            entries.push_back({static_cast<char>(infos[i].mKind), infos[i].mName, infos[i].mSize});
        hdfsFreeFileInfo(infos, n);
        return entries;
    }

    hdfsFS fs = nullptr;
};

TEST_F(ClusterClientTest, ConnectCreatesAMissingRoot) {
    // Both a and b are missing, so connecting has to create more than one level.
    const std::string nested = root + "/a/b";
    setenv("CLUSTER_FS_ROOT", nested.c_str(), 1);
    hdfsFS other = hdfsConnect("localhost", 9000);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_EQ(hdfsExists(other, "/"), 0);
    hdfsDisconnect(other);
}

TEST_F(ClusterClientTest, ConnectFailsWhenTheRootCannotBeADirectory) {
    write_file(root + "/plain", "x");
    const std::string under_file = root + "/plain/root";
    setenv("CLUSTER_FS_ROOT", under_file.c_str(), 1);
    EXPECT_EQ(hdfsConnect("localhost", 9000), nullptr);
}

TEST_F(ClusterClientTest, PathsResolveLexicallyInsideTheRoot) {
    // Resolved as text, "//a///b/./c/../f" is /a/b/f: the ".." cancels c without c having to
    // exist.
    put("//a///b/./c/../f", "bytes");
    EXPECT_EQ(read_file(local("/a/b/f")), "bytes");
    // A path without a leading slash starts at the root, as there is no working directory.
    EXPECT_EQ(hdfsExists(fs, "a/b/f"), 0);
    EXPECT_EQ(hdfsExists(fs, "/a/b/c/.."), 0);
}

TEST_F(ClusterClientTest, PathsLeavingTheRootAreRefusedLikeMissingOnes) {
    // A file beside the root that these paths would reach if they were not confined.
    const std::string beside = scratch + "/victim";
    write_file(beside, "keep");
    // The root and the scratch directory have the same parent, so one step up from the root and
    // down into scratch would reach the victim file.
    const std::string escape = "/../" + std::filesystem::path(scratch).filename().string() + "/victim";
    const std::string escape_dir = "/../" + std::filesystem::path(scratch).filename().string();
    // substr(4) drops the leading "/../". With a scratch directory named s, the second path is
    // "/x/../../s/victim", which enters x, leaves it and then climbs above the root. It catches a
    // check that looks only at the start of a path.
    for (const std::string& path : {escape, "/x/../../" + escape.substr(4), std::string("..")}) {
        SCOPED_TRACE(path);
        EXPECT_NE(hdfsExists(fs, path.c_str()), 0);
        EXPECT_EQ(hdfsOpenFile(fs, path.c_str(), 0x40, 0, 0, 0), nullptr);
        EXPECT_EQ(hdfsOpenFile(fs, path.c_str(), 0x41, 0, 0, 0), nullptr);
        EXPECT_EQ(hdfsDelete(fs, path.c_str()), -1);
        EXPECT_EQ(hdfsCreateDirectory(fs, (path + "/sub").c_str()), -1);
    }
    int n = 7;
    // The directory is listed here and not the victim, because listing a file fails anyway and
    // would prove nothing about confinement.
    EXPECT_EQ(hdfsListDirectory(fs, escape_dir.c_str(), &n), nullptr);
    EXPECT_EQ(read_file(beside), "keep");
    EXPECT_FALSE(std::filesystem::exists(scratch + "/victim/sub"));
}

TEST_F(ClusterClientTest, SymlinksOutOfTheRootAreNotFollowed) {
    write_file(scratch + "/outside/file", "keep");
    std::filesystem::create_directory_symlink(scratch + "/outside", local("/link"));
    EXPECT_NE(hdfsExists(fs, "/link/file"), 0);
    EXPECT_EQ(hdfsOpenFile(fs, "/link/file", 0x40, 0, 0, 0), nullptr);
    // The file does not exist yet, so a check of existing targets alone would miss that it would
    // be created outside.
    EXPECT_EQ(hdfsOpenFile(fs, "/link/new", 0x41, 0, 0, 0), nullptr);
    EXPECT_EQ(hdfsDelete(fs, "/link/file"), -1);
    // The link itself cannot be deleted either, since it leads out of the root. A link that stays
    // inside can be, as the next test shows.
    EXPECT_EQ(hdfsDelete(fs, "/link"), -1);
    int n = 0;
    EXPECT_EQ(hdfsListDirectory(fs, "/link", &n), nullptr);
    EXPECT_EQ(read_file(scratch + "/outside/file"), "keep");
    EXPECT_FALSE(std::filesystem::exists(scratch + "/outside/new"));
}

TEST_F(ClusterClientTest, SymlinkInsideTheRootIsFollowedAndDeletedAlone) {
    put("/real/file", "abc");
    std::filesystem::create_directory_symlink(local("/real"), local("/alias"));
    EXPECT_EQ(hdfsExists(fs, "/alias/file"), 0);
    // Only the link goes. A recursive delete that followed it would empty /real.
    EXPECT_EQ(hdfsDelete(fs, "/alias"), 0);
    EXPECT_EQ(read_file(local("/real/file")), "abc");
}

TEST_F(ClusterClientTest, DanglingLinksCreateNothingAnywhere) {
    ASSERT_NE(hdfsCreateDirectory(fs, "/out"), -1);
    // Planted where a worker is about to write its part file: one leading out of the root, one
    // to a missing name inside it.
    std::filesystem::create_symlink(scratch + "/outside/part_0", local("/out/part_0"));
    // The target directory must exist, or opening for writing would fail for want of a parent and
    // the test would pass without the link being refused.
    std::filesystem::create_directory(scratch + "/outside");
    // A relative target is taken from the directory of the link, so this one means /out/missing.
    // It lies inside the root and is refused all the same.
    std::filesystem::create_symlink("missing", local("/out/part_1"));
    std::filesystem::create_directory_symlink(local("/absent"), local("/dir_link"));
    for (const char* path : {"/out/part_0", "/out/part_1"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(hdfsOpenFile(fs, path, 0x41, 0, 0, 0), nullptr);
        EXPECT_EQ(hdfsOpenFile(fs, path, 0x42, 0, 0, 0), nullptr);
        EXPECT_NE(hdfsExists(fs, path), 0);
    }
    // Following the link would create /absent and then sub inside it.
    EXPECT_EQ(hdfsCreateDirectory(fs, "/dir_link/sub"), -1);
    EXPECT_TRUE(std::filesystem::is_empty(scratch + "/outside"));
    EXPECT_FALSE(std::filesystem::exists(local("/out/missing")));
    EXPECT_FALSE(std::filesystem::exists(local("/absent")));
}

TEST_F(ClusterClientTest, LinkToAFileInsideTheRootIsListedAndReadAsThatFile) {
    put("/data/graph", "1 0 0\n");
    ASSERT_NE(hdfsCreateDirectory(fs, "/in"), -1);
    // Taken from /in, "../data/graph" is /data/graph. The absolute link below needs local(),
    // because the file system resolves links by disk path and knows nothing of the cluster root.
    std::filesystem::create_symlink("../data/graph", local("/in/relative"));
    std::filesystem::create_symlink(local("/data/graph"), local("/in/absolute"));
    // The entry has the name of the link but the kind and size of its target: 6 is the length of
    // "1 0 0\n".
    EXPECT_EQ(list("/in"), (std::vector<Entry>{{'F', "/in/absolute", 6}, {'F', "/in/relative", 6}}));
    for (const char* path : {"/in/absolute", "/in/relative"}) {
        hdfsFile f = hdfsOpenFile(fs, path, 0x40, 0, 0, 0);
        ASSERT_NE(f, nullptr) << path;
        char bytes[16];
        EXPECT_EQ(hdfsRead(fs, f, bytes, sizeof bytes), 6) << path;
        hdfsCloseFile(fs, f);
    }
}

TEST_F(ClusterClientTest, ListingFailsNamingALinkThatLeadsToNoFileInsideTheRoot) {
    write_file(scratch + "/outside", "not ours");
    put("/in/graph", "1 0 0\n");
    ASSERT_NE(hdfsCreateDirectory(fs, "/in/sub"), -1);
    // The last target is inside the root but is a directory, and a listed link must lead to a
    // regular file.
    const std::pair<std::string, std::string> links[] = {
        {"dangling", "missing"}, {"escaping", scratch + "/outside"}, {"directory", "sub"}};
    for (const auto& [name, target] : links) {
        SCOPED_TRACE(name);
        const std::string link = local("/in/" + name);
        // One bad link at a time fails the whole listing, although /in/graph beside it is fine. It
        // is removed at the end of the round so that the next message can only name the next link.
        std::filesystem::create_symlink(target, link);
        // Starts at a value no result would have, so that the 0 below shows the failing call sets
        // the count.
        int n = 7;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(hdfsListDirectory(fs, "/in", &n), nullptr);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "Link /in/" + name + " leads to no regular file inside the namespace!\n");
        EXPECT_EQ(n, 0);
        std::filesystem::remove(link);
    }
}

TEST_F(ClusterClientTest, WrittenFileWhosePathLostItFailsFlushAndClose) {
    // In the first two cases nothing is left at the path. In the third a file is there, but not
    // the one that was opened, so checking that the path exists is not enough.
    const std::function<void()> losses[] = {
        [&] { std::filesystem::remove(local("/out/f")); },
        [&] { std::filesystem::remove_all(local("/out")); },
        [&] {
            write_file(local("/out/other"), "another file");
            std::filesystem::rename(local("/out/other"), local("/out/f"));
        },
    };
    for (std::size_t i = 0; i < std::size(losses); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(hdfsCreateDirectory(fs, "/out"), -1);
        // Close has to notice the loss by itself when there was no flush, and has to fail again
        // after a flush that already reported it.
        for (bool flush_first : {true, false}) {
            hdfsFile f = hdfsOpenFile(fs, "/out/f", 0x41, 0, 0, 0);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(hdfsWrite(fs, f, "lost", 4), 4);
            // On POSIX systems an open file still takes data after its name is gone, so the loss
            // would otherwise pass without an error.
            losses[i]();
            if (flush_first) {
                EXPECT_EQ(hdfsFlush(fs, f), -1);
            }
            EXPECT_EQ(hdfsCloseFile(fs, f), -1);
            // The second case removes the directory as well, and the next round's open creates no
            // parents.
            ASSERT_NE(hdfsCreateDirectory(fs, "/out"), -1);
        }
    }
}

TEST_F(ClusterClientTest, RenameNeverReplacesAnExistingPath) {
    put("/a", "first");
    put("/dir/b", "second");
    // A plain POSIX rename would silently replace /dir/b here.
    EXPECT_EQ(hdfsRename(fs, "/a", "/dir/b"), -1);
    // An existing directory is refused as a target too; /a is not moved into it. The later rename
    // gives the full new name, /dir/c.
    EXPECT_EQ(hdfsRename(fs, "/a", "/dir"), -1);
    EXPECT_EQ(hdfsRename(fs, "/missing", "/c"), -1);
    EXPECT_EQ(hdfsRename(fs, "/a", "/no/parent"), -1);
    EXPECT_EQ(read_file(local("/dir/b")), "second");
    EXPECT_EQ(hdfsRename(fs, "/a", "/dir/c"), 0);
    EXPECT_EQ(read_file(local("/dir/c")), "first");
    EXPECT_NE(hdfsExists(fs, "/a"), 0);
}

TEST_F(ClusterClientTest, DeleteRemovesATreeOrAFile) {
    put("/out/part_0", "a");
    put("/out/sub/deeper/part_1", "b");
    put("/single", "c");
    EXPECT_EQ(hdfsDelete(fs, "/out"), 0);
    EXPECT_EQ(hdfsDelete(fs, "/single"), 0);
    EXPECT_NE(hdfsExists(fs, "/out"), 0);
    EXPECT_NE(hdfsExists(fs, "/single"), 0);
    // A second delete finds nothing and fails, so callers that race must allow for that.
    EXPECT_EQ(hdfsDelete(fs, "/out"), -1);
    // The root itself cannot be deleted, even when it is empty.
    EXPECT_EQ(hdfsDelete(fs, "/"), -1);
    EXPECT_TRUE(std::filesystem::is_directory(root));
}

TEST_F(ClusterClientTest, CreateDirectoryMakesParentsAndAcceptsAnExistingOne) {
    EXPECT_NE(hdfsCreateDirectory(fs, "/a/b/c"), -1);
    EXPECT_NE(hdfsCreateDirectory(fs, "/a/b/c"), -1);
    EXPECT_TRUE(std::filesystem::is_directory(local("/a/b/c")));
    put("/file", "x");
    // A regular file blocks the path both as its last name and, in the next call, as a parent.
    EXPECT_EQ(hdfsCreateDirectory(fs, "/file"), -1);
    EXPECT_EQ(hdfsCreateDirectory(fs, "/file/sub"), -1);
}

TEST_F(ClusterClientTest, OpenFlags) {
    EXPECT_EQ(hdfsOpenFile(fs, "/missing", 0x40, 0, 0, 0), nullptr) << "reading never creates";
    EXPECT_FALSE(std::filesystem::exists(local("/missing")));
    EXPECT_EQ(hdfsOpenFile(fs, "/no/parent", 0x41, 0, 0, 0), nullptr) << "parents are not created";
    ASSERT_NE(hdfsCreateDirectory(fs, "/dir"), -1);
    EXPECT_EQ(hdfsOpenFile(fs, "/dir", 0x40, 0, 0, 0), nullptr) << "a directory is no file";

    put("/f", "a long first content");
    // Without truncation the five new bytes would cover only the start of the old content and
    // leave "shortg first content".
    put("/f", "short");
    EXPECT_EQ(read_file(local("/f")), "short") << "0x41 truncates";

    hdfsFile rw = hdfsOpenFile(fs, "/rw", 0x42, 0, 0, 0);
    ASSERT_NE(rw, nullptr);
    // There is no flush before the close, so the check of the content also shows that close writes
    // pending data in this mode.
    EXPECT_EQ(hdfsWrite(fs, rw, "xyz", 3), 3);
    hdfsCloseFile(fs, rw);
    EXPECT_EQ(read_file(local("/rw")), "xyz");
}

TEST_F(ClusterClientTest, ReadFillsTheBufferThenReportsTheEnd) {
    const std::string bytes = short_lines(200000);
    write_file(local("/f"), bytes);
    hdfsFile f = hdfsOpenFile(fs, "/f", 0x40, 0, 0, 0);
    ASSERT_NE(f, nullptr);
    std::string back(65536, '\0');
    std::string got;
    int32_t n;
    std::vector<int32_t> counts;
    // The loop ends on 0 at the end of the file and on -1 for an error, so the check of n after it
    // tells the two apart.
    while ((n = hdfsRead(fs, f, back.data(), 65536)) > 0) {
        counts.push_back(n);
        got.append(back.data(), n);
    }
    EXPECT_EQ(n, 0);
    // 200000 bytes make three full buffers, 196608 bytes, and a last one of 3392. A count below
    // the buffer size may therefore come only at the end.
    EXPECT_EQ(counts, (std::vector<int32_t>{65536, 65536, 65536, 200000 - 3 * 65536}));
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(hdfsWrite(fs, f, "x", 1), -1) << "opened for reading only";
    hdfsCloseFile(fs, f);
}

TEST_F(ClusterClientTest, SmallWritesReachTheFileAtFlushInOrder) {
    hdfsFile f = hdfsOpenFile(fs, "/f", 0x41, 0, 0, 0);
    ASSERT_NE(f, nullptr);
    const std::string big(100000, 'b');
    std::string expected;
    // The big piece stands between small ones. If it went straight to the file while "one " was
    // still pending, the order would be wrong. The empty piece must be accepted with a count of 0.
    for (const std::string& piece : {std::string("one "), big, std::string("two"), std::string()}) {
        ASSERT_EQ(hdfsWrite(fs, f, piece.data(), static_cast<int32_t>(piece.size())),
                  static_cast<int32_t>(piece.size()));
        expected += piece;
    }
    EXPECT_EQ(hdfsFlush(fs, f), 0);
    EXPECT_EQ(read_file(local("/f")), expected);
    // Written after the flush and not flushed again, so only the close can bring it to the file.
    EXPECT_EQ(hdfsWrite(fs, f, "!", 1), 1);
    hdfsCloseFile(fs, f);
    EXPECT_EQ(read_file(local("/f")), expected + "!") << "close writes what is pending";
}

TEST_F(ClusterClientTest, ListingIsSortedByNameWithKindsSizesAndFullPaths) {
    put("/in/b", "22");
    put("/in/a_9", "1");
    put("/in/a_10", "");
    put("/in/B", "333");
    put("/in/sub/inner", "skipped");
    // The order is by byte value: "B" comes before the lower-case names, and "a_10" before "a_9"
    // because '1' is less than '9'. Directories are sorted among the files and have size 0, and
    // what sub contains is not listed.
    const std::vector<Entry> expected = {
        {'F', "/in/B", 3}, {'F', "/in/a_10", 0}, {'F', "/in/a_9", 1}, {'F', "/in/b", 2}, {'D', "/in/sub", 0}};
    EXPECT_EQ(list("/in"), expected);
    // The names come back in resolved form however the directory was written.
    EXPECT_EQ(list("//in/"), expected);

    ASSERT_NE(hdfsCreateDirectory(fs, "/empty"), -1);
    int n = -1;
    hdfsFileInfo* infos = hdfsListDirectory(fs, "/empty", &n);
    // Null means failure, so an empty directory needs a pointer that is not null, and that is
    // freed like any other.
    EXPECT_NE(infos, nullptr) << "an empty directory is no failure";
    EXPECT_EQ(n, 0);
    hdfsFreeFileInfo(infos, n);

    EXPECT_EQ(hdfsListDirectory(fs, "/missing", &n), nullptr);
    EXPECT_EQ(hdfsListDirectory(fs, "/in/b", &n), nullptr);
}

TEST_F(ClusterClientTest, AnEntryCarriesItsTimesPermissionsAndOwner) {
    put("/in/f", "abc");
    ASSERT_NE(hdfsCreateDirectory(fs, "/in/d"), -1);
    // The two times differ so that swapped fields would show.
    const timespec times[2] = {{1000000001, 0}, {1000000002, 0}};  // access, modification
    struct Case {
        const char* name;
        mode_t mode;
        short replication;
    };
    // In listing order, so that cases[i] belongs to infos[i] below.
    const std::vector<Case> cases = {{"/in/d", 0750, 0}, {"/in/f", 0640, 1}};
    for (const Case& c : cases) {
        // chmod sets the mode exactly, whereas the mode at creation depends on the umask. The
        // times come last, since writing the file would change them.
        ASSERT_EQ(chmod(local(c.name).c_str(), c.mode), 0);
        ASSERT_EQ(utimensat(AT_FDCWD, local(c.name).c_str(), times, 0), 0);
    }
    // An owner or group without a name is listed by its number.
    const passwd* user = getpwuid(geteuid());
    const group* own_group = getgrgid(getegid());
    // Copied before the listing is made, because getpwuid returns static storage that a later
    // lookup may overwrite.
    const std::string owner = user ? user->pw_name : std::to_string(geteuid());
    const std::string group_name = own_group ? own_group->gr_name : std::to_string(getegid());
    int n = 0;
    hdfsFileInfo* infos = hdfsListDirectory(fs, "/in", &n);
    ASSERT_EQ(n, 2);
    for (int i = 0; i < n; ++i) {
        const Case& c = cases[i];
        EXPECT_STREQ(infos[i].mName, c.name);
        EXPECT_EQ(infos[i].mLastAccess, 1000000001) << c.name;
        EXPECT_EQ(infos[i].mLastMod, 1000000002) << c.name;
        // Only the permission bits are expected; the file type bits of the mode must have been
        // masked off.
        EXPECT_EQ(infos[i].mPermissions, static_cast<short>(c.mode)) << c.name;
        EXPECT_EQ(infos[i].mReplication, c.replication) << c.name;
        // Compares two conditions: a file has a positive block size and a directory does not.
        EXPECT_EQ(infos[i].mBlockSize > 0, c.replication > 0) << c.name;
        EXPECT_EQ(infos[i].mOwner, owner) << c.name;
        EXPECT_EQ(infos[i].mGroup, group_name) << c.name;
    }
    hdfsFreeFileInfo(infos, n);
}

TEST_F(ClusterClientTest, LocalConnectionReachesPathsAsTheyAre) {
    // A null host selects the local file system, where paths are not put under the cluster root.
    hdfsFS local_fs = hdfsConnect(nullptr, 0);
    ASSERT_NE(local_fs, nullptr);
    write_file(scratch + "/d/f", "local");
    EXPECT_EQ(hdfsExists(local_fs, (scratch + "/d/f").c_str()), 0);
    int n = 0;
    hdfsFileInfo* infos = hdfsListDirectory(local_fs, (scratch + "/d").c_str(), &n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(std::string(infos[0].mName), scratch + "/d/f");
    hdfsFreeFileInfo(infos, n);
    // On the cluster the same text means a path below the root, where no such file exists.
    EXPECT_NE(hdfsExists(fs, (scratch + "/d/f").c_str()), 0) << "the cluster sees only its root";
    hdfsDisconnect(local_fs);
}

// Runs `work(k)` in `processes` child processes at once; true when every child exits 0.
template <class Work>
bool in_processes(int processes, Work work) {
    std::vector<pid_t> children;
    for (int k = 0; k < processes; ++k) {
        const pid_t pid = fork();
        // _exit ends the child without running exit handlers or flushing output buffers copied
        // from the parent. Only the exit status comes back, so work has to return its verdict; a
        // failed EXPECT in a child would not fail the test.
        if (pid == 0) _exit(work(k) ? 0 : 1);
        children.push_back(pid);
    }
    bool all = true;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        // The wait comes before this line, so every child is collected even after one has failed.
        // A child killed by a signal counts as failed too.
        all = all && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return all;
}

TEST_F(ClusterClientTest, WorkersWriteFilesOfOneDirectoryAtOnce) {
    constexpr int kWorkers = 8, kFiles = 20;
    // The content depends on both the worker and the file number, so files that were swapped or
    // mixed would not match.
    const auto content = [](int k, int i) { return short_lines(10000 + 997 * i) + std::to_string(k); };
    ASSERT_TRUE(in_processes(kWorkers, [&](int k) {
        hdfsFS own = hdfsConnect("localhost", 9000);
        // Every worker creates the shared directory too, as racing masters would.
        if (!own || hdfsCreateDirectory(own, "/out/deep/dir") == -1) return false;
        for (int i = 0; i < kFiles; ++i) {
            const std::string path = "/out/deep/dir/part_" + std::to_string(k) + "_" + std::to_string(i);
            hdfsFile f = hdfsOpenFile(own, path.c_str(), 0x41, 0, 0, 0);
            if (!f) return false;
            const std::string bytes = content(k, i);
            // Many small writes per file make the workers overlap. The first file has 10001 bytes:
            // fourteen pieces of 700 and a last one of 201.
            for (std::size_t at = 0; at < bytes.size(); at += 700) {
                const int32_t piece = static_cast<int32_t>(std::min<std::size_t>(700, bytes.size() - at));
                if (hdfsWrite(own, f, bytes.data() + at, piece) != piece) return false;
            }
            if (hdfsFlush(own, f) != 0 || hdfsCloseFile(own, f) != 0) return false;
        }
        return hdfsDisconnect(own) == 0;
    }));
    // The exact count, 8 * 20 = 160, also shows that no extra files were left in the directory.
    EXPECT_EQ(list("/out/deep/dir").size(), static_cast<std::size_t>(kWorkers * kFiles));
    for (int k = 0; k < kWorkers; ++k)
        for (int i = 0; i < kFiles; ++i)
            EXPECT_EQ(read_file(local("/out/deep/dir/part_" + std::to_string(k) + "_" + std::to_string(i))),
                      content(k, i));
}

TEST_F(ClusterClientTest, RacingDeletesOfOneTreeDoNotFailEachOther) {
    // A thousand files make a delete long enough for the others to run into it.
    for (int d = 0; d < 20; ++d)
        for (int i = 0; i < 50; ++i) write_file(local("/tree/d" + std::to_string(d) + "/f" + std::to_string(i)), "x");
    // Each process deletes the tree if it still sees it; a delete that started must succeed.
    ASSERT_TRUE(in_processes(6, [](int) {
        hdfsFS own = hdfsConnect("localhost", 9000);
        // A process passes if the tree was already gone, if its delete succeeded, or if the delete
        // failed but the tree is gone afterwards. The last case covers another process finishing
        // between the first look and the delete. What fails is a delete that gives up while the
        // tree is still there.
        const bool ok = hdfsExists(own, "/tree") != 0 || hdfsDelete(own, "/tree") == 0 || hdfsExists(own, "/tree") != 0;
        hdfsDisconnect(own);
        return ok;
    }));
    EXPECT_NE(hdfsExists(fs, "/tree"), 0);
}

TEST_F(ClusterClientTest, RacingRenamesOntoOnePathLeaveExactlyOneWinner) {
    constexpr int kRuns = 8;
    // Each process writes its own file and renames it onto /marker; only one rename may succeed.
    in_processes(kRuns, [](int k) {
        hdfsFS own = hdfsConnect("localhost", 9000);
        const std::string mine = "/marker." + std::to_string(k);
        hdfsFile f = hdfsOpenFile(own, mine.c_str(), 0x41, 0, 0, 0);
        const std::string text = std::to_string(k);
        hdfsWrite(own, f, text.data(), static_cast<int32_t>(text.size()));
        hdfsCloseFile(own, f);
        const bool won = hdfsRename(own, mine.c_str(), "/marker") == 0;
        hdfsDisconnect(own);
        // Losers exit with 1, so in_processes returns false even when all goes well, and its
        // result is left unused. The files on disk decide instead.
        return won;
    });
    ASSERT_TRUE(std::filesystem::is_regular_file(local("/marker")));
    // Each file holds the number of its writer, so the content of /marker names the winner.
    const std::string winner = read_file(local("/marker"));
    std::vector<std::string> expected = {"marker"};
    for (int k = 0; k < kRuns; ++k)
        if (std::to_string(k) != winner) expected.push_back("marker." + std::to_string(k));
    std::sort(expected.begin(), expected.end());
    // Each loser's file must still have its own name. Had a second rename succeeded, one more of
    // these names would be missing.
    EXPECT_EQ(entries_of(root), expected) << "only the winner's file was renamed";
}

}  // namespace
