// STRWorker::run: round 1 as its list of steps.
#include <sstream>
#include <string>

#include "grid/block_id.h"
#include "grid/owner_by_id.h"
#include "grid/redistribute.h"
#include "grid/str_worker.h"
#include "runtime/rooted_collectives.h"
#include "runtime/scoped_timers.h"
#include "runtime/stdout_line.h"
#include "runtime/worker_identity.h"
#include "storage/directories_ready.h"
#include "storage/dispatch.h"
#include "storage/part_file_writer.h"

namespace {

// "name = [v1 v2 ]", each value in the stream's default format.
void print_values(const std::string& name, const std::vector<double>& values) {
    std::ostringstream line;
    line << name << " = [";
    for (double v : values) line << v << " ";
    line << "]";
    master_line(line.str());
}

// Ascending block id in two linear passes (a counting sort); block ids lie in 0..blocks-1 and
// the order inside one block is free.
void group_by_block(std::vector<STRVertex*>& vertices, int blocks) {
    // One slot more than there are blocks, as each count goes one place up: blocks of 2, 0 and 3
    // vertices give starts 0, 2, 2, 5, and the empty block takes no room.
    std::vector<std::size_t> starts(static_cast<std::size_t>(blocks) + 1, 0);
    for (const STRVertex* v : vertices) ++starts[static_cast<std::size_t>(v->blk_id) + 1];
    for (int b = 0; b < blocks; ++b) starts[b + 1] += starts[b];
    std::vector<STRVertex*> grouped(vertices.size());
    // Each placement advances its block's start to the next free slot, so starts is used up here.
    for (STRVertex* v : vertices) grouped[starts[v->blk_id]++] = v;
    vertices.swap(grouped);
}

}  // namespace

bool STRWorker::run(const WorkerParams& params) {
    if (!directories_ready(params)) return false;
    {
        // Each phase has its own braces, so its timer is destroyed before the next phase begins.
        PhaseTimer load(RoundPhase::kLoad);
        load_assigned_files(params);
        spread_by_id();
    }
    {
        PhaseTimer computation(RoundPhase::kComputation);
        // The order matters: the assignment counts the blk_id values set by the cut, and the
        // neighbour exchange finds vertices through owner_by_id, so it must run before the move by
        // block ends that placement.
        cut_into_blocks();
        assign_blocks_to_workers();
        nbInfoExchange();
        move_to_block_workers();
    }
    {
        PhaseTimer dump(RoundPhase::kDump);
        write_part_file(params.output_path);
    }
    return true;
}

void STRWorker::load_assigned_files(const WorkerParams& params) {
    std::vector<std::vector<std::string>> assignment;
    if (_my_rank == 0) {
        std::vector<std::vector<std::string>>* lists = params.locality_dispatch
                                                           ? dispatchLocality(params.input_path.c_str())
                                                           : dispatchRan(params.input_path.c_str());
        // The swap takes over the lists, and the delete then frees the vector that the dispatcher
        // handed over. The other ranks pass an empty assignment to the scatter, which all ranks
        // must call.
        assignment.swap(*lists);
        delete lists;
    }
    for (const std::string& path : scatter_from_master(assignment)) load_graph(path.c_str());
}

void STRWorker::spread_by_id() {
    const int workers = _num_workers;
    redistribute(
        vertices, [workers](const STRVertex* v) { return owner_by_id(v->id, workers); }, VertexWire::kById);
}

void STRWorker::cut_into_blocks() {
    std::vector<double> xsplit;
    std::vector<std::vector<double>> ysplit(static_cast<std::size_t>(nx));
    getSplits(xsplit, ysplit);
    if (_my_rank == 0) {
        print_values("xsplit", xsplit);
        for (int j = 0; j < nx; ++j) print_values(stream_text("ysplit[", j, "]"), ysplit[j]);
    }
    // With nx = 3, ny = 2 and x cuts 3 and 7, x = 5 falls in column 1; if that column's only y cut
    // is 2, y = 9 falls in the last row, 1, and the block is 1 * 2 + 1 = 3.
    for (STRVertex* v : vertices) v->blk_id = block_id(v->x, v->y, xsplit, ysplit, nx, ny);
}

void STRWorker::assign_blocks_to_workers() {
    master_line("============ GREEDY blk2slv ASSIGNMENT ============");
    // Declared before the call so that its lifetime spans the whole assignment and ends on return.
    StepTimer step("============ GREEDY blk2slv DONE ============", "Time elapsed: ", " seconds");
    greedy_assign();
}

void STRWorker::move_to_block_workers() {
    master_line("SYNC VERTICES ......");
    StepTimer step("SYNC done in ", " seconds");
    const hash_map<int, int>& placement = blk2slv;
    redistribute(
        vertices,
        [&placement](const STRVertex* v) {
            // find gives null for a block without a placement; such a vertex goes to worker 0.
            const int* worker = placement.find(v->blk_id);
            return worker ? *worker : 0;
        },
        VertexWire::kByBlock);
    // The move leaves the vertices in sender order with blocks mixed; grouping makes each block
    // one contiguous run in the part file.
    group_by_block(vertices, nx * ny);
}

void STRWorker::write_part_file(const std::string& dir) {
    PartFileWriter out(dir);
    // Grouped by block, the vertices lie scattered in memory: fetch each one ahead of its line.
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        // Guards the index: with 10 vertices, only i = 0 and 1 fetch ahead. The two hints cover
        // the start of the vertex and the bytes from offset 64.
        if (i + kAhead < vertices.size()) {
            const char* next = reinterpret_cast<const char*>(vertices[i + kAhead]);
            __builtin_prefetch(next);
            __builtin_prefetch(next + 64);
        }
        toline(vertices[i], out.next_line());
    }
}
