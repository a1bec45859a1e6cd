// Round 2 alone on the round-1 part files already in the cluster root, for its own timings and
// peak memory: the master's phase lines as the job prints them.
#include <mpi.h>

#include "run/entries.h"
#include "runtime/worker_identity.h"

int main() {
    init_workers();
    const bool completed = vardun_app_STRRnd2("", "");
    MPI_Finalize();
    return completed ? 0 : 1;
}
