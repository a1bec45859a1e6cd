// vardun_app_STRRnd2: round 2 from round 1's part files to its own.
#include "refine/round2_lines.h"
#include "run/round_entries.h"
#include "runtime/worker_params.h"

bool vardun_app_STRRnd2(std::string, std::string) {
    WorkerParams params;
    params.input_path = "/OL_STR_parted";
    params.output_path = "/OL_STR_rnd2";
    params.overwrite_output = true;
    params.locality_dispatch = false;
    STRRnd2 worker;
    return worker.run(params);
}
