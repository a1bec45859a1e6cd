// TripletMessageBuffer: one round-2 worker's outgoing and received messages.
#pragma once

#include <vector>

#include "refine/received_triplets.h"
#include "refine/vertex_positions.h"
#include "runtime/records.h"

// Round-2 messages of one worker: outgoing per destination worker, and received per local vertex.
struct TripletMessageBuffer {
    explicit TripletMessageBuffer(int workers) : worker_count(workers), out_messages(workers) {}

    int worker_count;
    std::vector<std::vector<msgpair<int, triplet>>> out_messages;
    VertexPositions vid_to_pos;    // vertex id -> index in the worker's vertices
    ReceivedTriplets in_messages;  // aligned with the worker's vertices
};
