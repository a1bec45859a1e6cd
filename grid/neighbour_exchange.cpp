#include <iostream>

#include "grid/owner_by_id.h"
#include "runtime/stdout_line.h"
#include "grid/str_worker.h"
#include "runtime/all_to_all.h"
#include "runtime/timers.h"
#include "runtime/worker_identity.h"

void STRWorker::nbInfoExchange() {
    const int W = _num_workers;
    const int me = _my_rank;

    // Phase 1: every vertex announces itself once to each worker that holds one of its neighbours.
    reset_timer(TIMER_STEP);
    if (me == 0)
        emit_line(std::cout, "============= Neighbor InfoExchange Phase 1 (send hash_table) =============");
    std::vector<hash_map<int, triplet>> outgoing(static_cast<std::size_t>(W));
    // The own slot never travels, so its bucket count (and order) is free: size it once.
    outgoing[me].reserve(vertices.size());
    // The vertex that last announced itself to each worker: its other neighbours there would only
    // set the same entry again.
    std::vector<std::size_t> announced_by(static_cast<std::size_t>(W), vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const STRVertex* v = vertices[i];
        const int* worker = blk2slv.find(v->blk_id);
        const triplet self{v->id, v->blk_id, worker ? *worker : 0};
        for (const int u : v->nbs) {
            const int d = owner_by_id(u, W);
            if (announced_by[d] == i) continue;
            announced_by[d] = i;
            outgoing[d][v->id] = self;
        }
    }
    std::vector<std::vector<IDTrip>> received(static_cast<std::size_t>(W));
    all_to_all(outgoing, received);
    // The own slot becomes the lookup map.
    hash_map<int, triplet>& known = outgoing[me];
    for (int j = 0; j < W; ++j) {
        if (j == me) continue;
        outgoing[j].release();
        for (const IDTrip& r : received[j]) known[r.id] = r.trip;
        std::vector<IDTrip>().swap(received[j]);
    }
    stop_timer(TIMER_STEP);
    if (me == 0) emit_line(std::cout, stream_text(get_timer(TIMER_STEP), " seconds elapsed"));

    // Phase 2: every neighbour is looked up among the announcements; an unknown one gets zeros.
    reset_timer(TIMER_STEP);
    if (me == 0) emit_line(std::cout, "============= Neighbor InfoExchange Phase 2 =============");
    for (STRVertex* v : vertices) {
        v->nb_info.reserve(v->nb_info.size() + v->nbs.size());
        for (const int u : v->nbs) {
            const triplet* t = known.find(u);
            v->nb_info.push_back(t ? *t : triplet{0, 0, 0});
        }
    }
    stop_timer(TIMER_STEP);
    if (me == 0) emit_line(std::cout, stream_text(get_timer(TIMER_STEP), " seconds elapsed"));
}
