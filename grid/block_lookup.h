#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

// Vertex id -> block id, by open addressing with linear probing in one array, so that a look-up
// costs one cache line and can be fetched ahead. INT_MIN, never a vertex id, marks a free slot.
class block_lookup {
public:
    static constexpr int NOT_FOUND = -1;

    // Room for `expected` ids at a load of at most three quarters.
    explicit block_lookup(std::size_t expected) {
        std::size_t capacity = 16;
        while (capacity * 3 < expected * 4) capacity *= 2;
        slots_.assign(capacity, slot{FREE, 0});
        shift_ = 64;
        for (std::size_t c = capacity; c > 1; c >>= 1) --shift_;
    }

    // Inserts or overwrites.
    void set(int id, int block) {
        slot* s = &slots_[home(id)];
        while (s->id != id && s->id != FREE) s = next(s);
        s->id = id;
        s->block = block;
    }

    int find(int id) const {
        const slot* s = &slots_[home(id)];
        while (s->id != id) {
            if (s->id == FREE) return NOT_FOUND;
            s = next(s);
        }
        return s->block;
    }

    void prefetch(int id) const { __builtin_prefetch(&slots_[home(id)]); }

private:
    static constexpr int FREE = INT_MIN;
    struct slot {
        int id;
        int block;
    };

    // Fibonacci hashing: consecutive and strided ids spread over the whole table.
    std::size_t home(int id) const {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)) *
                                         0x9E3779B97F4A7C15ull) >> shift_);
    }
    slot* next(slot* s) { return s + 1 == slots_.data() + slots_.size() ? slots_.data() : s + 1; }
    const slot* next(const slot* s) const { return s + 1 == slots_.data() + slots_.size() ? slots_.data() : s + 1; }

    std::vector<slot> slots_;
    int shift_;
};
