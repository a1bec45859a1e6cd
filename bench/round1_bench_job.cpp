// Round 1 alone on the job's input directory, followed by each worker's peak resident memory:
//   round1_bench_job INPUT_DIR OUTPUT_DIR
#include <mpi.h>
#include <sys/resource.h>

#include <cstdio>

#include "grid/str_rnd1.h"
#include "runtime/worker_identity.h"
#include "runtime/worker_params.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    init_workers();
    WorkerParams params;
    params.input_path = argv[1];
    params.output_path = argv[2];
    bool completed;
    {
        STRRnd1 worker;
        completed = worker.run(params);
    }
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("Worker %d peak RSS: %ld kB\n", _my_rank, usage.ru_maxrss);
    std::fflush(stdout);
    MPI_Finalize();
    return completed ? 0 : 1;
}
