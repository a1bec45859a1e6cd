// MappedArray: MappedMemory as an array of one trivial type.
#pragma once

#include <cstddef>
#include <type_traits>

#include "runtime/mapped_memory.h"

// A fixed number of zero-initialised values of a trivial type in mapped memory of their own.
template <class T>
class MappedArray {
    static_assert(std::is_trivial<T>::value, "the values start as zero bytes and are never destroyed");

public:
    MappedArray() = default;
    explicit MappedArray(std::size_t n, MappedPages pages = MappedPages::kOnFirstTouch)
        : memory_(n * sizeof(T), pages), size_(n) {}

    T* data() const { return static_cast<T*>(memory_.data()); }
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) const { return data()[i]; }

private:
    MappedMemory memory_;
    std::size_t size_ = 0;
};
