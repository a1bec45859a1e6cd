#pragma once

#include <vector>

#include "refine/str2_vertex.h"
#include "refine/triplet_message_buffer.h"

using Round2Message = msgpair<int, triplet>;

// One empty received list per vertex, and the position of every vertex id (a repeated id keeps
// its last index).
void prepare_message_buffer(const std::vector<STR2Vertex*>& vertices, TripletMessageBuffer& buffer);

// Every entry of every vertex, in order, becomes one message (id, new_blk_id, wid) to the
// neighbour, put into the slot of the worker that the entry's third field names.
void address_messages(const std::vector<STR2Vertex*>& vertices, std::vector<std::vector<Round2Message>>& slots);

// Hands the messages of every slot, in slot order, to the received list of their destination;
// messages to an id that is no local vertex are dropped. Every slot is left empty.
void deliver_messages(std::vector<std::vector<Round2Message>>& slots, const hash_map<int, int>& vid_to_pos,
                      std::vector<std::vector<triplet>>& in_messages);

// Each vertex's edges become what it received, moved without a copy; the lists are left empty.
void hand_over_messages(const std::vector<STR2Vertex*>& vertices, std::vector<std::vector<triplet>>& in_messages);
