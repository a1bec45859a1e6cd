// BufferedWriter: text gathered in memory and written out in large blocks.
#include "storage/buffered_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/fatal.h"
#include "storage/cluster_access.h"

namespace {
// A block past the limit and one line more fit without growing, for lines of up to 1 MiB.
constexpr std::size_t kFirstCapacity = BufferedWriter::kLimit + 1 + (std::size_t(1) << 20);
}  // namespace

// The tag of -1 keeps check from opening further parts, so every block goes to this one file.
BufferedWriter::BufferedWriter(const char* path, hdfsFS fs)
    : fs(fs), target(path), worker_tag(-1), next_part(0), file(getWHandle(path, fs)) {}

BufferedWriter::BufferedWriter(const char* dir, hdfsFS fs, int worker_tag)
    : fs(fs), target(dir), worker_tag(worker_tag), next_part(0), file(nullptr) {
    // Opens part 0 at once, so file is valid before the first block is written.
    nextHdl();
}

BufferedWriter::~BufferedWriter() {
    write_buffer();
    if (hdfsFlush(fs, file) != 0) fatal_error("Failed to 'flush' %s\n", target);
    hdfsCloseFile(fs, file);
}

void BufferedWriter::write(const char* text) { write(text, std::strlen(text)); }

void BufferedWriter::write(const char* bytes, std::size_t n) {
    // write and commit both keep the size within kMaxBlock, so this subtraction cannot wrap,
    // whereas size plus a huge n could.
    if (n > kMaxBlock - buffer.size()) block_too_large();
    char* const at = buffer.room(n);
    std::memcpy(at, bytes, n);
    buffer.extend_to(at + n);
}

void BufferedWriter::check() {
    // Exactly 8,388,607 pending bytes still wait. write never empties the buffer itself, so a
    // block ends only where the caller calls check.
    if (buffer.size() <= kLimit) return;
    write_buffer();
    if (worker_tag != -1) nextHdl();
}

void BufferedWriter::write_buffer() {
    const std::string_view text = buffer.text();
    // The cast keeps the value because the pending text is held within kMaxBlock, the largest
    // tSize.
    if (hdfsWrite(fs, file, text.data(), static_cast<tSize>(text.size())) == -1) fatal_error("Failed to write file!\n");
    // Clearing resets the size but keeps the memory for the next block.
    buffer.clear();
}

void BufferedWriter::Buffer::grow(std::size_t n) {
    // Not zeroed: only the bytes formatted into it are ever read.
    const std::size_t capacity = std::max({capacity_ * 2, size_ + n, kFirstCapacity});
    // The first growth normally takes 8,388,608 + 1,048,576 = 9,437,184 bytes and the next doubles
    // that to 18,874,368; a larger size_ + n wins over both.
    std::unique_ptr<char[]> grown(new char[capacity]);
    // Only committed text moves; bytes formatted into the room but not yet committed are left
    // behind.
    if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = capacity;
}

void BufferedWriter::block_too_large() {
    fatal_error("Output block of more than %zu bytes cannot be written!\n", kMaxBlock);
}

void BufferedWriter::nextHdl() {
    char name[32];
    if (worker_tag < 0) {
        std::snprintf(name, sizeof name, "part_%d", next_part);
    } else {
        // Worker 3's part 7 becomes "part_3_7".
        std::snprintf(name, sizeof name, "part_%d_%d", worker_tag, next_part);
    }
    // The constructor's call comes with next_part 0 and no open file; later calls must close the
    // previous part before its handle is overwritten.
    if (next_part > 0) {
        if (hdfsFlush(fs, file) != 0) fatal_error("Failed to 'flush' %s\n", target);
        hdfsCloseFile(fs, file);
    }
    ++next_part;
    const std::string path = std::string(target) + "/" + name;
    file = getWHandle(path.c_str(), fs);
}
