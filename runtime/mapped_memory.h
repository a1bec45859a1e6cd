// Large memory from the system: mapping it aligned, owning a mapping, giving it back.
#pragma once

#include <cstddef>

// Every mapping of the job (round 1's vertex chunks, round 2's arenas and arrays, the id tables)
// is made and given back through these two calls, so that keeping pages for later phases can be
// decided here alone. Small pages only: on this kind of virtual machine the first touch of a
// huge page costs several times that of small pages, more than the walks over the memory gain
// from fewer TLB misses.

// When the pages of a mapping are faulted in.
enum class MappedPages {
    // Each when it is first touched: for memory that is filled in order.
    kOnFirstTouch,
    // All of them while it is mapped: for memory that is first touched all over at once, where a
    // fault per page costs more.
    kFaultedIn,
};

// `bytes` (more than 0) of zero-filled memory at an address that is a multiple of `alignment`,
// a power of two; ends the job when the system has no memory left.
void* map_memory(std::size_t bytes, std::size_t alignment = 1, MappedPages pages = MappedPages::kOnFirstTouch);
// Gives back memory that map_memory returned, with the byte count it was asked for.
void unmap_memory(void* memory, std::size_t bytes);

// One mapping of zero-filled memory for a large working array, given back whole when it goes:
// such arrays never depend on what earlier phases left in the heap.
class MappedMemory {
public:
    MappedMemory() = default;
    explicit MappedMemory(std::size_t bytes, MappedPages pages = MappedPages::kOnFirstTouch);
    MappedMemory(MappedMemory&& other) noexcept;
    MappedMemory& operator=(MappedMemory&& other) noexcept;
    MappedMemory(const MappedMemory&) = delete;
    MappedMemory& operator=(const MappedMemory&) = delete;
    ~MappedMemory();

    void* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};
