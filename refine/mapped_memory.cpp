/*
 * Owns one anonymous private mapping per object, from constructor to destructor. A null data_
 * means that nothing is owned, which is the state of a zero-byte request and of a moved-from
 * source.
 */
#include "refine/mapped_memory.h"

#include <sys/mman.h>

#include <utility>

#include "runtime/fatal.h"

MappedMemory::MappedMemory(std::size_t bytes) : size_(bytes) {
    if (bytes == 0) return;
    data_ = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data_ == MAP_FAILED) fatal_error("Failed to map %zu bytes of memory!\n", bytes);
}

MappedMemory::MappedMemory(MappedMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

// Swapping hands this object's former mapping to other, whose destructor unmaps it.
MappedMemory& MappedMemory::operator=(MappedMemory&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
}

MappedMemory::~MappedMemory() {
    if (data_ != nullptr) munmap(data_, size_);
}
