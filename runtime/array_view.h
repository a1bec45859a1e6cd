// ArrayView: a view of consecutive elements that someone else owns.
#pragma once

#include <cstddef>
#include <cstdint>

// A view of consecutive elements in storage that someone else owns. The count has 32 bits, so
// that the records holding views stay small: every list of a vertex comes from one input line,
// which holds fewer than 2^30 bytes.
template <class T>
class ArrayView {
public:
    ArrayView() = default;
    ArrayView(T* data, std::size_t size) : data_(data), size_(static_cast<std::uint32_t>(size)) {}

    T* begin() const { return data_; }
    T* end() const { return data_ + size_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) const { return data_[i]; }

private:
    T* data_ = nullptr;
    std::uint32_t size_ = 0;
};
