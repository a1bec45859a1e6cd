#pragma once

#include <vector>

#include "grid/str_vertex.h"
#include "runtime/all_to_all.h"
#include "runtime/worker_identity.h"

// Moves every vertex to the worker that `target` names: the kept ones stay by pointer, each other
// one is serialized once through the exchange and deleted by its sender afterwards. The result is
// the bins of workers 0..W-1 in this order, each in the order of its sender.
template <class Target>
void redistribute(std::vector<STRVertex*>& vertices, Target target) {
    const int me = _my_rank;
    std::vector<std::vector<STRVertex*>> bins(static_cast<std::size_t>(_num_workers));
    for (STRVertex* v : vertices) bins[target(v)].push_back(v);
    all_to_all(bins);
    for (STRVertex* v : vertices)
        if (target(v) != me) delete v;
    vertices.clear();
    std::size_t total = 0;
    for (const auto& bin : bins) total += bin.size();
    vertices.reserve(total);
    for (auto& bin : bins) {
        vertices.insert(vertices.end(), bin.begin(), bin.end());
        std::vector<STRVertex*>().swap(bin);
    }
}
