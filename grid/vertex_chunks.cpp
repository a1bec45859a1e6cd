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

// The chunk each group fills.
std::vector<CurrentChunk>& groups() {
    static std::vector<CurrentChunk> all;
    return all;
}

// Chunks are aligned to kChunkBytes, so that a block finds its chunk by masking its address.
// Every block is written whole before it is read, so the pages of earlier chunks serve as they
// are: those of the vertices sent in an exchange hold the vertices received.
ChunkHeader* map_chunk(std::size_t bytes, std::size_t group) {
    ChunkHeader* chunk = static_cast<ChunkHeader*>(
        map_memory(bytes, kChunkBytes, MappedPages::kOnFirstTouch, MappedContents::kUnspecified));
    *chunk = ChunkHeader{0, group, bytes};
    return chunk;
}

void unmap_chunk(ChunkHeader* chunk) { unmap_memory(chunk, chunk->bytes); }

}  // namespace

void* allocate(std::size_t bytes, std::size_t group) {
    bytes = (bytes + 7) & ~std::size_t{7};
    if (bytes > kChunkBytes / 8) {
        const std::size_t mapped = (kHeaderBytes + bytes + kChunkBytes - 1) & ~(kChunkBytes - 1);
        ChunkHeader* own = map_chunk(mapped, kNoGroup);
        own->live = 1;
        return reinterpret_cast<char*>(own) + kHeaderBytes;
    }
    std::vector<CurrentChunk>& all = groups();
    if (group >= all.size()) all.resize(group + 1);
    CurrentChunk& current = all[group];
    if (current.chunk == nullptr || current.used + bytes > kChunkBytes) {
        // A full chunk whose blocks are all gone already is not needed any more.
        if (current.chunk != nullptr && current.chunk->live == 0) unmap_chunk(current.chunk);
        current.chunk = map_chunk(kChunkBytes, group);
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
    if (--chunk->live == 0) {
        if (chunk->group != kNoGroup && groups()[chunk->group].chunk == chunk) groups()[chunk->group] = CurrentChunk{};
        unmap_chunk(chunk);
    }
}

std::size_t group_of(const void* block) { return chunk_of(block)->group; }

}  // namespace vertex_chunks
