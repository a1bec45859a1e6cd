#include "refine/block_relabeling.h"

#include <cstdint>

int relabel_blocks(const std::vector<STR2Vertex*>& vertices, const std::vector<STR2Block*>& blocks, int first_number,
                   std::vector<int>& moved_to) {
    int next_number = first_number;
    moved_to.assign(vertices.size(), 0);
    std::vector<char> visited;
    // Local indices in visiting order. Pieces are searched one after the other, so this order
    // is already grouped by ascending piece number and doubles as the block's ordered range.
    std::vector<int> order;
    for (const STR2Block* block : blocks) {
        const int begin = block->begin;
        const int size = block->size;
        visited.assign(size, 0);
        order.clear();
        order.reserve(size);
        for (int i = 0; i < size; ++i) {
            if (visited[i]) continue;
            visited[i] = 1;
            order.push_back(i);
            for (std::size_t head = order.size() - 1; head < order.size(); ++head) {
                STR2Vertex* v = vertices[begin + order[head]];
                v->new_blk_id = next_number;
                for (int j = 0; j <= v->split; ++j) {
                    const std::int64_t d = static_cast<std::int64_t>(v->edges[j].v3) - begin;
                    if (d < 0 || d >= size || visited[d]) continue;
                    visited[d] = 1;
                    order.push_back(static_cast<int>(d));
                }
            }
            ++next_number;
        }
        for (int j = 0; j < size; ++j) moved_to[begin + order[j]] = begin + j;
    }
    return next_number;
}
