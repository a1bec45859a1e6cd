// Round 2's messages: addressed to workers, delivered to vertices, handed over as edges.
#pragma once

#include <vector>

#include "refine/received_triplets.h"
#include "refine/str2_vertex.h"
#include "refine/vertex_positions.h"

using Round2Message = msgpair<int, triplet>;

// Every out-block entry of every vertex, in order, that names another worker in its third field
// becomes one message (neighbour id; id, new_blk_id, wid) in that worker's slot. In-block
// entries, aimed at their neighbour's index (aim_in_block_entries), and entries naming this
// worker `me` stay where they are: deliver_messages reads them from the edges.
void address_messages(const std::vector<STR2Vertex*>& vertices, int me, std::vector<std::vector<Round2Message>>& slots);

// Delivers, worker by worker in ascending order, every message to the received triplets of its
// destination vertex: from the slot of each other worker, and at this worker's own place the
// in-block entries of its own vertices and the others that name it, in the order of the
// vertices and their edges.
// Messages to an id that is no local vertex are dropped. Every slot is left empty.
void deliver_messages(const std::vector<STR2Vertex*>& vertices, int me, std::vector<std::vector<Round2Message>>& slots,
                      const VertexPositions& vid_to_pos, ReceivedTriplets& in_messages);

// Each vertex's edges become what it received, without a copy: they view the received triplets,
// which stay where they are.
void hand_over_messages(const std::vector<STR2Vertex*>& vertices, const ReceivedTriplets& in_messages);
