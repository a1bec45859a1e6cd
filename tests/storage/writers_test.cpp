// Tests of BufferedWriter, PartFileWriter and LineWriter.
#include <fcntl.h>
#include <unistd.h>

#include "cluster_client/connection.h"
#include "runtime/worker_identity.h"
#include "storage/buffered_writer.h"
#include "storage/cluster_access.h"
#include "storage/line_writer.h"
#include "storage/part_file_writer.h"
#include "tests/storage/test_texts.h"
#include "tests/support/cluster_root.h"

namespace {

using ::testing::ExitedWithCode;

// Drives the three writers against /out and checks part names, part sizes, joined contents and the
// messages of fatal failures. Writers live in inner blocks because their destructors put out what
// is still buffered; only after that are the files complete and worth reading. BufferedWriter and
// LineWriter borrow the fixture's connection, while PartFileWriter opens its own. Failure cases
// run in child processes, where break_handle swaps the descriptor under a live writer without
// touching the parent's handles.
constexpr std::size_t kPart = 8388608;  // the writers' limit plus one byte

// From now on every write and flush through this handle fails.
void break_handle(hdfsFile file) { dup2(open("/", O_RDONLY | O_DIRECTORY), static_cast<ClusterFile*>(file)->fd); }

class WritersTest : public ClusterRootTest {
protected:
    // The ClusterRoot base has set the client's root by the time SetUp runs, so /out is made in
    // this test's own namespace before the connection opens.
    void SetUp() override {
        std::filesystem::create_directory(local("/out"));
        fs = getHdfsFS();
    }
    // Writers must be gone by now, since their destructors still use the connection.
    void TearDown() override { hdfsDisconnect(fs); }

    // Feeds the lines of `text` to the writer as a dump does, returning the sizes of the blocks
    // that check wrote out.
    static std::vector<std::size_t> dump(BufferedWriter& writer, const std::string& text) {
        std::vector<std::size_t> blocks;
        for (const std::string& line : lines_of(text)) {
            // The size has to be taken before check, which empties the buffer when it writes a
            // block out. Because check comes before write, the last block is left to the writer's
            // destructor and is missing from the returned sizes.
            const std::size_t pending = writer.buffer.size();
            writer.check();
            if (writer.buffer.empty() && pending > 0) blocks.push_back(pending);
            writer.write(line.c_str());
        }
        return blocks;
    }

    // Unlike the function of the same name in local_files.h, which this one hides inside the
    // class, it keeps the newlines, because the writers add none.
    static std::vector<std::string> lines_of(const std::string& text) {
        std::vector<std::string> lines;
        for (std::size_t start = 0; start < text.size();) {
            // Without a further newline find gives npos, and the minimum falls back to the last
            // byte: "a\nbc" yields "a\n" and then "bc". The loop is not entered for an empty text,
            // so size() - 1 cannot wrap.
            const std::size_t end = std::min(text.find('\n', start), text.size() - 1);
            lines.push_back(text.substr(start, end - start + 1));
            start = end + 1;
        }
        return lines;
    }

    std::string concatenated(const std::vector<std::string>& names) const {
        std::string all;
        for (const std::string& name : names) all += read_file(local("/out/" + name));
        return all;
    }

