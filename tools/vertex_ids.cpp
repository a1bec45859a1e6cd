// The generated vertex ids.
#include "tools/vertex_ids.h"

#include "tools/split_mix.h"

// Hands out ids whose magnitudes strictly rise, by 1 or, when sparse, by 1 to 3, so negating some
// of them cannot make two equal.
bool make_vertex_ids(int64_t count, bool sparse, double negative_share, uint64_t seed, std::vector<int32_t>& ids) {
    SplitMix random(seed ^ 0x1D5ULL);
    ids.resize(count);
    int64_t next = sparse ? static_cast<int64_t>(random.below(3)) : 0;
    for (int64_t i = 0; i < count; ++i) {
        // Tested in 64 bits before the cast; on failure only the entries before i are set.
        if (next > 2147483647) return false;
        int64_t id = next;
        if (negative_share > 0.0 && random.unit() < negative_share) id = -id;
        ids[i] = static_cast<int32_t>(id);
        next += sparse ? 1 + static_cast<int64_t>(random.below(3)) : 1;
    }
    return true;
}
