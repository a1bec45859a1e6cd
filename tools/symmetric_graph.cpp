// The undirected graph of the nearest-neighbour links.
#include "tools/symmetric_graph.h"

#include <algorithm>

#include "tools/parallel_for.h"

SymmetricGraph make_symmetric(const NearestNeighbours& nearest, int64_t vertex_count, int threads) {
    const int k = nearest.k;
    SymmetricGraph graph;
    graph.offset.assign(vertex_count + 1, 0);
    // one_way[i * k + j]: the j-th choice of i does not choose i back, so it gains i as an extra neighbour.
    std::vector<uint8_t> one_way(static_cast<size_t>(vertex_count) * k);
    parallel_for(threads, vertex_count, [&](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) {
            for (int j = 0; j < k; ++j) {
                const int32_t* back = nearest.row(nearest.row(i)[j]);
                one_way[i * k + j] = std::find(back, back + k, static_cast<int32_t>(i)) == back + k;
            }
        }
    });
    std::vector<int64_t> extra(vertex_count + 1, 0);
    for (int64_t i = 0; i < vertex_count; ++i)
        for (int j = 0; j < k; ++j)
            if (one_way[i * k + j]) ++extra[nearest.row(i)[j] + 1];
    for (int64_t v = 0; v < vertex_count; ++v) graph.offset[v + 1] = graph.offset[v] + k + extra[v + 1];
    graph.adjacent.resize(graph.offset[vertex_count]);
    parallel_for(threads, vertex_count, [&](int64_t begin, int64_t end) {
        for (int64_t v = begin; v < end; ++v)
            std::copy(nearest.row(v), nearest.row(v) + k, graph.adjacent.begin() + graph.offset[v]);
    });
    // Extras go after the own choices, in ascending index of the vertex that chose.
    std::vector<int64_t> fill(vertex_count);
    for (int64_t v = 0; v < vertex_count; ++v) fill[v] = graph.offset[v] + k;
    for (int64_t i = 0; i < vertex_count; ++i)
        for (int j = 0; j < k; ++j)
            if (one_way[i * k + j]) graph.adjacent[fill[nearest.row(i)[j]]++] = static_cast<int32_t>(i);
    return graph;
}
