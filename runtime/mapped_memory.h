// Large memory from the system: mapping it aligned, owning a mapping, keeping what is given back.
#pragma once

#include <cstddef>

// Every mapping of the job (round 1's vertex chunks, round 2's arenas and arrays, the id tables)
// is made and given back through these two calls, so that keeping pages for later phases is
// decided here alone. Pages given back are kept, never returned to the system: a later mapping
// takes them first, moved into place by the kernel without a copy, so that a phase reuses the
// pages of the phases before it instead of having the kernel zero fresh ones (and later unmap
// them), which on this kind of virtual machine costs microseconds a page. The job's resident
// memory thus grows only to the most it ever held mapped at once. Fresh mappings of 2 MiB and
// more ask for huge pages, which the kernel faults in and zeroes 2 MiB at a time. For one thread:
// the job's code runs on one thread per worker.

// When the pages of a mapping are faulted in.
enum class MappedPages {
    // Each when it is first touched: for memory that is filled in order.
    kOnFirstTouch,
    // All of them while it is mapped: for memory that is first touched all over at once, where a
    // fault per page costs more.
    kFaultedIn,
};

// What a mapping holds when it is handed out.
enum class MappedContents {
    kZeroFilled,
    // Whatever kept pages held before, for memory that is written before it is read: spares
    // zeroing them again.
    kUnspecified,
};

// `bytes` (more than 0) of memory at an address that is a multiple of `alignment`, a power of
// two; ends the job when the system has no memory left.
void* map_memory(std::size_t bytes, std::size_t alignment = 1, MappedPages pages = MappedPages::kOnFirstTouch,
                 MappedContents contents = MappedContents::kZeroFilled);
// Gives back memory that map_memory returned, with the byte count it was asked for; its pages
// are kept for the next mappings.
void unmap_memory(void* memory, std::size_t bytes);
// The bytes of pages given back and not handed out again.
std::size_t kept_memory_bytes();

// Keeps the heap's freed memory too (the vectors and strings of every phase, the libraries'
// buffers): a freed block of any size stays with the heap for the next allocations, where by
// default a large one is unmapped and the heap's top trimmed, so that the next phase faults in
// fresh pages again. Called first, before anything allocates.
void keep_freed_heap_memory();

// One mapping for a large working array, given back whole when it goes.
class MappedMemory {
public:
    MappedMemory() = default;
    explicit MappedMemory(std::size_t bytes, MappedPages pages = MappedPages::kOnFirstTouch,
                          MappedContents contents = MappedContents::kZeroFilled);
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
