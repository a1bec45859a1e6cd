// WorkerParams: a round's paths and options.
#pragma once

#include <string>

struct WorkerParams {
    std::string input_path;
    std::string output_path;
    bool overwrite_output = true;
    bool locality_dispatch = false;
};
