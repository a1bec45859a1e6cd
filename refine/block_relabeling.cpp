// relabel_blocks: the breadth-first search that numbers the connected pieces of every block.
#include "refine/block_relabeling.h"

namespace {
// A block's search visits its vertices in an order no cache foresees, so the queue is read
// ahead: the neighbour range of the vertex this far ahead is asked for, then (at half the
// distance, its range known by then) its neighbours.
constexpr std::size_t kRangeAhead = 16;
constexpr std::size_t kTargetsAhead = 8;
}  // namespace

int relabel_blocks(const std::vector<STR2Vertex*>& vertices, const std::vector<STR2Block*>& blocks,
                   const InBlockAdjacency& adjacency, int first_number, std::vector<int>& moved_to) {
    int next_number = first_number;
    moved_to.assign(vertices.size(), 0);
    std::vector<char> visited;
    // Local indices in visiting order. Pieces are searched one after the other, so this order
    // is already grouped by ascending piece number and doubles as the block's ordered range.
    std::vector<int> order;
    // Piece number per local index, given to the records afterwards in one pass in order.
    std::vector<int> piece;
    for (const STR2Block* block : blocks) {
        const int begin = block->begin;
        const int size = block->size;
        visited.assign(size, 0);
        piece.resize(size);
        order.clear();
        order.reserve(size);
        const std::size_t* first = adjacency.first.data() + begin;
        for (int i = 0; i < size; ++i) {
            if (visited[i]) continue;
            visited[i] = 1;
            order.push_back(i);
            for (std::size_t head = order.size() - 1; head < order.size(); ++head) {
                if (head + kRangeAhead < order.size()) __builtin_prefetch(first + order[head + kRangeAhead]);
                if (head + kTargetsAhead < order.size())
                    __builtin_prefetch(adjacency.targets.data() + first[order[head + kTargetsAhead]]);
                const int local = order[head];
                piece[local] = next_number;
                for (std::size_t e = first[local]; e < first[local + 1]; ++e) {
                    const int d = adjacency.targets[e];
                    if (visited[d]) continue;
                    visited[d] = 1;
                    order.push_back(d);
                }
            }
            ++next_number;
        }
        for (int j = 0; j < size; ++j) {
            vertices[begin + j]->new_blk_id = piece[j];
            moved_to[begin + order[j]] = begin + j;
        }
    }
    return next_number;
}
