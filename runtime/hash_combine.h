// hash_combine: mixing an int into a 64-bit hash.
#pragma once

#include <cstdint>

// Not called by the job; part of the worker runtime.
inline void hash_combine(std::uint64_t& seed, int v) {
    const std::uint64_t t = static_cast<std::uint32_t>(static_cast<std::uint32_t>(v) + 0x9E3779B9u);
    seed ^= t + (seed << 6) + (seed >> 2);
}
