// Mapping and unmapping of the job's large memory.
#include "runtime/mapped_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

#include "runtime/fatal.h"

void* map_memory(std::size_t bytes, std::size_t alignment, MappedPages pages) {
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // A larger alignment is cut out of a mapping that is larger by as much.
    const std::size_t span = alignment > page ? bytes + alignment : bytes;
    const int populate = pages == MappedPages::kFaultedIn ? MAP_POPULATE : 0;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populate, -1, 0);
    if (raw == MAP_FAILED) fatal_error("Failed to map %zu bytes of memory!\n", span);
    if (span == bytes) return raw;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + alignment - 1) & ~(alignment - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t tail = start + span - (aligned + bytes);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    return reinterpret_cast<void*>(aligned);
}

void unmap_memory(void* memory, std::size_t bytes) { munmap(memory, bytes); }

MappedMemory::MappedMemory(std::size_t bytes, MappedPages pages) : size_(bytes) {
    if (bytes > 0) data_ = map_memory(bytes, 1, pages);
}

MappedMemory::MappedMemory(MappedMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedMemory& MappedMemory::operator=(MappedMemory&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
}

MappedMemory::~MappedMemory() {
    if (data_ != nullptr) unmap_memory(data_, size_);
}
