// Writing a generated graph as part files and as a METIS file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/point_set.h"
#include "tools/symmetric_graph.h"

struct GraphText {
    const PointSet& points;
    const SymmetricGraph& graph;
    const std::vector<int32_t>& ids;
    bool integer_weights;
    int threads;
};

// "id x y\tnb1 w1 nb2 w2 ...\n" per vertex, vertices split contiguously over DIR/part_0 .. part_{files-1}
// (the first files take one vertex more when the count does not divide); every other part_* file of DIR
// is removed first. False after printing a failure.
bool write_part_files(const GraphText& text, const std::string& out_dir, int files);

// METIS graph file: vertex index + 1 is its number; integer weights are written with the "001" format.
bool write_metis_file(const GraphText& text, const std::string& path);
