#pragma once

#include <cstddef>

// A view of n consecutive elements that someone else owns.
template <class T>
struct array_ref {
    T* first;
    std::size_t count;

    T* begin() const { return first; }
    T* end() const { return first + count; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    T& operator[](std::size_t i) const { return first[i]; }
};
