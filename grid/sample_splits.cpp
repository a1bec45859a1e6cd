// STRWorker::getSplits: a sample drawn on every worker, cut by the master, the cuts broadcast.
#include <cstdlib>
#include <utility>

#include "grid/sort_tile_cuts.h"
#include "runtime/rooted_collectives.h"
#include "runtime/worker_identity.h"

void STRWorker::getSplits(std::vector<double>& xsplit, std::vector<std::vector<double>>& ysplit) {
    // One draw per local vertex, taken or not, so the sample depends only on the seed and the order.
    std::vector<point> samples;
    for (const STRVertex* v : vertices) {
        const double r = std::rand() / 2147483647.0;
        if (sample_rate >= r) samples.push_back(point{v->x, v->y});
    }

    std::vector<std::vector<point>> gathered = gather_at_master(std::move(samples));
    if (_my_rank == 0) {
        // The master's own samples first, then those of workers 1, 2, ... in order.
        std::vector<point> all = std::move(gathered[0]);
        for (int i = 1; i < _num_workers; ++i) {
            all.insert(all.end(), gathered[i].begin(), gathered[i].end());
            std::vector<point>().swap(gathered[i]);
        }
        cut_sample(all, nx, ny, xsplit, ysplit);
    }
    broadcast_from_master(xsplit);
    broadcast_from_master(ysplit);
}
