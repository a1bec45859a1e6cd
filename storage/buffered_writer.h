// BufferedWriter: text gathered in memory and written out in large blocks.
#pragma once

#include <hdfs.h>

#include <cstddef>
#include <limits>
#include <memory>
#include <string_view>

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

    // The output not yet written, in order: a growable byte array that lines are also formatted
    // into in place.
    class Buffer {
    public:
        std::size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        std::string_view text() const { return {data_.get(), size_}; }
        void clear() { size_ = 0; }
        // Room for n more bytes behind the text, valid until the buffer next grows.
        char* room(std::size_t n) {
            if (capacity_ - size_ < n) grow(n);
            return data_.get() + size_;
        }
        // The bytes written into the room up to `end` join the text.
        void extend_to(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }

    private:
        void grow(std::size_t n);

        std::unique_ptr<char[]> data_;
        std::size_t size_ = 0;
        std::size_t capacity_ = 0;
    };

    // Room for n more bytes behind the buffer's text, for text formatted in place; it stays
    // valid until the next call on the writer.
    char* room(std::size_t n) { return buffer.room(n); }
    // The text formatted into the room up to `end` joins the buffer.
    void commit(const char* end) {
        if (static_cast<std::size_t>(end - buffer.text().data()) > kMaxBlock) block_too_large();
        buffer.extend_to(end);
    }

    hdfsFS fs;
    const char* target;
    int worker_tag;
    int next_part;
    Buffer buffer;
    hdfsFile file;

private:
    // One storage write takes a 32-bit count.
    static constexpr std::size_t kMaxBlock = std::numeric_limits<tSize>::max();

    void write_buffer();
    [[noreturn]] static void block_too_large();
};
