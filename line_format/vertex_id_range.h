// The range of vertex and neighbour ids, so that |id| fits an int and no id is read as another.
#pragma once

#include "runtime/fatal.h"

constexpr long kMaxVertexId = 2147483647;

inline bool is_vertex_id(long value) { return value >= -kMaxVertexId && value <= kMaxVertexId; }

[[noreturn]] inline void fail_vertex_id_out_of_range(long long line_number, const char* file) {
    fatal_error("Vertex id out of range (-2147483647 to 2147483647) on line %lld of %s!\n", line_number, file);
}
