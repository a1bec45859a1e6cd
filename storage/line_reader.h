// LineReader: a file read in chunks and handed back line by line.
#pragma once

#include <hdfs.h>

// Reads a file in 64 KiB chunks and hands it back line by line, without the newline: where it
// stands in the chunk when it lies whole there, else in line_buf, reused from line to line.
// Either way the line has a spare byte after it, and it is the caller's until the next line.
// Every line is returned, empty ones too; only a read of 0 bytes ends the file.
class LineReader {
public:
    static constexpr int kChunkSize = 65536;

    // `path` and `line_kind` (for example "a round-1 output line"; may be null) name the lines
    // in the message about a line over the limit.
    LineReader(hdfsFS fs, hdfsFile file, const char* path = nullptr, const char* line_kind = nullptr);
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    ~LineReader();

    void fill();
    // The next line (length in line_len, possibly 0), or null at the end of the file.
    char* getLine();

    // Lines must stay shorter than this; a longer one ends the job.
    static constexpr int kMaxLine = 1 << 30;

    char chunk[kChunkSize];
    int chunk_pos;
    int chunk_len;
    hdfsFS fs;
    hdfsFile file;
    bool last_chunk;
    char* line_buf;
    int line_len;
    int line_cap;
    // Lines returned so far: the 1-based number of the last one.
    long long line_number;
    const char* path;
    const char* line_kind;

private:
    void append(const char* bytes, int n);
    [[noreturn]] void too_long() const;
};
