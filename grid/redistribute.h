// redistribute: round 1's vertices moved to the workers a target names.
#pragma once

#include <vector>

#include "grid/str_vertex.h"
#include "runtime/all_to_all.h"
#include "runtime/worker_identity.h"

// Moves every vertex to the worker that `target` names, carrying the fields of `form` (a vertex
// that stays keeps all of them): each other one is serialized once through the exchange and
// deleted as soon as its bin is encoded. The bins are first copied into chunks of their own
// (unless they were created there), so that a sent bin's memory goes back at once. The result is
// the bins of workers 0..W-1 in this order, each in the order of its sender.
template <class Target>
void redistribute(std::vector<STRVertex*>& vertices, Target target, VertexWire form) {
    // A single worker keeps every vertex where it is.
    if (_num_workers == 1) return;
    std::vector<std::vector<STRVertex*>> bins(static_cast<std::size_t>(_num_workers));
    for (STRVertex*& v : vertices) {
        const int to = target(v);
        bins[to].push_back(STRVertex::move_to_group(v, STRVertex::bound_for(to)));
    }
    std::vector<STRVertex*>().swap(vertices);
    all_to_all_owned(
        bins, [form](ibinstream& m, const std::vector<STRVertex*>& bin) { write_vertices(m, bin, form); },
        [form](obinstream& m, std::vector<STRVertex*>& bin) { read_vertices(m, bin, form); });
    std::size_t total = 0;
    for (const auto& bin : bins) total += bin.size();
    vertices.reserve(total);
    for (auto& bin : bins) {
        vertices.insert(vertices.end(), bin.begin(), bin.end());
        std::vector<STRVertex*>().swap(bin);
    }
}
