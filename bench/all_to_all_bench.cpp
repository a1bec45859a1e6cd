// Every worker sends MB megabytes of round-2 messages to every other worker through all_to_all
// and the master prints the time and the rate per worker pair.
#include <mpi.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "runtime/all_to_all.h"

int main(int argc, char** argv) {
    init_workers();
    const std::size_t mb = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100;
    const std::size_t per_slot = mb * 1000000 / sizeof(msgpair<int, triplet>);
    std::vector<std::vector<msgpair<int, triplet>>> slots(_num_workers);
    for (int p = 0; p < _num_workers; ++p)
        if (p != _my_rank) slots[p].assign(per_slot, msgpair<int, triplet>{p, {_my_rank, 1, 2}});
    MPI_Barrier(MPI_COMM_WORLD);
    init_timers();
    const double start = get_current_time();
    all_to_all(slots);
    MPI_Barrier(MPI_COMM_WORLD);
    const double elapsed = get_current_time() - start;
    if (_my_rank == 0) {
        const double pairs = _num_workers * (_num_workers - 1) / 2.0;
        std::printf(
            "%d workers, %zu MB per slot: %.3f s, serialization %.3f s, transfer %.3f s, %.0f MB/s per pair "
            "direction\n",
            _num_workers, mb, elapsed, get_timer(TIMER_SERIALIZE), get_timer(TIMER_TRANSFER),
            pairs > 0 ? 2 * pairs * mb / elapsed : 0.0);
    }
    MPI_Finalize();
}
