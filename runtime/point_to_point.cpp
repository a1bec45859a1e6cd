// Blocking byte transfers and streams between two workers.
#include "runtime/point_to_point.h"

#include <mpi.h>

#include <cstdint>

#include "runtime/codec.h"

// Moves raw bytes and whole streams between two workers by blocking calls, all with tag 0. A
// stream travels as an 8-byte length, then its bytes, so each send_ibinstream needs a matching
// recv_obinstream.
void sefrin_send(void* bytes, int size, int dst) { MPI_Send(bytes, size, MPI_CHAR, dst, 0, MPI_COMM_WORLD); }

void sefrin_recv(void* bytes, int size, int src) {
    MPI_Recv(bytes, size, MPI_CHAR, src, 0, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
}

void send_ibinstream(ibinstream& m, int dst) {
    std::uint64_t n = m.size();
    check_bulk_size(n);
    sefrin_send(&n, sizeof(n), dst);
    sefrin_send(m.get_buffer(), static_cast<int>(n), dst);
}

obinstream recv_obinstream(int src) {
    std::uint64_t n = 0;
    sefrin_recv(&n, sizeof(n), src);
    // Checked before the length sizes the buffer and is narrowed to int.
    check_bulk_size(n);
    obinstream received(n);
    sefrin_recv(received.data, static_cast<int>(n), src);
    return received;
}
