// owner_by_id: the worker that a vertex id belongs to.
#pragma once

// Vertex id k lives on worker |k| mod W; ids range over -2147483647..2147483647, so |k| fits an int.
inline int owner_by_id(int id, int num_workers) {
    const unsigned magnitude = id < 0 ? 0u - static_cast<unsigned>(id) : static_cast<unsigned>(id);
    return static_cast<int>(magnitude % static_cast<unsigned>(num_workers));
}
