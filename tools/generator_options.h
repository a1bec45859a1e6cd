// GeneratorOptions: the graph generator's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct GeneratorOptions {
    int64_t vertices = 1000;
    uint64_t seed = 1;
    int neighbours = 3;
    int files = 1;
    std::string out_dir;
    bool sparse_ids = false;
    double negative_share = 0.0;
    bool integer_weights = false;
    std::string metis_path;  // empty: no METIS file
    int threads = 8;
};

// Parses the command line; prints usage or the problem and returns nothing when the run should not go on.
// `exit_code` tells the caller how to end in that case.
std::optional<GeneratorOptions> parse_generator_options(int argc, char** argv, int& exit_code);
