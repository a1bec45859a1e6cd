// The master and slave halves of gather, scatter and broadcast.
#pragma once

// Master/slave collectives rooted at worker 0. Each call is two MPI collectives: the byte counts
// as MPI_INT, then the bytes as MPI_CHAR. The master's own slot carries no bytes: a gather
// leaves it as it was and a scatter does not send it.

#include <mpi.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "runtime/codec.h"
#include "runtime/timers.h"
#include "runtime/worker_identity.h"

namespace collectives_detail {
// Byte counts and displacements of all workers are 32-bit: their sum must stay below 2^31.
inline void check_total(std::int64_t total) {
    // Compared in 64 bits, before callers narrow the total to the int that MPI takes; a total of
    // exactly INT_MAX still passes.
    if (total > INT_MAX)
        fatal_error("Gather or scatter of %lld bytes is too large (limit %d bytes)!\n", static_cast<long long>(total),
                    INT_MAX);
}
}  // namespace collectives_detail

// Runs on worker 0 while every other worker is in slaveGather. parts needs an element for each
// worker, since worker i's bytes are decoded into parts[i].
template <class T>
void masterGather(std::vector<T>& parts) {
    start_timer(TIMER_COMM);
    const int n = _num_workers;
    int own_count = 0;
    int* counts = new int[n];
    int* displs = new int[n];
    start_timer(TIMER_TRANSFER);
    MPI_Gather(&own_count, 1, MPI_INT, counts, 1, MPI_INT, 0, MPI_COMM_WORLD);
    stop_timer(TIMER_TRANSFER);
    std::int64_t total = 0;
    for (int i = 0; i < n; ++i) {
        // Checked before the cast, so a displacement never wraps. Counts of 0, 10 and 5 give
        // displacements 0, 0 and 10 and a total of 15.
        collectives_detail::check_total(total);
        displs[i] = static_cast<int>(total);
        total += counts[i];
    }
    // The loop checks the sum only before adding each count, so the last addition is checked here,
    // before the total sizes the buffer.
    collectives_detail::check_total(total);
    obinstream in(static_cast<std::size_t>(total));
    start_timer(TIMER_TRANSFER);
    MPI_Gatherv(nullptr, own_count, MPI_CHAR, in.data, counts, displs, MPI_CHAR, 0, MPI_COMM_WORLD);
    stop_timer(TIMER_TRANSFER);
    start_timer(TIMER_SERIALIZE);
    // The displacements leave no gaps, so one stream reads the parts in rank order. Each read must
    // consume exactly what that worker wrote, or all later parts are decoded from the wrong place.
    for (int i = 0; i < n; ++i) {
        if (i == _my_rank) continue;
        in >> parts[i];
    }
    stop_timer(TIMER_SERIALIZE);
    delete[] counts;
    delete[] displs;
    stop_timer(TIMER_COMM);
}

template <class T>
void slaveGather(T& part) {
    start_timer(TIMER_COMM);
    start_timer(TIMER_SERIALIZE);
    ibinstream out;
    out << part;
    check_bulk_size(out.size());
    int count = static_cast<int>(out.size());
    stop_timer(TIMER_SERIALIZE);
    start_timer(TIMER_TRANSFER);
    // The count goes first because the master needs it to lay out its buffer. The receive
    // arguments are null, as MPI reads them only at the root.
    MPI_Gather(&count, 1, MPI_INT, nullptr, 1, MPI_INT, 0, MPI_COMM_WORLD);
    stop_timer(TIMER_TRANSFER);
    start_timer(TIMER_TRANSFER);
    MPI_Gatherv(out.get_buffer(), count, MPI_CHAR, nullptr, nullptr, nullptr, MPI_CHAR, 0, MPI_COMM_WORLD);
    stop_timer(TIMER_TRANSFER);
    stop_timer(TIMER_COMM);
}

