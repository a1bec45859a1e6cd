// Two processes send a message of MB megabytes back and forth ROUNDS times with plain blocking
// MPI_Send and MPI_Recv, and process 0 prints the rate per direction twice: receiving into a
// buffer that was touched before, and into a fresh allocation per message, whose pages the
// kernel hands out and zeroes during the receive.
// Usage: mpiexec.mpich -n 2 ping_pong_bench [MB] [ROUNDS]
#include <mpi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

int rank = 0;

// One message from this process to its partner and back, or the other way round.
void round_trip(char* send, char* receive, int bytes) {
    if (rank == 0) {
        MPI_Send(send, bytes, MPI_BYTE, 1, 0, MPI_COMM_WORLD);
        MPI_Recv(receive, bytes, MPI_BYTE, 1, 0, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    } else {
        MPI_Recv(receive, bytes, MPI_BYTE, 0, 0, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        MPI_Send(send, bytes, MPI_BYTE, 0, 0, MPI_COMM_WORLD);
    }
}

// Seconds for the given round trips after one that warms the connection up.
double time_round_trips(int bytes, int rounds, bool fresh_receive) {
    std::unique_ptr<char[]> send(new char[bytes]);
    std::memset(send.get(), 1, bytes);
    std::unique_ptr<char[]> reused(new char[bytes]);
    std::memset(reused.get(), 0, bytes);
    round_trip(send.get(), reused.get(), bytes);
    MPI_Barrier(MPI_COMM_WORLD);
    const double start = MPI_Wtime();
    for (int i = 0; i < rounds; ++i) {
        if (fresh_receive) {
            // Untouched memory: a message this large comes from mmap and goes back to the kernel on delete.
            std::unique_ptr<char[]> fresh(new char[bytes]);
            round_trip(send.get(), fresh.get(), bytes);
        } else {
            round_trip(send.get(), reused.get(), bytes);
        }
    }
    return MPI_Wtime() - start;
}

}  // namespace

int main(int argc, char** argv) {
    MPI_Init(&argc, &argv);
    int size = 0;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    const long mb = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 10;
    if (size != 2 || mb < 1 || mb > 2000 || rounds < 1) {
        if (rank == 0) std::fprintf(stderr, "usage: mpiexec.mpich -n 2 ping_pong_bench [MB 1-2000] [ROUNDS]\n");
        MPI_Finalize();
        return 1;
    }
    const int bytes = static_cast<int>(mb * 1000000);
    const double touched = time_round_trips(bytes, rounds, false);
    const double fresh = time_round_trips(bytes, rounds, true);
    if (rank == 0) {
        // A round trip is two one-way transfers, one after the other.
        const double gigabytes_one_way = static_cast<double>(bytes) * 2 * rounds / 1e9;
        std::printf("%ld MB messages, %d round trips\n", mb, rounds);
        std::printf("receive buffer touched before : %.2f GB/s per direction\n", gigabytes_one_way / touched);
        std::printf("fresh allocation per message  : %.2f GB/s per direction\n", gigabytes_one_way / fresh);
    }
    MPI_Finalize();
    return 0;
}
