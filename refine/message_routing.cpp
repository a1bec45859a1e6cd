// Addressing, delivering and handing over round 2's messages.
#include "refine/message_routing.h"

namespace {

constexpr std::size_t kLookAhead = 16;

// Calls deliver(index, triplet) for every message whose key is a local vertex, in the order of
// arrival (see deliver_messages).
template <class Deliver>
void for_each_arrival(const std::vector<STR2Vertex*>& vertices, int me,
                      const std::vector<std::vector<Round2Message>>& slots, const VertexPositions& vid_to_pos,
                      Deliver deliver) {
    // A key without a local vertex gives -1 and is skipped here, so the counting and the putting
    // pass drop the same messages.
    auto deliver_to = [&](int key, const triplet& msg) {
        const int pos = vid_to_pos.find(key);
        if (pos >= 0) deliver(pos, msg);
    };
    for (int w = 0; w < static_cast<int>(slots.size()); ++w) {
        if (w == me) {
            for (const STR2Vertex* v : vertices) {
                const triplet sender{v->id, v->new_blk_id, v->wid};
                const ArrayView<triplet> edges = v->edges;
                const std::size_t in_block = static_cast<std::size_t>(v->split + 1);
                // The third field of an in-block entry is already the neighbour's index, so no
                // lookup is needed; aim_in_block_entries must have run before.
                for (std::size_t j = 0; j < in_block; ++j) deliver(edges[j].v3, sender);
                for (std::size_t j = in_block; j < edges.size(); ++j)
                    if (edges[j].v3 == me) deliver_to(edges[j].v1, sender);
            }
        }
        // The keys arrive in no useful order: their slots in the index are asked for ahead.
        const std::vector<Round2Message>& slot = slots[w];
        for (std::size_t k = 0; k < slot.size(); ++k) {
            if (k + kLookAhead < slot.size()) vid_to_pos.prefetch(slot[k + kLookAhead].key);
            deliver_to(slot[k].key, slot[k].msg);
        }
    }
}

}  // namespace

void address_messages(const std::vector<STR2Vertex*>& vertices, int me,
                      std::vector<std::vector<Round2Message>>& slots) {
    // The entries behind split: with split 1 and five edges, those at 2 to 4; with split -1, all
    // of them.
    auto out_block = [](const STR2Vertex* v) {
        const std::size_t in_block = static_cast<std::size_t>(v->split + 1);
        return ArrayView<triplet>(v->edges.begin() + in_block, v->edges.size() - in_block);
    };
    // Counting first lets each slot be reserved at its final size, so the pushes below never
    // reallocate. The count for me is taken too but not used, as those entries are not sent.
    std::vector<std::size_t> counts(slots.size(), 0);
    for (const STR2Vertex* v : vertices)
        for (const triplet& entry : out_block(v)) ++counts[entry.v3];
    for (std::size_t w = 0; w < slots.size(); ++w)
        if (static_cast<int>(w) != me) slots[w].reserve(slots[w].size() + counts[w]);
    for (const STR2Vertex* v : vertices) {
        const triplet sender{v->id, v->new_blk_id, v->wid};
        for (const triplet& entry : out_block(v))
            if (entry.v3 != me) slots[entry.v3].push_back(Round2Message{entry.v1, sender});
    }
}

void deliver_messages(const std::vector<STR2Vertex*>& vertices, int me, std::vector<std::vector<Round2Message>>& slots,
                      const VertexPositions& vid_to_pos, ReceivedTriplets& in_messages) {
    in_messages.start_counting(vertices.size());
    // Two identical walks: the first only counts what each vertex receives, the second stores it.
    // Vertices, edges and slots must not change in between, or the counts would no longer match
    // what is put.
    for_each_arrival(vertices, me, slots, vid_to_pos, [&](int pos, const triplet&) { in_messages.count(pos); });
    in_messages.start_putting();
    for_each_arrival(vertices, me, slots, vid_to_pos, [&](int pos, const triplet& msg) { in_messages.put(pos, msg); });
    // Swapping with an empty temporary also frees the slot's memory, which clear() would keep. It
    // has to wait until here because both walks read the slots.
    for (std::vector<Round2Message>& slot : slots) std::vector<Round2Message>().swap(slot);
}

// Runs after deliver_messages, which still reads the old edges for this worker's own messages.
// From here on in_messages has to outlive every use of the edges and stay unchanged.
void hand_over_messages(const std::vector<STR2Vertex*>& vertices, const ReceivedTriplets& in_messages) {
    for (std::size_t k = 0; k < vertices.size(); ++k) vertices[k]->edges = in_messages.of(k);
}
