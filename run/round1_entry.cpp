// vardun_app_STRRnd1: round 1 from an input directory to an output directory.
#include "grid/round1_lines.h"
#include "run/round_entries.h"
#include "runtime/worker_params.h"

bool vardun_app_STRRnd1(std::string in_dir, std::string out_dir) {
    WorkerParams params;
    params.input_path = in_dir;
    params.output_path = out_dir;
    params.overwrite_output = true;
    params.locality_dispatch = false;
    STRRnd1 worker;
    return worker.run(params);
}
