// InBlockAdjacency: every vertex's in-block neighbours, as the breadth-first search reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The in-block neighbours of every vertex as indices local to its block, in one array in vertex
// order: the breadth-first search reads only this and its visited bytes, block by block in
// order, instead of whole records and their entries.
struct InBlockAdjacency {
    // The neighbours of the vertex at index i are targets[first[i] .. first[i + 1]).
    std::vector<std::size_t> first;
    std::vector<std::int32_t> targets;
};
