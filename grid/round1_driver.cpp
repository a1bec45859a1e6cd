/*
 * Takes one worker through round 1, from its share of the input files to its own part file.
 * Vertices first move to the worker their id names, get a block from the sampled cuts, learn the
 * blocks of their neighbours, and then move again to the worker chosen for their block. The steps
 * communicate, so all workers must reach them in the same order. The vertices list, their blk_id
 * and blk2slv carry the state from step to step, and each step relies on what the earlier ones
 * left there.
 */
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "grid/block_id.h"
#include "grid/owner_by_id.h"
#include "grid/redistribute.h"
#include "runtime/stdout_line.h"
#include "grid/str_worker.h"
#include "runtime/collectives.h"
#include "runtime/timers.h"
#include "runtime/worker_identity.h"
#include "storage/buffered_writer.h"
#include "storage/cluster_access.h"
#include "storage/directories_ready.h"
#include "storage/dispatch.h"

namespace {

// "name = [v1 v2 ]", each value in the stream's default format.
void print_values(const std::string& name, const std::vector<double>& values) {
    std::ostringstream line;
    line << name << " = [";
    for (double v : values) line << v << " ";
    line << "]";
    emit_line(std::cout, line.str());
}

// Ascending block id in two linear passes (a counting sort); block ids lie in 0..blocks-1 and
// the order inside one block is free.
void group_by_block(std::vector<STRVertex*>& vertices, int blocks) {
    // Counts are stored one place up, so that the running sum turns starts[b] into the first slot
    // of block b: block ids 1, 0, 1 give counts 0, 1, 2 and then starts 0, 1, 3.
    std::vector<std::size_t> starts(static_cast<std::size_t>(blocks) + 1, 0);
    for (const STRVertex* v : vertices) ++starts[static_cast<std::size_t>(v->blk_id) + 1];
    for (int b = 0; b < blocks; ++b) starts[b + 1] += starts[b];
    std::vector<STRVertex*> grouped(vertices.size());
    // The increment makes starts[b] the next free slot of its block, so the array no longer holds
    // the block starts after this loop.
    for (STRVertex* v : vertices) grouped[starts[v->blk_id]++] = v;
    vertices.swap(grouped);
}

}  // namespace

bool STRWorker::run(const WorkerParams& params) {
    const int W = _num_workers;
    const int me = _my_rank;

    if (!directories_ready(params)) return false;

    init_timers();
    reset_timer(TIMER_PHASE);

    if (me == 0) {
        std::vector<std::vector<std::string>>* assignment = params.locality_dispatch
                                                                ? dispatchLocality(params.input_path.c_str())
                                                                : dispatchRan(params.input_path.c_str());
        // The lists are sent before the master loads its own, list 0, so the other workers need
        // not wait for that load.
        masterScatter(*assignment);
        for (const std::string& path : (*assignment)[0]) load_graph(path.c_str());
        delete assignment;
    } else {
        std::vector<std::string> files;
        slaveScatter(files);
        for (const std::string& path : files) load_graph(path.c_str());
    }

    // nbInfoExchange addresses a neighbour's worker through owner_by_id, which holds only once
    // every vertex sits on the worker of its id.
    redistribute(vertices, [W](const STRVertex* v) { return owner_by_id(v->id, W); }, vertex_wire::by_id);

    stop_timer(TIMER_PHASE);
    print_phase_total("Load Time", TIMER_PHASE);
    init_timers();
    reset_timer(TIMER_PHASE);

    std::vector<double> xsplit;
    std::vector<std::vector<double>> ysplit(static_cast<std::size_t>(nx));
    getSplits(xsplit, ysplit);
    if (me == 0) {
        print_values("xsplit", xsplit);
        for (int j = 0; j < nx; ++j) print_values(stream_text("ysplit[", j, "]"), ysplit[j]);
    }

    for (STRVertex* v : vertices) v->blk_id = block_id(v->x, v->y, xsplit, ysplit, nx, ny);

    if (me == 0) emit_line(std::cout, "============ GREEDY blk2slv ASSIGNMENT ============");
    reset_timer(TIMER_STEP);
    greedy_assign();
    stop_timer(TIMER_STEP);
    if (me == 0) {
        emit_line(std::cout, "============ GREEDY blk2slv DONE ============");
        emit_line(std::cout, stream_text("Time elapsed: ", get_timer(TIMER_STEP), " seconds"));
    }

    // Needs blk_id set and the vertices still placed by id, so it must come after block_id and
    // before the move by block.
    nbInfoExchange();

    if (me == 0) emit_line(std::cout, "SYNC VERTICES ......");
    reset_timer(TIMER_STEP);
    const hash_map<int, int>& placement = blk2slv;
    redistribute(vertices, [&placement](const STRVertex* v) {
        // A block without an entry goes to worker 0, the same fallback that toline prints for a
        // neighbour's block.
        const int* worker = placement.find(v->blk_id);
        return worker ? *worker : 0;
    }, vertex_wire::by_block);
    group_by_block(vertices, nx * ny);
    stop_timer(TIMER_STEP);
    if (me == 0) emit_line(std::cout, stream_text("SYNC done in ", get_timer(TIMER_STEP), " seconds"));

    stop_timer(TIMER_PHASE);
    print_computation_totals();

    reset_timer(TIMER_PHASE);
    const std::string part_path = params.output_path + "/part_" + std::to_string(me);
    hdfsFS fs = getHdfsFS();
    {
        // The inner scope destroys the writer before hdfsDisconnect, while the file system handle
        // it was given is still connected.
        BufferedWriter writer(part_path.c_str(), fs);
        // Grouped by block, the vertices lie scattered in memory: fetch each one ahead of its line.
        constexpr std::size_t AHEAD = 8;
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            // The bound keeps the index inside the list, so the last eight vertices are written
            // with nothing left to fetch. A prefetch is only a hint and does not fault, so the
            // second address may lie beyond a small vertex.
            if (i + AHEAD < vertices.size()) {
                const char* next = reinterpret_cast<const char*>(vertices[i + AHEAD]);
                __builtin_prefetch(next);
                __builtin_prefetch(next + 64);
            }
            writer.check();
            toline(vertices[i], writer);
        }
    }
    hdfsDisconnect(fs);
    stop_timer(TIMER_PHASE);
    print_phase_total("Dump Time", TIMER_PHASE);
    return true;
}
