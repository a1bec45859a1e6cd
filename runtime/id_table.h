// IdTable: vertex id -> value by open addressing, for the look-ups on the hottest paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/mapped_array.h"

// How many slots an IdTable takes for the ids it will hold.
enum class IdTableLoad {
    // Twice as many slots as ids: the shortest probe runs, for the tables looked up most.
    kHalf,
    // The smallest power of two of slots, 16 or more, that keeps the load at most three quarters:
    // less memory, for a table that is filled once and then read.
    kThreeQuartersAtMost,
};

// Vertex id -> a value of 0 or more, for ids in -2147483647..2147483647, sized once for the
// number of ids it will hold. Open addressing with linear probing in one zero-filled array: a
// look-up is mostly a single memory access, where a chained map needs two. The load is a
// parameter of the type, so that each form computes its slots without asking which it is.
template <IdTableLoad kLoad>
class IdTable {
public:
    static constexpr int kNotFound = -1;

    // Holds no id and finds none.
    IdTable() : IdTable(0) {}
    // The slots are faulted in at once: ids land all over them from the start.
    explicit IdTable(std::size_t ids)
        : slots_(slot_count(ids), MappedPages::kFaultedIn), shift_(shift_for(slots_.size())) {}

    // Maps id to value, replacing the value it had; true when it had none. Holds at most the
    // number of ids it was sized for.
    bool assign(int id, int value) {
        const std::uint32_t code = code_of(id);
        Slot* s = &slots_[home(code)];
        while (s->code != 0 && s->code != code) s = next(s);
        const bool added = s->code == 0;
        *s = Slot{code, value};
        return added;
    }

    // Asks for the slot where a look-up or an assignment of id starts, so that a pass over many
    // ids can overlap their cache misses instead of waiting for each in turn. Always inlined:
    // as a call of its own the compiler takes it for free of effects and drops it.
    __attribute__((always_inline)) void prefetch(int id) const { __builtin_prefetch(&slots_[home(code_of(id))]); }

    // Every value i becomes moved_to[i]: one pass over the slots in order, where assigning the
    // ids again writes them all at random.
    void remap(const std::vector<int>& moved_to) {
        constexpr std::size_t kLookAhead = 64;
        const std::size_t n = slots_.size();
        for (std::size_t s = 0; s < n; ++s) {
            if (s + kLookAhead < n && slots_[s + kLookAhead].code != 0)
                __builtin_prefetch(&moved_to[slots_[s + kLookAhead].value]);
            if (slots_[s].code != 0) slots_[s].value = moved_to[slots_[s].value];
        }
    }

    // The value of id, or kNotFound when it has none.
    int find(int id) const {
        const std::uint32_t code = code_of(id);
        const Slot* s = &slots_[home(code)];
        while (s->code != code) {
            if (s->code == 0) return kNotFound;
            s = next(s);
        }
        return s->value;
    }

private:
    struct Slot {
        std::uint32_t code;  // 0 marks a free slot
        std::int32_t value;
    };

    static std::size_t slot_count(std::size_t ids) {
        if (kLoad == IdTableLoad::kHalf) return ids < 4 ? 8 : 2 * ids;
        std::size_t slots = 16;
        while (slots * 3 < ids * 4) slots *= 2;
        return slots;
    }
    // For a power of two of slots, how many bits of a hash lie below those that pick the slot.
    static int shift_for(std::size_t slots) {
        int shift = 64;
        for (std::size_t c = slots; c > 1; c >>= 1) --shift;
        return shift;
    }

    // Never 0, since -2147483648 is no vertex id.
    static std::uint32_t code_of(int id) { return static_cast<std::uint32_t>(id) ^ 0x80000000u; }

    // Multiplicative hashing onto the slots, by their top bits for a power of two of them and
    // scaled onto the count otherwise: consecutive and strided ids spread over the whole table.
    std::size_t home(std::uint32_t code) const {
        const std::uint64_t mixed = code * 0x9E3779B97F4A7C15ull;
        if constexpr (kLoad == IdTableLoad::kThreeQuartersAtMost) {
            return static_cast<std::size_t>(mixed >> shift_);
        } else {
            __extension__ typedef unsigned __int128 Uint128;
            return static_cast<std::size_t>((static_cast<Uint128>(mixed) * slots_.size()) >> 64);
        }
    }

    // The slot after s, the first one after the last. By pointer, not by index: an index keeps
    // one more register busy in the callers' loops.
    template <class S>
    S* next(S* s) const {
        return s + 1 == slots_.data() + slots_.size() ? slots_.data() : s + 1;
    }

    MappedArray<Slot> slots_;
    int shift_;  // read by the power-of-two form only
};
