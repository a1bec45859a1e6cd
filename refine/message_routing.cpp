#include "refine/message_routing.h"

void prepare_message_buffer(const std::vector<STR2Vertex*>& vertices, TripletMessageBuffer& buffer) {
    const int n = static_cast<int>(vertices.size());
    buffer.in_messages.resize(n);
    buffer.vid_to_pos.reserve(n);
    for (int k = 0; k < n; ++k) {
        // With symmetric input every neighbour writes back once.
        buffer.in_messages[k].reserve(vertices[k]->edges.size());
        buffer.vid_to_pos[vertices[k]->id] = k;
    }
}

void address_messages(const std::vector<STR2Vertex*>& vertices, int me, std::vector<std::vector<Round2Message>>& slots) {
    std::vector<std::size_t> counts(slots.size(), 0);
    for (const STR2Vertex* v : vertices)
        for (const triplet& entry : v->edges) ++counts[entry.v3];
    for (std::size_t w = 0; w < slots.size(); ++w)
        if (static_cast<int>(w) != me) slots[w].reserve(slots[w].size() + counts[w]);
    for (const STR2Vertex* v : vertices) {
        const triplet sender{v->id, v->new_blk_id, v->wid};
        for (const triplet& entry : v->edges)
            if (entry.v3 != me) slots[entry.v3].push_back(Round2Message{entry.v1, sender});
    }
}

void deliver_messages(const std::vector<STR2Vertex*>& vertices, int me, std::vector<std::vector<Round2Message>>& slots,
                      const hash_map<int, int>& vid_to_pos, std::vector<std::vector<triplet>>& in_messages) {
    auto deliver = [&](int key, const triplet& msg) {
        if (const int* pos = vid_to_pos.find(key)) in_messages[*pos].push_back(msg);
    };
    for (int w = 0; w < static_cast<int>(slots.size()); ++w) {
        if (w == me) {
            for (const STR2Vertex* v : vertices) {
                const triplet sender{v->id, v->new_blk_id, v->wid};
                for (const triplet& entry : v->edges)
                    if (entry.v3 == me) deliver(entry.v1, sender);
            }
        }
        for (const Round2Message& m : slots[w]) deliver(m.key, m.msg);
        std::vector<Round2Message>().swap(slots[w]);
    }
}

void hand_over_messages(const std::vector<STR2Vertex*>& vertices, std::vector<std::vector<triplet>>& in_messages) {
    for (std::size_t k = 0; k < vertices.size(); ++k) {
        vertices[k]->edges.swap(in_messages[k]);
        std::vector<triplet>().swap(in_messages[k]);
    }
}
