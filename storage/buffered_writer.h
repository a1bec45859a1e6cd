// BufferedWriter: text gathered in memory and written out in large blocks.
#pragma once

#include <hdfs.h>

#include <cstddef>
#include <string>

// Text output gathered in memory and written out once more than 8,388,607 bytes are pending:
// into one file, or (parted form) one block per part file "part_%d" / "part_%d_%d".
class BufferedWriter {
public:
    static constexpr std::size_t kLimit = 8388607;

    // Single file at `path`.
    BufferedWriter(const char* path, hdfsFS fs);
    // Part files in directory `dir`; a negative tag leaves the worker number out of the names.
    BufferedWriter(const char* dir, hdfsFS fs, int worker_tag);
    BufferedWriter(const BufferedWriter&) = delete;
    BufferedWriter& operator=(const BufferedWriter&) = delete;
    // Writes the rest, flushes and closes.
    ~BufferedWriter();

    void check();
    void write(const char* text);
    void write(const char* bytes, std::size_t n);
    void nextHdl();

    hdfsFS fs;
    const char* target;
    int worker_tag;
    int next_part;
    std::string buffer;
    hdfsFile file;

private:
    void write_buffer();
};
