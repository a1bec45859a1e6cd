#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "refine/mapped_memory.h"

// Hands out runs of consecutive Ts from large mapped chunks and gives all of them back at once,
// in place of one heap block per run. The runs start as zero bytes; T must need no destructor.
template <class T>
class Arena {
    static_assert(std::is_trivially_destructible<T>::value, "nothing in an arena is destroyed one by one");

public:
    // Room for n values, which stays valid until the arena goes.
    T* take(std::size_t n) {
        if (n > left_) {
            const std::size_t count = std::max(n, kChunkBytes / sizeof(T));
            chunks_.emplace_back(count * sizeof(T));
            next_ = static_cast<T*>(chunks_.back().data());
            left_ = count;
        }
        T* run = next_;
        next_ += n;
        left_ -= n;
        return run;
    }

private:
    static constexpr std::size_t kChunkBytes = std::size_t{32} << 20;
    std::vector<MappedMemory> chunks_;
    T* next_ = nullptr;
    std::size_t left_ = 0;
};
