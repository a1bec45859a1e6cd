// block_offsets: each worker's first global piece number.
#include "refine/block_offsets.h"

#include <climits>

#include "runtime/fatal.h"

std::vector<int> block_offsets(const std::vector<int>& counts) {
    std::vector<int> offsets(counts.size(), 0);
    long long total = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        offsets[i] = static_cast<int>(total);
        total += counts[i];
        // Checked after each addition, so the cast for the next worker loses nothing. Counts 3, 0,
        // 2 give offsets 0, 3, 3 and a total of 5.
        if (total > INT_MAX) fatal_error("Too many new blocks: %lld do not fit 32-bit block ids!\n", total);
    }
    return offsets;
}
