#pragma once

#include <vector>

#include "grid/str_vertex.h"
#include "runtime/all_to_all.h"
#include "runtime/worker_identity.h"

// Moves every vertex to the worker that `target` names: the kept ones stay by pointer, each other
// one is serialized once through the exchange and deleted as soon as its bin is encoded. The
// result is the bins of workers 0..W-1 in this order, each in the order of its sender.
template <class Target>
void redistribute(std::vector<STRVertex*>& vertices, Target target) {
    std::vector<std::vector<STRVertex*>> bins(static_cast<std::size_t>(_num_workers));
    for (STRVertex* v : vertices) bins[target(v)].push_back(v);
    std::vector<STRVertex*>().swap(vertices);
    all_to_all_owned(bins);
    std::size_t total = 0;
    for (const auto& bin : bins) total += bin.size();
    vertices.reserve(total);
    for (auto& bin : bins) {
        vertices.insert(vertices.end(), bin.begin(), bin.end());
        std::vector<STRVertex*>().swap(bin);
    }
}
