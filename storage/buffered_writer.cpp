// BufferedWriter: text gathered in memory and written out in large blocks.
#include "storage/buffered_writer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "runtime/fatal.h"
#include "storage/cluster_access.h"

namespace {
// One storage write takes a 32-bit count.
constexpr std::size_t kMaxBlock = std::numeric_limits<tSize>::max();
}  // namespace

BufferedWriter::BufferedWriter(const char* path, hdfsFS fs)
    : fs(fs), target(path), worker_tag(-1), next_part(0), file(getWHandle(path, fs)) {}

BufferedWriter::BufferedWriter(const char* dir, hdfsFS fs, int worker_tag)
    : fs(fs), target(dir), worker_tag(worker_tag), next_part(0), file(nullptr) {
    nextHdl();
}

BufferedWriter::~BufferedWriter() {
    write_buffer();
    if (hdfsFlush(fs, file) != 0) fatal_error("Failed to 'flush' %s\n", target);
    hdfsCloseFile(fs, file);
}

void BufferedWriter::write(const char* text) { write(text, std::strlen(text)); }

void BufferedWriter::write(const char* bytes, std::size_t n) {
    if (n > kMaxBlock - buffer.size())
        fatal_error("Output block of more than %zu bytes cannot be written!\n", kMaxBlock);
    buffer.append(bytes, n);
}

void BufferedWriter::check() {
    if (buffer.size() <= kLimit) return;
    write_buffer();
    if (worker_tag != -1) nextHdl();
}

void BufferedWriter::write_buffer() {
    if (hdfsWrite(fs, file, buffer.data(), static_cast<tSize>(buffer.size())) == -1)
        fatal_error("Failed to write file!\n");
    buffer.clear();
}

void BufferedWriter::nextHdl() {
    char name[32];
    if (worker_tag < 0) {
        std::snprintf(name, sizeof name, "part_%d", next_part);
    } else {
        std::snprintf(name, sizeof name, "part_%d_%d", worker_tag, next_part);
    }
    if (next_part > 0) {
        if (hdfsFlush(fs, file) != 0) fatal_error("Failed to 'flush' %s\n", target);
        hdfsCloseFile(fs, file);
    }
    ++next_part;
    const std::string path = std::string(target) + "/" + name;
    file = getWHandle(path.c_str(), fs);
}
