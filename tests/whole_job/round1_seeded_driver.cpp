// Runs round 1 alone with a chosen random seed, so that its sample and output are reproducible:
//   round1_seeded_driver INPUT_DIR OUTPUT_DIR SEED
#include <mpi.h>

#include <cstdlib>

#include "grid/round1_lines.h"
#include "runtime/worker_identity.h"
#include "runtime/worker_params.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    init_workers();
    WorkerParams params;
    params.input_path = argv[1];
    params.output_path = argv[2];
    bool completed;
    {
        STRRnd1 worker;
        std::srand(static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)));
        completed = worker.run(params);
    }
    MPI_Finalize();
    return completed ? 0 : 1;
}
