#include "grid/vertex_chunks.h"

#include <cstdint>
#include <vector>

#include "runtime/mapped_memory.h"

namespace vertex_chunks {
namespace {

struct chunk_header {
    std::size_t live;   // blocks not yet released
    std::size_t group;  // the group it was carved for; NO_GROUP for a block of its own
    std::size_t bytes;  // length of the mapping
};
constexpr std::size_t HEADER_BYTES = sizeof(chunk_header);

struct current_chunk {
    chunk_header* chunk = nullptr;
    std::size_t used = 0;
};

// Chunks given back while vertices remain are kept for the next ones (the vertices sent in an
// exchange make room for those received), up to this many; the rest go back to the system.
constexpr std::size_t SPARE_LIMIT = 128;

// The state shared by all vertices: the chunk each group fills, the spare chunks, the live blocks.
struct chunk_state {
    std::vector<current_chunk> groups;
    std::vector<chunk_header*> spare;
    std::size_t live_blocks = 0;
};
chunk_state& state() {
    static chunk_state all;
    return all;
}

// Chunks are aligned to CHUNK_BYTES, so that a block finds its chunk by masking its address.
chunk_header* map_chunk(std::size_t bytes, std::size_t group) {
    chunk_header* chunk = static_cast<chunk_header*>(map_memory(bytes, CHUNK_BYTES));
    *chunk = chunk_header{0, group, bytes};
    return chunk;
}

void unmap_chunk(chunk_header* chunk) { unmap_memory(chunk, chunk->bytes); }

chunk_header* new_chunk(std::size_t group) {
    std::vector<chunk_header*>& spare = state().spare;
    if (spare.empty()) return map_chunk(CHUNK_BYTES, group);
    chunk_header* chunk = spare.back();
    spare.pop_back();
    *chunk = chunk_header{0, group, CHUNK_BYTES};
    return chunk;
}

void drop_chunk(chunk_header* chunk) {
    std::vector<chunk_header*>& spare = state().spare;
    if (chunk->bytes == CHUNK_BYTES && spare.size() < SPARE_LIMIT) {
        spare.push_back(chunk);
    } else {
        unmap_chunk(chunk);
    }
}

// With no vertex left, nothing of theirs stays mapped.
void drop_spares_when_empty() {
    chunk_state& all = state();
    if (all.live_blocks > 0) return;
    for (chunk_header* chunk : all.spare) unmap_chunk(chunk);
    std::vector<chunk_header*>().swap(all.spare);
}

}  // namespace

void* allocate(std::size_t bytes, std::size_t group) {
    bytes = (bytes + 7) & ~std::size_t{7};
    ++state().live_blocks;
    if (bytes > CHUNK_BYTES / 8) {
        const std::size_t mapped = (HEADER_BYTES + bytes + CHUNK_BYTES - 1) & ~(CHUNK_BYTES - 1);
        chunk_header* own = map_chunk(mapped, NO_GROUP);
        own->live = 1;
        return reinterpret_cast<char*>(own) + HEADER_BYTES;
    }
    std::vector<current_chunk>& groups = state().groups;
    if (group >= groups.size()) groups.resize(group + 1);
    current_chunk& current = groups[group];
    if (current.chunk == nullptr || current.used + bytes > CHUNK_BYTES) {
        // A full chunk whose blocks are all gone already is not needed any more.
        if (current.chunk != nullptr && current.chunk->live == 0) drop_chunk(current.chunk);
        current.chunk = new_chunk(group);
        current.used = HEADER_BYTES;
    }
    void* block = reinterpret_cast<char*>(current.chunk) + current.used;
    current.used += bytes;
    ++current.chunk->live;
    return block;
}

namespace {
chunk_header* chunk_of(const void* block) {
    return reinterpret_cast<chunk_header*>(reinterpret_cast<std::uintptr_t>(block) & ~(CHUNK_BYTES - 1));
}
}  // namespace

void release(void* block) {
    chunk_header* chunk = chunk_of(block);
    --state().live_blocks;
    if (--chunk->live == 0) {
        if (chunk->group != NO_GROUP && state().groups[chunk->group].chunk == chunk)
            state().groups[chunk->group] = current_chunk{};
        drop_chunk(chunk);
    }
    drop_spares_when_empty();
}

std::size_t group_of(const void* block) { return chunk_of(block)->group; }

}  // namespace vertex_chunks
