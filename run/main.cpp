#include <mpi.h>

#include "run/entries.h"
#include "runtime/worker_identity.h"

int main() {
    init_workers();
    const bool completed = vardun_app_STRRnd1(ROUND1_INPUT_DIR, "/OL_STR_parted");
    MPI_Finalize();
    // A refused run must never look like a successful one.
    return completed ? 0 : 1;
}
