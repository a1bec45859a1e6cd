#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/mapped_array.h"

// Vertex id -> index, for ids in -2147483647..2147483647 and indices from 0, sized once for the
// number of ids it will hold. Open addressing with linear probing at half load: a lookup is
// mostly a single memory access, where a chained map needs two.
class IdIndex {
public:
    IdIndex() = default;
    explicit IdIndex(std::size_t ids) : slots_(ids < 4 ? 8 : 2 * ids) {}

    // Maps id to index, replacing the index it had; true when it had none. Holds at most the
    // number of ids it was sized for.
    bool assign(int id, int index) {
        const std::uint32_t code = code_of(id);
        std::size_t s = home(code);
        while (slots_[s].code != 0 && slots_[s].code != code) s = next(s);
        const bool added = slots_[s].code == 0;
        slots_[s] = Slot{code, index};
        return added;
    }

    // Asks for the slot where a lookup or an assignment of id starts, so that a pass over many
    // ids can overlap their cache misses instead of waiting for each in turn. Always inlined:
    // as a call of its own the compiler takes it for free of effects and drops it.
    __attribute__((always_inline)) void prefetch(int id) const {
        if (slots_.size() != 0) __builtin_prefetch(&slots_[home(code_of(id))]);
    }

    // Every index i becomes moved_to[i]: one pass over the slots in order, where assigning the
    // ids again writes them all at random.
    void remap(const std::vector<int>& moved_to) {
        constexpr std::size_t kLookAhead = 64;
        const std::size_t n = slots_.size();
        for (std::size_t s = 0; s < n; ++s) {
            if (s + kLookAhead < n && slots_[s + kLookAhead].code != 0)
                __builtin_prefetch(&moved_to[slots_[s + kLookAhead].index]);
            if (slots_[s].code != 0) slots_[s].index = moved_to[slots_[s].index];
        }
    }

    // The index of id, or -1 when it has none.
    int find(int id) const {
        if (slots_.size() == 0) return -1;
        const std::uint32_t code = code_of(id);
        for (std::size_t s = home(code);; s = next(s)) {
            if (slots_[s].code == code) return slots_[s].index;
            if (slots_[s].code == 0) return -1;
        }
    }

private:
    struct Slot {
        std::uint32_t code;  // 0 marks a free slot
        std::int32_t index;
    };

    // Never 0, since -2147483648 is no vertex id.
    static std::uint32_t code_of(int id) { return static_cast<std::uint32_t>(id) ^ 0x80000000u; }

    // Multiplicative hashing scaled onto the slot count.
    std::size_t home(std::uint32_t code) const {
        const std::uint64_t mixed = code * 0x9E3779B97F4A7C15ull;
        __extension__ typedef unsigned __int128 u128;
        return static_cast<std::size_t>((static_cast<u128>(mixed) * slots_.size()) >> 64);
    }

    std::size_t next(std::size_t s) const { return s + 1 == slots_.size() ? 0 : s + 1; }

    MappedArray<Slot> slots_;
};
