// block_offsets: each worker's first global piece number.
#pragma once

#include <vector>

// First global piece number of every worker from the per-worker piece counts: a prefix sum
// starting at 0. A total that does not fit a 32-bit int ends the job.
std::vector<int> block_offsets(const std::vector<int>& counts);
