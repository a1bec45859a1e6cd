// The chunks that hold round 1's vertex records.
#include "grid/vertex_chunks.h"

#include <cstdint>
#include <vector>

#include "runtime/mapped_memory.h"

namespace vertex_chunks {
namespace {

struct ChunkHeader {
    std::size_t live;   // blocks not yet released
    std::size_t group;  // the group it was carved for; kNoGroup for a block of its own
    std::size_t bytes;  // length of the mapping
};
constexpr std::size_t kHeaderBytes = sizeof(ChunkHeader);

struct CurrentChunk {
    ChunkHeader* chunk = nullptr;
    std::size_t used = 0;
};

// Chunks given back while vertices remain are kept for the next ones (the vertices sent in an
// exchange make room for those received), up to this many; the rest go back to the system.
constexpr std::size_t kSpareLimit = 128;

// The state shared by all vertices: the chunk each group fills, the spare chunks, the live blocks.
struct ChunkState {
    std::vector<CurrentChunk> groups;
    std::vector<ChunkHeader*> spare;
    std::size_t live_blocks = 0;
};
ChunkState& state() {
    static ChunkState all;
    return all;
}

// Chunks are aligned to kChunkBytes, so that a block finds its chunk by masking its address.
ChunkHeader* map_chunk(std::size_t bytes, std::size_t group) {
    ChunkHeader* chunk = static_cast<ChunkHeader*>(map_memory(bytes, kChunkBytes));
    *chunk = ChunkHeader{0, group, bytes};
    return chunk;
}

void unmap_chunk(ChunkHeader* chunk) { unmap_memory(chunk, chunk->bytes); }

ChunkHeader* new_chunk(std::size_t group) {
    std::vector<ChunkHeader*>& spare = state().spare;
    if (spare.empty()) return map_chunk(kChunkBytes, group);
    ChunkHeader* chunk = spare.back();
    spare.pop_back();
    *chunk = ChunkHeader{0, group, kChunkBytes};
    return chunk;
}

void drop_chunk(ChunkHeader* chunk) {
    std::vector<ChunkHeader*>& spare = state().spare;
    if (chunk->bytes == kChunkBytes && spare.size() < kSpareLimit) {
        spare.push_back(chunk);
    } else {
        unmap_chunk(chunk);
    }
}

// With no vertex left, nothing of theirs stays mapped.
void drop_spares_when_empty() {
    ChunkState& all = state();
    if (all.live_blocks > 0) return;
    for (ChunkHeader* chunk : all.spare) unmap_chunk(chunk);
    std::vector<ChunkHeader*>().swap(all.spare);
}

}  // namespace

void* allocate(std::size_t bytes, std::size_t group) {
    bytes = (bytes + 7) & ~std::size_t{7};
    ++state().live_blocks;
    if (bytes > kChunkBytes / 8) {
        const std::size_t mapped = (kHeaderBytes + bytes + kChunkBytes - 1) & ~(kChunkBytes - 1);
        ChunkHeader* own = map_chunk(mapped, kNoGroup);
        own->live = 1;
        return reinterpret_cast<char*>(own) + kHeaderBytes;
    }
    std::vector<CurrentChunk>& groups = state().groups;
    if (group >= groups.size()) groups.resize(group + 1);
    CurrentChunk& current = groups[group];
    if (current.chunk == nullptr || current.used + bytes > kChunkBytes) {
        // A full chunk whose blocks are all gone already is not needed any more.
        if (current.chunk != nullptr && current.chunk->live == 0) drop_chunk(current.chunk);
        current.chunk = new_chunk(group);
        current.used = kHeaderBytes;
    }
    void* block = reinterpret_cast<char*>(current.chunk) + current.used;
    current.used += bytes;
    ++current.chunk->live;
    return block;
}

namespace {
ChunkHeader* chunk_of(const void* block) {
    return reinterpret_cast<ChunkHeader*>(reinterpret_cast<std::uintptr_t>(block) & ~(kChunkBytes - 1));
}
}  // namespace

void release(void* block) {
    ChunkHeader* chunk = chunk_of(block);
    --state().live_blocks;
    if (--chunk->live == 0) {
        if (chunk->group != kNoGroup && state().groups[chunk->group].chunk == chunk)
            state().groups[chunk->group] = CurrentChunk{};
        drop_chunk(chunk);
    }
    drop_spares_when_empty();
}

std::size_t group_of(const void* block) { return chunk_of(block)->group; }

}  // namespace vertex_chunks
