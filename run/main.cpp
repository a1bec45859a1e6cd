// The job's entry: both rounds in turn under the run marker.
#include <mpi.h>

#include "run/round_entries.h"
#include "runtime/mapped_memory.h"
#include "runtime/worker_identity.h"
#include "storage/run_marker.h"

int main() {
    keep_freed_heap_memory();
    init_workers();
    take_run_marker();
    // Round 2 runs only on a round-1 output that this run has just written.
    const bool completed = vardun_app_STRRnd1(ROUND1_INPUT_DIR, "/OL_STR_parted") && vardun_app_STRRnd2("", "");
    release_run_marker();
    MPI_Finalize();
    // A refused run must never look like a successful one.
    return completed ? 0 : 1;
}
