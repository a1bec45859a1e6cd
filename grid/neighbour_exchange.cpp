// STRWorker::nbInfoExchange: every vertex learns the block of each neighbour.
#include <vector>

#include "grid/owner_by_id.h"
#include "grid/str_worker.h"
#include "runtime/all_to_all.h"
#include "runtime/id_table.h"
#include "runtime/scoped_timers.h"
#include "runtime/stdout_line.h"
#include "runtime/worker_identity.h"

namespace {
// Vertex id -> block id of the vertex, filled once and then read.
using BlockById = IdTable<IdTableLoad::kThreeQuartersAtMost>;

// Look-ups issued ahead of their use, to overlap their cache misses.
constexpr std::size_t kPrefetchDistance = 16;
constexpr std::size_t kPrefetchVertices = 4;

// The announcements in the order given, a later one of an id replacing an earlier one.
void insert_all(BlockById& known, const std::vector<intpair>& announced) {
    const std::size_t n = announced.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kPrefetchDistance < n) known.prefetch(announced[i + kPrefetchDistance].v1);
        known.assign(announced[i].v1, announced[i].v2);
    }
}

// Phase 1: every vertex announces itself once to each worker that holds one of its neighbours;
// the result holds every announcement that reached this worker.
BlockById announce_blocks(const std::vector<STRVertex*>& vertices) {
    const int workers = _num_workers;
    const int me = _my_rank;
    StepTimer step("", " seconds elapsed");
    master_line("============= Neighbor InfoExchange Phase 1 (send hash_table) =============");
    std::vector<std::vector<intpair>> outgoing(static_cast<std::size_t>(workers));
    // The vertex that last announced itself to each worker: its other neighbours there would only
    // set the same entry again.
    std::vector<std::size_t> announced_by(static_cast<std::size_t>(workers), vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const STRVertex* v = vertices[i];
        for (const int u : v->nbs()) {
            const int d = owner_by_id(u, workers);
            if (announced_by[d] == i) continue;
            announced_by[d] = i;
            outgoing[d].push_back(intpair{v->id, v->blk_id});
        }
    }
    std::vector<std::vector<intpair>> received(static_cast<std::size_t>(workers));
    all_to_all(outgoing, received);
    // Every id lives on one worker, so only a repeated local id meets itself again: its later
    // vertex wins, as the own announcements keep their order.
    std::size_t expected = outgoing[me].size();
    for (int j = 0; j < workers; ++j) expected += received[j].size();
    BlockById known(expected);
    insert_all(known, outgoing[me]);
    for (int j = 0; j < workers; ++j) {
        std::vector<intpair>().swap(outgoing[j]);
        insert_all(known, received[j]);
        std::vector<intpair>().swap(received[j]);
    }
    return known;
}

// Phase 2: every neighbour is looked up among the announcements; an unknown one stays unknown.
void look_up_blocks(const std::vector<STRVertex*>& vertices, const BlockById& known) {
    StepTimer step("", " seconds elapsed");
    master_line("============= Neighbor InfoExchange Phase 2 =============");
    const std::size_t n = vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kPrefetchVertices < n)
            for (const int u : vertices[i + kPrefetchVertices]->nbs()) known.prefetch(u);
        STRVertex* v = vertices[i];
        const ArrayView<const int> nbs = static_cast<const STRVertex*>(v)->nbs();
        const ArrayView<std::uint8_t> info = v->nb_info();
        for (std::size_t k = 0; k < nbs.size(); ++k) {
            const int block = known.find(nbs[k]);
            info[k] = block == BlockById::kNotFound ? STRVertex::kUnknownBlock : static_cast<std::uint8_t>(block);
        }
    }
}
}  // namespace

// A neighbour's worker is the worker of its block on every worker alike, so an announcement is
// the pair (vertex id, block id) and a vertex keeps the block of each neighbour.
void STRWorker::nbInfoExchange() { look_up_blocks(vertices, announce_blocks(vertices)); }
