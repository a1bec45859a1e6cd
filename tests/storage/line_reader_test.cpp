// Tests of LineReader.
#include "storage/line_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include "cluster_client/connection.h"
#include "storage/cluster_access.h"
#include "tests/storage/test_texts.h"
#include "tests/support/cluster_root.h"

namespace {

using ::testing::ExitedWithCode;

// Checks the lines, the line count, the buffer size and the fatal exits of LineReader, above all
// on files that cross its 65536-byte blocks. Contents are written straight into the local
// directory behind the cluster root and then opened through the cluster client. read_lines drains
// one file into a Result, which the tests compare with hand-written lists or with split_lines, a
// plain in-memory split. Cases that end the process run inside EXPECT_EXIT, whose child process
// opens its own connection.
constexpr std::size_t kBlock = 65536;

class LineReaderTest : public ClusterRootTest {
protected:
    struct Result {
        std::vector<std::string> lines;
        int line_cap;
    };

    // Every line the reader hands back for a file holding `bytes`.
    Result read_lines(const std::string& bytes) {
        // Writing truncates what an earlier call left, so the cases of a loop can share the name
        // /f.
        write_file(local("/f"), bytes);
        hdfsFS fs = getHdfsFS();
        hdfsFile file = getRHandle("/f", fs);
        LineReader reader(fs, file);
        // Lines are copied by line_len, which keeps zero bytes and makes the result independent of
        // memory the reader reuses.
        Result result;
        while (const char* line = reader.getLine()) result.lines.emplace_back(line, reader.line_len);
        EXPECT_EQ(reader.getLine(), nullptr) << "the end stays the end";
        EXPECT_EQ(reader.line_number, static_cast<long long>(result.lines.size())) << "every line counted once";
        result.line_cap = reader.line_cap;
        hdfsCloseFile(fs, file);
        hdfsDisconnect(fs);
        return result;
    }
};

// The lines of a text: every newline ends one, and bytes after the last newline form one more.
std::vector<std::string> split_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // For "a\n\nb" the newlines at 1 and 2 give "a" and "", and start ends at 3.
    for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(bytes.substr(start, end - start));
    // A text ending in a newline leaves start equal to its size, so no extra empty line is added;
    // an empty text gives no lines.
    if (start < bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
}

// `total` bytes of short lines with an empty line whose newline is byte `at` (0-based) of the file.
std::string with_empty_line_at(std::size_t total, std::size_t at) {
    std::string bytes = short_lines(total);
    // The first newline cuts the line running through `at - 1`, the second ends an empty line
    // right after it, so `at` must be at least 1 and below `total`.
    bytes[at - 1] = '\n';
    bytes[at] = '\n';
    return bytes;
}

TEST_F(LineReaderTest, SmallFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"empty file", "", {}},
        {"no newline", "abc", {"abc"}},
        {"empty line in a short file", "a\n\nb\n", {"a", "", "b"}},
        {"only a newline", "\n", {""}},
        {"trailing empty line", "a\n\n", {"a", ""}},
        {"leading empty lines", "\n\nz", {"", "", "z"}},
        {"carriage returns stay", "x\r\ny\r\n", {"x\r", "y\r"}},
    };
    for (const Case& c : cases) EXPECT_EQ(read_lines(c.bytes).lines, c.lines) << c.name;
}

TEST_F(LineReaderTest, BlockBoundaries) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // With `at` = 65535 both newlines lie in the first block; with 65536 the first block ends in
    // one newline and the second block starts with the other.
    const Case cases[] = {
        {"70,000 bytes, empty line inside the first block", with_empty_line_at(70000, 30000)},
        {"70,000 bytes, empty line ending on the block's last byte", with_empty_line_at(70000, kBlock - 1)},
        {"70,000 bytes, empty line ending on the next block's first byte", with_empty_line_at(70000, kBlock)},
        {"exactly one block ending with a newline", short_lines(kBlock - 4) + "abc\n"},
        {"one block plus 10 bytes, no newline", std::string(kBlock + 10, 'q')},
        {"one byte short of a block", short_lines(kBlock - 1)},
        {"one byte past a block", short_lines(kBlock + 1)},
        {"three blocks of empty lines", std::string(3 * kBlock, '\n')},
        {"several blocks, no final newline", short_lines(5 * kBlock + 123)},
    };
    for (const Case& c : cases) EXPECT_EQ(read_lines(c.bytes).lines, split_lines(c.bytes)) << c.name;
}

TEST_F(LineReaderTest, LineBufferDoublesAndIsReused) {
    // Only a line that crosses a block's end is gathered in the line buffer; one whole in its
    // block is handed back where it stands.
    struct Case {
        std::size_t before;
        std::size_t long_line;
        int line_cap;
    };
    // A crossing line needs one byte more than its length: 4095 fits 4096, 4096 doubles it to
    // 8192, and 100000 passes 65536 and needs 131072. The 60000-byte line ends at byte 63000,
    // inside the first block, so the capacity stays at 4096.
    const Case cases[] = {
        {kBlock - 100, 4095, 4096}, {kBlock - 100, 4096, 8192}, {3000, 100000, 131072}, {3000, 60000, 4096}};
    for (const Case& c : cases) {
        const std::string bytes =
            short_lines(c.before - 1) + "\n" + std::string(c.long_line, 'L') + "\n" + short_lines(200000);
        const Result result = read_lines(bytes);
        EXPECT_EQ(result.lines, split_lines(bytes)) << c.long_line;
        EXPECT_EQ(result.line_cap, c.line_cap) << c.long_line;
    }
}

TEST_F(LineReaderTest, LineOf2To30BytesEndsTheJobNamingItsFileAndNumber) {
    // A sparse file: two short lines, then 2^30 zero bytes and no newline.
    write_file(local("/huge"), "a\n\n");
    ASSERT_EQ(truncate(local("/huge").c_str(), 3 + (off_t(1) << 30)), 0);
    struct Case {
        const char* path;
        const char* line_kind;
        const char* message;
    };
    const Case cases[] = {
        {nullptr, nullptr, "Line 3 of the input is 1073741824 bytes or longer!\n"},
        {"/huge", "a round-1 output line", "Line 3 of /huge, a round-1 output line, is 1073741824 bytes or longer!\n"},
    };
    for (const Case& c : cases) {
        // The loop can only pass by exiting: if getLine returned null instead, the child would
        // outlive the statement and the test would fail.
        EXPECT_EXIT(
            {
                hdfsFS fs = getHdfsFS();
                LineReader reader(fs, getRHandle("/huge", fs), c.path, c.line_kind);
                while (reader.getLine()) {
                }
            },
            ExitedWithCode(255), exactly(c.message));
    }
}

TEST_F(LineReaderTest, ReadFailureEndsTheJob) {
    // 200000 bytes span more than three blocks, so data is still to be fetched after the first
    // getLine. Lines fetched before the descriptor is swapped may still come out; the next read
    // then fails.
    write_file(local("/f"), short_lines(200000));
    EXPECT_EXIT(
        {
            hdfsFS fs = getHdfsFS();
            hdfsFile file = getRHandle("/f", fs);
            LineReader reader(fs, file);
            reader.getLine();
            // From here on the descriptor reads a directory, which fails.
            dup2(open("/", O_RDONLY | O_DIRECTORY), static_cast<ClusterFile*>(file)->fd);
            while (reader.getLine()) {
            }
        },
        ExitedWithCode(255), exactly("Read Failure!\n"));
}

}  // namespace
