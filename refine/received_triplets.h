// ReceivedTriplets: the triplets delivered to a worker's vertices, in one array.
#pragma once

#include <cstddef>

#include "runtime/array_view.h"
#include "runtime/mapped_array.h"
#include "runtime/records.h"

// The triplets delivered to the worker's vertices, aligned with them by index, in one array: all
// deliveries are counted first and then put in the same order, so that every vertex's triplets
// stand together in the order of arrival and no list ever grows.
class ReceivedTriplets {
public:
    void start_counting(std::size_t vertices) {
        ends_ = MappedArray<std::size_t>(vertices);
        triplets_ = MappedArray<triplet>();
    }
    void count(int k) { ++ends_[k]; }

    void start_putting() {
        std::size_t total = 0;
        for (std::size_t k = 0; k < ends_.size(); ++k) {
            const std::size_t count = ends_[k];
            ends_[k] = total;
            total += count;
        }
        triplets_ = MappedArray<triplet>(total);
    }
    void put(int k, const triplet& t) { triplets_[ends_[k]++] = t; }

    // What vertex k received, once everything counted has been put.
    ArrayView<triplet> of(std::size_t k) const {
        const std::size_t begin = k == 0 ? 0 : ends_[k - 1];
        return ArrayView<triplet>(triplets_.data() + begin, ends_[k] - begin);
    }

private:
    // Per vertex: the count, then the next free place, and in the end the end of its triplets.
    MappedArray<std::size_t> ends_;
    MappedArray<triplet> triplets_;
};
