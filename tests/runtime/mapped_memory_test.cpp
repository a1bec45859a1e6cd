// map_memory: alignment, zero fill and every byte usable, for the alignments the job asks for.
#include "runtime/mapped_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(MapMemory, EveryByteIsZeroAndWritableAtTheAlignmentAskedFor) {
    constexpr std::size_t kChunk = std::size_t{1} << 21;
    for (MappedPages pages : {MappedPages::kOnFirstTouch, MappedPages::kFaultedIn}) {
        for (std::size_t alignment : {std::size_t{1}, std::size_t{4096}, kChunk}) {
            for (std::size_t bytes : {std::size_t{1}, std::size_t{3 * 4096 + 5}, kChunk, 3 * kChunk + 8}) {
                char* memory = static_cast<char*>(map_memory(bytes, alignment, pages));
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % alignment, 0u) << alignment << " " << bytes;
                for (std::size_t i = 0; i < bytes; i += 4093) ASSERT_EQ(memory[i], 0) << i;
                ASSERT_EQ(memory[bytes - 1], 0);
                std::memset(memory, 0x5A, bytes);
                unmap_memory(memory, bytes);
            }
        }
    }
}

}  // namespace
