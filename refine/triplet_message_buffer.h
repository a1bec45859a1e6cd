#pragma once

#include <vector>

#include "runtime/id_table.h"
#include "refine/received_triplets.h"
#include "runtime/records.h"

// Round-2 messages of one worker: outgoing per destination worker, and received per local vertex.
struct TripletMessageBuffer {
    explicit TripletMessageBuffer(int workers) : worker_count(workers), out_messages(workers) {}

    int worker_count;
    std::vector<std::vector<msgpair<int, triplet>>> out_messages;
    IdTable vid_to_pos;            // vertex id -> index in the worker's vertices
    ReceivedTriplets in_messages;  // aligned with the worker's vertices
};