// Serialises the parts back to back into one stream and sends each worker its slice; the
// counterpart is slaveScatter. parts needs an element for each worker.
template <class T>
void masterScatter(std::vector<T>& parts) {
    start_timer(TIMER_COMM);
    const int n = _num_workers;
    int* counts = new int[n];
    int* displs = new int[n];
    ibinstream out;
    start_timer(TIMER_SERIALIZE);
    for (int i = 0; i < n; ++i) {
        const std::size_t before = out.size();
        // Skipping the own slot leaves the stream's size unchanged, so its count becomes 0.
        if (i != _my_rank) out << parts[i];
        // The size checked is the running total, which bounds both this count and the
        // displacements summed later in int.
        collectives_detail::check_total(static_cast<std::int64_t>(out.size()));
        counts[i] = static_cast<int>(out.size() - before);
    }
    stop_timer(TIMER_SERIALIZE);
    int own_count = 0;
    start_timer(TIMER_TRANSFER);
    MPI_Scatter(counts, 1, MPI_INT, &own_count, 1, MPI_INT, 0, MPI_COMM_WORLD);
    stop_timer(TIMER_TRANSFER);
    displs[0] = 0;
    // Running sum of the counts: 0, 10 and 5 bytes start at 0, 0 and 10, just where the loop above
    // wrote them.
    for (int i = 1; i < n; ++i) displs[i] = displs[i - 1] + counts[i - 1];
    start_timer(TIMER_TRANSFER);
    MPI_Scatterv(out.get_buffer(), counts, displs, MPI_CHAR, nullptr, own_count, MPI_CHAR, 0, MPI_COMM_WORLD);
    stop_timer(TIMER_TRANSFER);
    delete[] counts;
    delete[] displs;
    stop_timer(TIMER_COMM);
}

template <class T>
void slaveScatter(T& part) {
    start_timer(TIMER_COMM);
    start_timer(TIMER_TRANSFER);
    int count = 0;
    // Must come before the buffer is made, as only the master knows how many bytes this worker
    // gets.
    MPI_Scatter(nullptr, 1, MPI_INT, &count, 1, MPI_INT, 0, MPI_COMM_WORLD);
    obinstream in(static_cast<std::size_t>(count));
    MPI_Scatterv(nullptr, nullptr, nullptr, MPI_CHAR, in.data, count, MPI_CHAR, 0, MPI_COMM_WORLD);
    stop_timer(TIMER_TRANSFER);
    start_timer(TIMER_SERIALIZE);
    in >> part;
    stop_timer(TIMER_SERIALIZE);
    stop_timer(TIMER_COMM);
}

// The value is serialised once and the same bytes go to all workers, each of which must be in
// slaveBcast. The master's own value is only read from.
template <class T>
void masterBcast(T& value) {
    start_timer(TIMER_COMM);
    start_timer(TIMER_SERIALIZE);
    ibinstream out;
    out << value;
    check_bulk_size(out.size());
    int count = static_cast<int>(out.size());
    stop_timer(TIMER_SERIALIZE);
    start_timer(TIMER_TRANSFER);
    MPI_Bcast(&count, 1, MPI_INT, 0, MPI_COMM_WORLD);
    MPI_Bcast(out.get_buffer(), count, MPI_CHAR, 0, MPI_COMM_WORLD);
    stop_timer(TIMER_TRANSFER);
    stop_timer(TIMER_COMM);
}

template <class T>
void slaveBcast(T& value) {
    start_timer(TIMER_COMM);
    start_timer(TIMER_TRANSFER);
    int count = 0;
    // Both broadcasts must run in the master's order, count then bytes, because MPI matches
    // collectives by call order.
    MPI_Bcast(&count, 1, MPI_INT, 0, MPI_COMM_WORLD);
    stop_timer(TIMER_TRANSFER);
    start_timer(TIMER_TRANSFER);
    obinstream in(static_cast<std::size_t>(count));
    MPI_Bcast(in.data, count, MPI_CHAR, 0, MPI_COMM_WORLD);
    stop_timer(TIMER_TRANSFER);
    start_timer(TIMER_SERIALIZE);
    in >> value;
    stop_timer(TIMER_SERIALIZE);
    stop_timer(TIMER_COMM);
}
