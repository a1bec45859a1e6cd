#pragma once

#include <cstddef>

// Zero-filled memory mapped from the system for one large working array and given back whole:
// such arrays never depend on what earlier phases left in the heap. (Huge pages were tried: on
// this kind of virtual machine their first faults cost several times those of small pages.)
class MappedMemory {
public:
    MappedMemory() = default;
    explicit MappedMemory(std::size_t bytes);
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
