// The generated vertex ids: dense or with gaps, some negated.
#pragma once

#include <cstdint>
#include <vector>

// Distinct 32-bit ids, one per vertex index: 0..n-1, or increasing with gaps; a share of them negated
// (0 stays 0). Never -2147483648. Returns false when the ids do not fit in 32 bits.
bool make_vertex_ids(int64_t count, bool sparse, double negative_share, uint64_t seed, std::vector<int32_t>& ids);
