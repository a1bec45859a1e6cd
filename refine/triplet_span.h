#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/records.h"

// A vertex's entries: a view of consecutive triplets in storage that its worker owns.
class TripletSpan {
public:
    TripletSpan() = default;
    TripletSpan(triplet* data, std::size_t size) : data_(data), size_(static_cast<std::uint32_t>(size)) {}

    triplet* begin() const { return data_; }
    triplet* end() const { return data_ + size_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    triplet& operator[](std::size_t i) const { return data_[i]; }

private:
    triplet* data_ = nullptr;
    std::uint32_t size_ = 0;  // a line holds fewer than 2^30 bytes, so far fewer groups
};
