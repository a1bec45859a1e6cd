// This worker's rank and the size of the group.
#pragma once

// This worker's rank in MPI_COMM_WORLD (0 is the master) and the size of the group;
// set once by init_workers.
extern int _my_rank;
extern int _num_workers;

void init_workers();
void worker_barrier();
// Not called by the job, whose entry calls MPI_Finalize itself; part of the worker runtime.
void worker_finalize();
