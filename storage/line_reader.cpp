// LineReader: a file read in chunks and handed back line by line.
#include "storage/line_reader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/fatal.h"

LineReader::LineReader(hdfsFS fs, hdfsFile file, const char* path, const char* line_kind)
    : chunk_pos(0),
      chunk_len(0),
      fs(fs),
      file(file),
      last_chunk(false),
      line_buf(nullptr),
      line_len(0),
      line_cap(4096),
      line_number(0),
      path(path),
      line_kind(line_kind) {
    fill();
    line_buf = static_cast<char*>(std::malloc(line_cap));
    if (!line_buf) fatal_error("Failed to allocate a line buffer!\n");
}

LineReader::~LineReader() { std::free(line_buf); }

void LineReader::fill() {
    chunk_len = hdfsRead(fs, file, chunk, kChunkSize);
    if (chunk_len < 0) fatal_error("Read Failure!\n");
    chunk_pos = 0;
    // A short read may come before the end; only an empty one marks it.
    if (chunk_len == 0) last_chunk = true;
}

void LineReader::append(const char* bytes, int n) {
    if (line_len + n >= line_cap) {
        if (static_cast<int64_t>(line_len) + n >= kMaxLine) too_long();
        int cap = line_cap;
        while (line_len + n >= cap) cap *= 2;
        char* grown = static_cast<char*>(std::realloc(line_buf, cap));
        if (!grown) fatal_error("Failed to grow the line buffer to %d bytes!\n", cap);
        line_buf = grown;
        line_cap = cap;
    }
    std::memcpy(line_buf + line_len, bytes, n);
    line_len += n;
}

void LineReader::too_long() const {
    const long long number = line_number + 1;
    const char* name = path ? path : "the input";
    if (line_kind) fatal_error("Line %lld of %s, %s, is %d bytes or longer!\n", number, name, line_kind, kMaxLine);
    fatal_error("Line %lld of %s is %d bytes or longer!\n", number, name, kMaxLine);
}

char* LineReader::getLine() {
    line_len = 0;
    for (;;) {
        if (chunk_pos == chunk_len) {
            // A final line without a newline is still a line.
            if (last_chunk) break;
            fill();
            continue;
        }
        char* start = chunk + chunk_pos;
        const int available = chunk_len - chunk_pos;
        const char* end = static_cast<const char*>(std::memchr(start, '\n', available));
        if (end) {
            const int length = static_cast<int>(end - start);
            chunk_pos += length + 1;
            ++line_number;
            // A line whole in the chunk is handed back where it stands, its newline the spare byte.
            if (line_len == 0) {
                line_len = length;
                return start;
            }
            append(start, length);
            return line_buf;
        }
        append(start, available);
        chunk_pos = chunk_len;
    }
    if (line_len == 0) return nullptr;
    ++line_number;
    return line_buf;
}
