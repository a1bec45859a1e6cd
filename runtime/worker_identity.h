#pragma once

// This worker's rank in MPI_COMM_WORLD (0 is the master) and the size of the group;
// set once by init_workers.
extern int _my_rank;
extern int _num_workers;

void init_workers();
void worker_barrier();
void worker_finalize();
