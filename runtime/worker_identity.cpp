// Starting and ending the worker group and knowing this worker's rank.
#include "runtime/worker_identity.h"

#include <mpi.h>

int _my_rank = 0;
int _num_workers = 0;

void init_workers() {
    MPI_Init(nullptr, nullptr);
    MPI_Comm_size(MPI_COMM_WORLD, &_num_workers);
    MPI_Comm_rank(MPI_COMM_WORLD, &_my_rank);
}

void worker_barrier() { MPI_Barrier(MPI_COMM_WORLD); }

void worker_finalize() { MPI_Finalize(); }
