// form_blocks: one block per run of vertices with equal round-1 block id.
#include "refine/block_forming.h"

void form_blocks(const std::vector<STR2Vertex*>& vertices, std::vector<STR2Block*>& blocks) {
    const int n = static_cast<int>(vertices.size());
    int begin = 0;
    for (int i = 1; i <= n; ++i) {
        if (i < n && vertices[i]->blk_id == vertices[begin]->blk_id) continue;
        STR2Block* block = new STR2Block;
        block->blk_id = vertices[begin]->blk_id;
        block->begin = begin;
        block->size = i - begin;
        blocks.push_back(block);
        begin = i;
    }
}
