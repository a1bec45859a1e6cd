// NeighbourLookup: what a vertex received about a neighbour id.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "runtime/array_view.h"
#include "runtime/records.h"

// The information a vertex holds about one neighbour id: the last of its entries with that id,
// or all zeros when it has none. Short lists, the usual case, are scanned; long ones are indexed.
class NeighbourLookup {
public:
    explicit NeighbourLookup(ArrayView<triplet> entries) : entries_(entries) {
        if (entries.size() <= kScanLimit) return;
        index_.reserve(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) index_.emplace_back(entries[i].v1, static_cast<int>(i));
        std::sort(index_.begin(), index_.end());
    }

    const triplet& operator()(int id) const {
        static const triplet unknown{0, 0, 0};
        if (index_.empty()) {
            // Every entry is compared, so that the loop ends where the branch predictor expects
            // it to rather than at the match; the last match wins.
            const triplet* found = &unknown;
            for (const triplet& entry : entries_) found = entry.v1 == id ? &entry : found;
            return *found;
        }
        // The last position among the entries of this id.
        auto after =
            std::upper_bound(index_.begin(), index_.end(), std::make_pair(id, static_cast<int>(entries_.size())));
        if (after == index_.begin() || (after - 1)->first != id) return unknown;
        return entries_[(after - 1)->second];
    }

private:
    static constexpr std::size_t kScanLimit = 32;
    ArrayView<triplet> entries_;
    std::vector<std::pair<int, int>> index_;
};
