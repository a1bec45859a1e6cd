// Reductions over all workers.
#include "runtime/reductions.h"

#include <mpi.h>

// Combines one value from every worker into a single result. The all_ forms hand that result to
// each worker, while master_sum_LL delivers it to rank 0 alone.
char all_bor(char flags) {
    char result = 0;
    MPI_Allreduce(&flags, &result, 1, MPI_BYTE, MPI_BOR, MPI_COMM_WORLD);
    return result;
}

int all_sum(int value) {
    int result = 0;
    MPI_Allreduce(&value, &result, 1, MPI_INT, MPI_SUM, MPI_COMM_WORLD);
    return result;
}

long long all_sum_LL(long long value) {
    long long result = 0;
    MPI_Allreduce(&value, &result, 1, MPI_LONG_LONG_INT, MPI_SUM, MPI_COMM_WORLD);
    return result;
}

long long master_sum_LL(long long value) {
    // MPI_Reduce fills the receive buffer at rank 0 only, so this zero is what the other workers
    // return.
    long long result = 0;
    MPI_Reduce(&value, &result, 1, MPI_LONG_LONG_INT, MPI_SUM, 0, MPI_COMM_WORLD);
    return result;
}