    hdfsFS fs = nullptr;
};

TEST_F(WritersTest, SingleFileTakesEveryBlock) {
    const std::string text = short_lines(20000000);
    std::vector<std::size_t> blocks;
    {
        BufferedWriter writer("/out/result", fs);
        blocks = dump(writer, text);
    }
    // A block leaves once it holds at least kPart bytes: 139810 lines make 8388600, one more makes
    // 8388660. Two such blocks leave 3222680 bytes for the destructor.
    ASSERT_EQ(blocks.size(), 2u);
    for (std::size_t block : blocks) {
        EXPECT_GE(block, kPart);
        // The line that carries a block over the limit is kept whole, so the excess is at most one
        // line of 60 bytes.
        EXPECT_LE(block, kPart + 60);
    }
    EXPECT_EQ(entries_of(local("/out")), std::vector<std::string>{"result"});
    EXPECT_EQ(read_file(local("/out/result")), text);
}

TEST_F(WritersTest, PartedWriterPutsOneBlockIntoEachPart) {
    struct Case {
        int tag;
        std::vector<std::string> parts;
    };
    // A tag of 3 becomes part of the names, whereas -2 gives names with the part number alone.
    const Case cases[] = {{3, {"part_3_0", "part_3_1", "part_3_2"}}, {-2, {"part_0", "part_1", "part_2"}}};
    const std::string text = short_lines(20000000);
    for (const Case& c : cases) {
        std::filesystem::remove_all(local("/out"));
        std::filesystem::create_directory(local("/out"));
        {
            BufferedWriter writer("/out", fs, c.tag);
            dump(writer, text);
        }
        EXPECT_EQ(entries_of(local("/out")), c.parts);
        EXPECT_EQ(concatenated(c.parts), text);
        // The last part is left out because it holds only the remainder and may be smaller.
        for (std::size_t i = 0; i + 1 < c.parts.size(); ++i) {
            EXPECT_GE(std::filesystem::file_size(local("/out/" + c.parts[i])), kPart);
            EXPECT_LE(std::filesystem::file_size(local("/out/" + c.parts[i])), kPart + 60);
        }
    }
}

TEST_F(WritersTest, WriterWithoutLinesLeavesOneEmptyFile) {
    { BufferedWriter single("/out/single", fs); }
    { BufferedWriter parted("/out", fs, 3); }
    // Opening and closing a writer is enough to create its file, and numbering starts at 0 even
    // when nothing is written.
    EXPECT_EQ(entries_of(local("/out")), (std::vector<std::string>{"part_3_0", "single"}));
    EXPECT_EQ(std::filesystem::file_size(local("/out/single")), 0u);
    EXPECT_EQ(std::filesystem::file_size(local("/out/part_3_0")), 0u);
}

TEST_F(WritersTest, BufferedWriterFailures) {
    EXPECT_EXIT(BufferedWriter("/missing/f", fs), ExitedWithCode(255),
                exactly("Failed to open /missing/f for writing!\n"));
    // kPart bytes are the least that make check write; a shorter buffer would pass it untouched
    // and the failure would surface only at the flush.
    EXPECT_EXIT(
        {
            BufferedWriter writer("/out/f", fs);
            writer.write(std::string(kPart, 'x').c_str());
            break_handle(writer.file);
            writer.check();
        },
        ExitedWithCode(255), exactly("Failed to write file!\n"));
    // The short line stays buffered, so the failure appears when the writer is destroyed at the
    // end of the block.
    EXPECT_EXIT(
        {
            BufferedWriter writer("/out/f", fs);
            writer.write("short\n");
            break_handle(writer.file);
        },
        ExitedWithCode(255), exactly("Failed to 'flush' /out/f\n"));
    // An open file still accepts writes on POSIX after its name is removed, so a successful write
    // alone would not reveal the loss.
    EXPECT_EXIT(
        {
            BufferedWriter writer("/out/f", fs);
            writer.write("short\n");
            std::filesystem::remove_all(local("/out"));
        },
        ExitedWithCode(255), exactly("Failed to 'flush' /out/f\n"))
        << "output whose directory was removed under the writer is lost";
    // The child removed the directory on the shared disk, so the parent has to restore it for the
    // next case.
    std::filesystem::create_directory(local("/out"));
    // A block must fit the 32-bit count of one write; the bytes are never read.
    EXPECT_EXIT(
        {
            BufferedWriter writer("/out/f", fs);
            writer.write("x", std::size_t(1) << 31);
        },
        ExitedWithCode(255), exactly("Output block of more than 2147483647 bytes cannot be written!\n"));
}

TEST_F(WritersTest, PartFileWriterWritesThisWorkersFileOverItsOwnConnection) {
    struct Case {
        bool rolling;
        std::vector<std::string> parts;
    };
    const Case cases[] = {{false, {"part_1234"}}, {true, {"part_1234_0", "part_1234_1", "part_1234_2"}}};
    const std::string text = short_lines(20000000);
    // The file names carry this global rank, so it must be set before a writer is constructed and
    // stay set for the failure message below.
    _my_rank = 1234;
    for (const Case& c : cases) {
        std::filesystem::remove_all(local("/out"));
        std::filesystem::create_directory(local("/out"));
        {
            PartFileWriter out("/out", c.rolling);
            // next_line is called before each line, which gives a rolling writer the chance to
            // move to its next part between lines.
            for (const std::string& line : lines_of(text)) out.next_line().write(line.c_str());
        }
        EXPECT_EQ(entries_of(local("/out")), c.parts);
        EXPECT_EQ(concatenated(c.parts), text);
    }
    EXPECT_EXIT(PartFileWriter("/missing"), ExitedWithCode(255),
                exactly("Failed to open /missing/part_1234 for writing!\n"));
    // The global outlives this test; later tests in the process expect the master's rank again.
    _my_rank = 0;
}

TEST_F(WritersTest, LineWriterFillsEachPartUpToTheLimit) {
    // With its newline a line takes 1024 bytes, so 8192 lines fill a part to exactly kPart. The
    // third part gets the other 3616 lines, 3702784 bytes. Here the size is a ceiling, while
    // BufferedWriter runs past it by up to a line.
    const std::string line(1023, 'l');
    {
        LineWriter writer(fs, "/out", -1);
        for (int i = 0; i < 20000; ++i) writer.writeLine(line.data(), static_cast<int>(line.size()));
    }
    EXPECT_EQ(entries_of(local("/out")), (std::vector<std::string>{"part_0", "part_1", "part_2"}));
    EXPECT_EQ(std::filesystem::file_size(local("/out/part_0")), kPart);
    EXPECT_EQ(std::filesystem::file_size(local("/out/part_1")), kPart);
    EXPECT_EQ(std::filesystem::file_size(local("/out/part_2")), (20000u - 2 * 8192) * 1024);
}

TEST_F(WritersTest, LineWriterPutsAnOverlongLineAlone) {
    const std::string huge(9000000, 'h');
    {
        LineWriter writer(fs, "/out", 7);
        writer.writeLine(huge.data(), static_cast<int>(huge.size()));
        writer.writeLine("next", 4);
    }
    // part_7_0 stays empty because the 9000000-byte line does not fit even there. The line goes
    // whole into the next part, and "next" then needs another.
    EXPECT_EQ(entries_of(local("/out")), (std::vector<std::string>{"part_7_0", "part_7_1", "part_7_2"}));
    EXPECT_EQ(read_file(local("/out/part_7_0")), "");
    EXPECT_EQ(read_file(local("/out/part_7_1")), huge + "\n");
    EXPECT_EQ(read_file(local("/out/part_7_2")), "next\n");
}

TEST_F(WritersTest, LineWriterFailures) {
    EXPECT_EXIT(LineWriter(fs, "/missing", -1), ExitedWithCode(255),
                exactly("Failed to open /missing/part_0 for writing!\n"));
    const std::string big(LineWriter::kLimit, 'b');
    // The line accepted earlier decides the message: with "first" in the part the job ends at the
    // flush, without it, as in the next case, at the write.
    EXPECT_EXIT(
        {
            LineWriter writer(fs, "/out", 7);
            writer.writeLine("first", 5);
            break_handle(writer.file);
            writer.writeLine(big.data(), static_cast<int>(big.size()));
        },
        ExitedWithCode(255), exactly("Failed to 'flush' /out\n"));
    EXPECT_EXIT(
        {
            LineWriter writer(fs, "/out", 7);
            break_handle(writer.file);
            writer.writeLine(big.data(), static_cast<int>(big.size()));
        },
        ExitedWithCode(255), exactly("Failed to write file!\n"));
}

}  // namespace
