// KeptLine: the text a round-2 vertex keeps for its output line.
#pragma once

#include <cstdint>

// The text a vertex keeps for its output line, in storage that its worker owns. Of a line in the
// form round 1 writes only the neighbour ids and weights are kept, as "id weight " per group;
// of any other line the whole line, which the writer then reads the way the format says.
// Packed, so that the vertex record holding it takes 64 bytes, not 72.
struct __attribute__((packed)) KeptLine {
    const char* text = nullptr;
    std::uint32_t size = 0;
    bool id_weight_pairs = false;
};
