// Memory for round 1's vertex records, in chunks grouped by where the vertices go.
#pragma once

#include <cstddef>

// Memory of the round-1 vertices, carved from aligned chunks of kChunkBytes in separate groups,
// so that millions of vertices cost no heap calls and the vertices bound for one worker share
// chunks that are given back as soon as those vertices are gone. A chunk counts its live blocks;
// a block larger than a chunk's eighth gets a chunk of its own. Once no block is live at all,
// every chunk has been given back.
namespace vertex_chunks {

// A huge page's size: a chunk is one huge page where the system offers them (runtime/mapped_memory.h).
constexpr std::size_t kChunkBytes = std::size_t{1} << 21;

// A block of `bytes` (8-aligned) in the current chunk of `group`.
void* allocate(std::size_t bytes, std::size_t group);
// Gives a block back; its chunk goes when its last block does.
void release(void* block);
// The group whose chunk holds `block`, or kNoGroup for a block with a chunk of its own.
std::size_t group_of(const void* block);

constexpr std::size_t kNoGroup = ~std::size_t{0};

}  // namespace vertex_chunks
