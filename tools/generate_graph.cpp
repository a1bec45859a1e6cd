// Generates road-like coordinate graphs in the round-1 input format (and optionally as a METIS file).

#include <chrono>
#include <cstdio>

#include "tools/generator_options.h"
#include "tools/graph_files.h"
#include "tools/nearest_neighbours.h"
#include "tools/point_set.h"
#include "tools/symmetric_graph.h"
#include "tools/vertex_ids.h"

// Builds a random graph from the command line's options and writes it as part files, plus a METIS
// file if a path was given. Ids and points come from the same seed; the nearest-neighbour links
// are made symmetric before any text is written. The vertex limit is tested first, before memory
// is spent on ids or points. A failed step returns 1, and the METIS file is attempted only after
// the part files succeeded.
int main(int argc, char** argv) {
    int exit_code = 0;
    auto options = parse_generator_options(argc, argv, exit_code);
    if (!options) return exit_code;
    auto started = std::chrono::steady_clock::now();

    if (options->vertices > 2147483647) {
        std::fprintf(stderr, "generate_graph: at most 2147483647 vertices\n");
        return 1;
    }
    std::vector<int32_t> ids;
    if (!make_vertex_ids(options->vertices, options->sparse_ids, options->negative_share, options->seed, ids)) {
        std::fprintf(stderr, "generate_graph: the ids do not fit in 32 bits; use fewer vertices or dense ids\n");
        return 1;
    }
    PointSet points = make_points(options->vertices, options->seed);
    SymmetricGraph graph = make_symmetric(find_nearest_neighbours(points, options->neighbours, options->threads),
                                          options->vertices, options->threads);
    GraphText text{points, graph, ids, options->integer_weights, options->threads};
    if (!write_part_files(text, options->out_dir, options->files)) return 1;
    if (!options->metis_path.empty() && !write_metis_file(text, options->metis_path)) return 1;

    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%lld vertices, %lld entries, %d files, %.2f seconds\n", static_cast<long long>(options->vertices),
                static_cast<long long>(graph.entry_count()), options->files, seconds);
    return 0;
}
