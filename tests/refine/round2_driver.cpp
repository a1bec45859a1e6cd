// Round 2 alone, as the job runs it after round 1: status 0 after a complete round, 1 after a
// refused directory check.
#include <mpi.h>

#include "run/round_entries.h"
#include "runtime/worker_identity.h"

int main() {
    init_workers();
    const bool completed = vardun_app_STRRnd2("", "");
    MPI_Finalize();
    return completed ? 0 : 1;
}
