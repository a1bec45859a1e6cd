// The split of every vertex's entries into in-block and out-block ones.
#include "refine/edge_split.h"

#include <algorithm>

// How many vertices ahead the lookups of their in-block entries are prefetched.
namespace {
constexpr int kLookAhead = 8;
}  // namespace

void split_edges(const std::vector<STR2Vertex*>& vertices, const std::vector<STR2Block*>& blocks,
                 const VertexPositions& positions, InBlockAdjacency& adjacency) {
    // The extra element closes the range of the last vertex.
    adjacency.first.assign(vertices.size() + 1, 0);
    // Room for every entry at once: growing by doubling would copy the list and fault in fresh
    // pages at each step.
    std::size_t entries = 0;
    for (const STR2Vertex* v : vertices) entries += v->edges.size();
    adjacency.targets.clear();
    adjacency.targets.reserve(entries);
    std::vector<triplet> out_block;
    for (const STR2Block* block : blocks) {
        for (int i = block->begin; i < block->begin + block->size; ++i) {
            // A vertex's range ends where the next one's starts, so the blocks have to cover the
            // vertices in ascending order without gaps.
            adjacency.first[i] = adjacency.targets.size();
            if (i + kLookAhead < static_cast<int>(vertices.size())) {
                const STR2Vertex& ahead = *vertices[i + kLookAhead];
                for (const triplet& entry : ahead.edges)
                    if (entry.v2 == ahead.blk_id) positions.prefetch(entry.v1);
            }
            ArrayView<triplet> edges = vertices[i]->edges;
            out_block.clear();
            std::size_t in_count = 0;
            for (const triplet& entry : edges) {
                const int index = entry.v2 == block->blk_id ? positions.find(entry.v1) : -1;
                if (index < 0) {
                    out_block.push_back(entry);
                } else {
                    // Compacts in place: in_count never passes the entry being read, so only
                    // entries already read are overwritten, and the out-block ones among them are
                    // held in out_block.
                    edges[in_count++] = triplet{entry.v1, entry.v2, index};
                    const int local = index - block->begin;
                    // An equal block id can also lead to a vertex outside this run. Its entry
                    // still counts as in-block, but the search gets no edge for it, since local
                    // indices cover only the run.
                    if (local >= 0 && local < block->size) adjacency.targets.push_back(local);
                }
            }
            std::copy(out_block.begin(), out_block.end(), edges.begin() + in_count);
            // Entries in the order in, out, in become in, in, out with split 1; without in-block
            // entries split is -1.
            vertices[i]->split = static_cast<int>(in_count) - 1;
        }
    }
    adjacency.first[vertices.size()] = adjacency.targets.size();
}

void aim_in_block_entries(const std::vector<STR2Vertex*>& vertices, const std::vector<int>& moved_to, bool ids_repeat,
                          const VertexPositions& vid_to_pos) {
    for (STR2Vertex* v : vertices) {
        for (int j = 0; j <= v->split; ++j) {
            triplet& entry = v->edges[j];
            // The moved_to lookup replaces an old index by a new one, so it may run only once
            // after split_edges.
            entry.v3 = ids_repeat ? vid_to_pos.find(entry.v1) : moved_to[entry.v3];
        }
    }
}
