#include "refine/block_relabeling.h"

#include <algorithm>
#include <cstdint>

int relabel_blocks(std::vector<STR2Vertex*>& vertices, const std::vector<STR2Block*>& blocks, int first_number) {
    int next_number = first_number;
    std::vector<char> visited;
    // Local indices in visiting order. Pieces are searched one after the other, so this order
    // is already grouped by ascending piece number and doubles as the block's sorted order.
    std::vector<int> order;
    std::vector<STR2Vertex*> sorted;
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
        sorted.resize(size);
        for (int j = 0; j < size; ++j) sorted[j] = vertices[begin + order[j]];
        std::copy(sorted.begin(), sorted.end(), vertices.begin() + begin);
    }
    return next_number;
}
