// map_memory: alignment, zero fill and every byte usable, for the alignments the job asks for;
// pages given back are handed out again, cut out of one run or put together from several; the
// heap's freed blocks serve its next allocations.
#include "runtime/mapped_memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kChunk = std::size_t{1} << 21;

long minor_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Every byte of each live mapping holds its own mark, so that two of them sharing a page shows.
struct Live {
    unsigned char* memory;
    std::size_t bytes;
    unsigned char mark;
};

void expect_marked(const Live& live) {
    for (std::size_t i = 0; i < live.bytes; i += 511) ASSERT_EQ(live.memory[i], live.mark) << i << " of " << live.bytes;
    ASSERT_EQ(live.memory[live.bytes - 1], live.mark);
}

TEST(MapMemory, EveryByteIsZeroAndWritableAtTheAlignmentAskedFor) {
    for (MappedPages pages : {MappedPages::kOnFirstTouch, MappedPages::kFaultedIn}) {
        for (std::size_t alignment : {std::size_t{1}, kPage, kChunk}) {
            for (std::size_t bytes : {std::size_t{1}, std::size_t{3 * kPage + 5}, kChunk, 3 * kChunk + 8}) {
                char* memory = static_cast<char*>(map_memory(bytes, alignment, pages));
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % alignment, 0u) << alignment << " " << bytes;
                for (std::size_t i = 0; i < bytes; i += 4093) ASSERT_EQ(memory[i], 0) << i;
                ASSERT_EQ(memory[bytes - 1], 0);
                // Written all over, so that the next mapping, which takes these pages, must zero them.
                std::memset(memory, 0x5A, bytes);
                unmap_memory(memory, bytes);
            }
        }
    }
}

TEST(MapMemory, MappingsMadeOfKeptPagesNeverShareOneAndKeepTheirBytes) {
    // Mappings of mixed sizes and alignments come and go; the live ones must keep their marks
    // through every later mapping, cut out of kept runs, put together from several, or fresh.
    std::mt19937 random(7);
    std::vector<Live> live;
    unsigned char next_mark = 1;
    for (int step = 0; step < 400; ++step) {
        if (!live.empty() && random() % 5 < 2) {
            const std::size_t k = random() % live.size();
            expect_marked(live[k]);
            unmap_memory(live[k].memory, live[k].bytes);
            live[k] = live.back();
            live.pop_back();
            continue;
        }
        const std::size_t bytes = 1 + random() % (6 * kChunk);
        const std::size_t alignment = random() % 3 == 0 ? kChunk : 1;
        const bool zeroed = random() % 2 == 0;
        auto* memory = static_cast<unsigned char*>(
            map_memory(bytes, alignment, random() % 4 == 0 ? MappedPages::kFaultedIn : MappedPages::kOnFirstTouch,
                       zeroed ? MappedContents::kZeroFilled : MappedContents::kUnspecified));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(memory) % alignment, 0u);
        if (zeroed) {
            for (std::size_t i = 0; i < bytes; i += 509) ASSERT_EQ(memory[i], 0) << i << " of " << bytes;
        }
        const Live made{memory, bytes, next_mark};
        next_mark = static_cast<unsigned char>(next_mark % 250 + 1);
        std::memset(made.memory, made.mark, made.bytes);
        live.push_back(made);
        for (const Live& other : live) expect_marked(other);
    }
    for (const Live& left : live) unmap_memory(left.memory, left.bytes);
}

TEST(MapMemory, PagesGivenBackServeTheNextMappingsWithoutNewFaults) {
    constexpr std::size_t kBytes = 64 << 20;
    // Parts given back apart, then one mapping as large as all of them: cut out of one kept run or
    // put together from several; then one a page larger, which no kept run holds, so that the
    // kept runs, those of the mapping before among them, are moved into place.
    struct Case {
        const char* name;
        std::size_t parts;
    } cases[] = {{"one run", 1}, {"two runs", 2}, {"many runs", 32}};
    for (const Case& c : cases) {
        std::vector<char*> parts;
        const std::size_t part_bytes = kBytes / c.parts;
        for (std::size_t i = 0; i < c.parts; ++i) {
            parts.push_back(static_cast<char*>(map_memory(part_bytes, kChunk)));
            std::memset(parts.back(), 1, part_bytes);
        }
        for (char* part : parts) unmap_memory(part, part_bytes);
        const long before = minor_faults();
        for (const std::size_t bytes : {kBytes, kBytes + kPage}) {
            char* whole =
                static_cast<char*>(map_memory(bytes, 1, MappedPages::kOnFirstTouch, MappedContents::kUnspecified));
            for (std::size_t i = 0; i < bytes; i += kPage) whole[i] = 2;
            unmap_memory(whole, bytes);
        }
        // Fresh pages would fault once each time; a sanitizer's own shadow pages may fault a few.
        EXPECT_LT(minor_faults() - before, static_cast<long>(2 * kBytes / kPage / 4)) << c.name;
    }
}

TEST(KeepFreedHeapMemory, FreedBlocksServeTheNextAllocationsWithoutNewFaults) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator stands in for the heap";
#endif
    keep_freed_heap_memory();
    constexpr std::size_t kBytes = 64 << 20;
    // One block larger than the heap would keep by default, and blocks that are freed apart and
    // then asked for as one.
    for (const std::size_t parts : {1, 4}) {
        std::vector<std::unique_ptr<char[]>> blocks;
        for (std::size_t i = 0; i < parts; ++i) {
            blocks.emplace_back(new char[kBytes / parts]);
            std::memset(blocks.back().get(), 1, kBytes / parts);
        }
        blocks.clear();
        const long before = minor_faults();
        std::unique_ptr<char[]> whole(new char[kBytes]);
        std::memset(whole.get(), 2, kBytes);
        EXPECT_LT(minor_faults() - before, static_cast<long>(kBytes / kPage / 4)) << parts << " blocks";
    }
}

}  // namespace
