// Gather at, scatter from and broadcast from the master, called alike by every worker.
#pragma once

// The collective steps rooted at the master, called alike by every worker: each is the master's
// or the slave's half of one pair of collectives, so the MPI calls and the timer charges are those
// of the pair.

#include <cstddef>
#include <utility>
#include <vector>

#include "runtime/collectives.h"
#include "runtime/worker_identity.h"

// On the master: every worker's value by worker number, its own in slot 0. Every other worker
// sends its value and gets an empty vector.
template <class T>
std::vector<T> gather_at_master(T value) {
    if (_my_rank != 0) {
        slaveGather(value);
        return {};
    }
    std::vector<T> parts(static_cast<std::size_t>(_num_workers));
    masterGather(parts);
    parts[0] = std::move(value);
    return parts;
}

// Worker i's slot of the master's `parts`, which only the master reads; the master takes its
// own slot 0 out of `parts`.
template <class T>
T scatter_from_master(std::vector<T>& parts) {
    if (_my_rank != 0) {
        T part{};
        slaveScatter(part);
        return part;
    }
    masterScatter(parts);
    return std::move(parts[0]);
}

// The master's `value` replaces (a vector) or merges into (a map) every other worker's.
template <class T>
void broadcast_from_master(T& value) {
    if (_my_rank == 0) {
        masterBcast(value);
    } else {
        slaveBcast(value);
    }
}
