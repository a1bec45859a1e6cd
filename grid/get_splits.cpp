/*
 * Samples the points of the local vertices, gathers the samples at the master and cuts them there
 * into x and y split values for all workers. The master's gather and two broadcasts must pair with
 * the other workers' calls in the same order: samples, xsplit, ysplit.
 */
#include <algorithm>
#include <cstdlib>

#include "grid/sort_tile_splits.h"
#include "runtime/collectives.h"
#include "runtime/worker_identity.h"

void STRWorker::getSplits(std::vector<double>& xsplit, std::vector<std::vector<double>>& ysplit) {
    // One draw per local vertex, taken or not, so the sample depends only on the seed and the order.
    std::vector<point> samples;
    for (const STRVertex* v : vertices) {
        const double r = std::rand() / 2147483647.0;
        if (sample_rate >= r) samples.push_back(point{v->x, v->y});
    }

    if (_my_rank != 0) {
        slaveGather(samples);
        slaveBcast(xsplit);
        slaveBcast(ysplit);
        return;
    }

    std::vector<std::vector<point>> gathered(static_cast<std::size_t>(_num_workers));
    masterGather(gathered);
    for (int i = 1; i < _num_workers; ++i) {
        samples.insert(samples.end(), gathered[i].begin(), gathered[i].end());
        // The swap releases each gathered buffer once copied; clear() would keep its capacity.
        std::vector<point>().swap(gathered[i]);
    }
    std::sort(samples.begin(), samples.end(), x_less());
    sort_tile_cuts(samples, nx, ny, xsplit, ysplit);
    masterBcast(xsplit);
    masterBcast(ysplit);
}
