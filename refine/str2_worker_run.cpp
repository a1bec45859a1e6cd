/*
 * Carries out the whole round in a single function: it loads the worker's part, splits the blocks
 * into pieces, numbers these over all workers, exchanges the new block ids and writes the result.
 * The id index in message_buffer ties the steps together: the edge split uses it, it is brought in
 * line with the order superstep1 leaves, and delivery then finds vertices by it. Workers meet in
 * the gather, the scatter and the message exchange, so they must all reach these in the same
 * order.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include "refine/block_forming.h"
#include "refine/block_offsets.h"
#include "refine/edge_split.h"
#include "refine/message_routing.h"
#include "refine/vertex_positions.h"
#include "runtime/stdout_line.h"
#include "refine/str2_worker.h"
#include "runtime/all_to_all.h"
#include "runtime/collectives.h"
#include "runtime/flags.h"
#include "runtime/timers.h"
#include "runtime/worker_identity.h"
#include "storage/cluster_access.h"
#include "storage/directories_ready.h"

namespace {

void print_progress(const char* text) {
    if (_my_rank == 0) emit_line(std::cout, text);
}

void print_step_time() {
    if (_my_rank == 0) emit_line(std::cout, stream_text(get_timer(TIMER_STEP), " seconds elapsed"));
}

std::string own_part(const std::string& dir) { return dir + "/part_" + std::to_string(_my_rank); }

}  // namespace

bool STR2Worker::run(const WorkerParams& params) {
    if (!directories_ready(params)) return false;

    init_timers();
    reset_timer(TIMER_PHASE);
    load_graph(own_part(params.input_path).c_str());
    stop_timer(TIMER_PHASE);
    print_phase_total("Load Time", TIMER_PHASE);

    form_blocks(vertices, blocks);
    print_progress("Splitting in/out-superblock edges ...");
    message_buffer->vid_to_pos = IdIndex(vertices.size());
    const bool ids_repeat = !index_positions(vertices, message_buffer->vid_to_pos);
    split_edges(vertices, blocks, message_buffer->vid_to_pos, in_block_adjacency);
    print_progress("In/out-superblock edges split");

    init_timers();
    reset_timer(TIMER_PHASE);
    superstep1();

    // The order of vertices is final from here on. Distinct ids simply follow their vertex; a
    // repeated id must find its last index in the new order.
    if (ids_repeat) {
        // The index answers with one place per id. If copies at 0 and 6 move to 7 and 2, a remap
        // would answer 2 although the last copy is now at 7.
        index_positions(vertices, message_buffer->vid_to_pos);
    } else {
        message_buffer->vid_to_pos.remap(relabel_moves);
    }
    aim_in_block_entries(vertices, relabel_moves, ids_repeat, message_buffer->vid_to_pos);
    std::vector<int>().swap(relabel_moves);

    if (_my_rank != 0) {
        // Gather comes before scatter, as in the master's branch; with the two swapped here, both
        // sides would wait for each other.
        slaveGather(num_blocks);
        slaveScatter(blk_offset);
    } else {
        std::vector<int> counts(_num_workers, 0);
        masterGather(counts);
        // The master's own count is filled in by hand after the gather, and its own offset is read
        // directly from the list.
        counts[0] = num_blocks;
        std::vector<int> offsets = block_offsets(counts);
        blk_offset = offsets[0];
        masterScatter(offsets);
    }
    // A piece numbered 1 locally becomes 13 when the offset is 12. This has to happen before
    // address_messages, or neighbours would be told local numbers.
    for (STR2Vertex* v : vertices) v->new_blk_id += blk_offset;

    reset_timer(TIMER_STEP);
    print_progress("=============  Superstep 2: broadcast own new_blk_id =============");
    // Every entry sends one message.
    if (std::any_of(vertices.begin(), vertices.end(), [](const STR2Vertex* v) { return !v->edges.empty(); })) hasMsg();
    address_messages(vertices, _my_rank, message_buffer->out_messages);
    all_to_all(message_buffer->out_messages);
    // After the exchange out_messages holds the received triplets, and they are delivered from
    // there.
    deliver_messages(vertices, _my_rank, message_buffer->out_messages, message_buffer->vid_to_pos,
                     message_buffer->in_messages);
    stop_timer(TIMER_STEP);
    print_step_time();

    reset_timer(TIMER_STEP);
    print_progress("============= Superstep 3: collect \"new_blk_id\"s =============");
    hand_over_messages(vertices, message_buffer->in_messages);
    stop_timer(TIMER_STEP);
    print_step_time();

    stop_timer(TIMER_PHASE);
    print_computation_totals();

    reset_timer(TIMER_PHASE);
    hdfsFS fs = getHdfsFS();
    {
        const std::string path = own_part(params.output_path);
        auto write_blocks = [this](BufferedWriter& writer) {
            for (STR2Block* block : blocks) {
                for (int l = block->begin; l < block->begin + block->size; ++l) {
                    writer.check();
                    toline(block, vertices[l], writer);
                }
            }
        };
        if (dump_mode == 1) {
            BufferedWriter writer(params.output_path.c_str(), fs, _my_rank);
            write_blocks(writer);
        } else {
            BufferedWriter writer(path.c_str(), fs);
            write_blocks(writer);
        }
    }
    // Both writers are given fs and are destroyed at the end of their branch, so neither is left
    // when the connection closes.
    hdfsDisconnect(fs);
    stop_timer(TIMER_PHASE);
    print_phase_total("Dump Time", TIMER_PHASE);
    return true;
}
