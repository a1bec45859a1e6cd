// LineWriter: lines written into part files of bounded size.
#pragma once

#include <hdfs.h>

#include <cstdint>

// Used only by put and putf, which the job never calls.
// Writes lines, each followed by a newline, into part files "part_%d" / "part_%d_%d" of a directory,
// starting the next part before a line that would take the current one past 8,388,607 bytes.
class LineWriter {
public:
    static constexpr int kLimit = 8388607;

    LineWriter(hdfsFS fs, const char* dir, int worker_tag);
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;
    ~LineWriter();

    void writeLine(const char* bytes, int length);
    void nextHdl();

    hdfsFS fs;
    const char* dir;
    int worker_tag;
    int next_part;
    // 64-bit: a line near the 32-bit limit, alone in its part, plus its newline must not wrap.
    int64_t part_bytes;
    hdfsFile file;
};
