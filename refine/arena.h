// Arena: runs of values handed out from large mapped chunks and given back all at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <vector>

#include "runtime/mapped_memory.h"

// Hands out runs of consecutive Ts from large mapped chunks and gives all of them back at once,
// in place of one heap block per run. The runs hold whatever their pages held before, for values
// that are written before they are read; T must need no destructor.
template <class T>
class Arena {
    static_assert(std::is_trivially_destructible<T>::value, "nothing in an arena is destroyed one by one");

public:
    // Room for n values, which stays valid until the arena goes.
    T* take(std::size_t n) {
        if (n > left_) {
            const std::size_t count = std::max(n, kChunkBytes / sizeof(T));
            chunks_.emplace_back(count * sizeof(T), MappedPages::kOnFirstTouch, MappedContents::kUnspecified);
            next_ = static_cast<T*>(chunks_.back().data());
            left_ = count;
        }
        T* run = next_;
        next_ += n;
        left_ -= n;
        return run;
    }

    // Gives back every chunk before the one that holds p, a value that this arena handed out;
    // for passes that read the runs in the order they were taken and need nothing behind them.
    void release_chunks_before(const T* p) {
        std::size_t holder = 0;
        while (holder < chunks_.size() && !holds(chunks_[holder], p)) ++holder;
        if (holder == chunks_.size()) return;
        chunks_.erase(chunks_.begin(), chunks_.begin() + static_cast<std::ptrdiff_t>(holder));
    }

private:
    static bool holds(const MappedMemory& chunk, const T* p) {
        const std::less_equal<const T*> not_after;
        const T* const begin = static_cast<const T*>(chunk.data());
        return not_after(begin, p) && std::less<const T*>()(p, begin + chunk.size() / sizeof(T));
    }

    // Small enough that a pass giving back what it has read hands its pages on soon.
    static constexpr std::size_t kChunkBytes = std::size_t{4} << 20;
    std::vector<MappedMemory> chunks_;
    T* next_ = nullptr;
    std::size_t left_ = 0;
};
