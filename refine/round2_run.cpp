// STR2Worker::run: round 2 as its list of steps.
#include <algorithm>
#include <string>

#include "refine/block_forming.h"
#include "refine/block_offsets.h"
#include "refine/edge_split.h"
#include "refine/message_routing.h"
#include "refine/str2_worker.h"
#include "refine/vertex_positions.h"
#include "runtime/all_to_all.h"
#include "runtime/flags.h"
#include "runtime/rooted_collectives.h"
#include "runtime/scoped_timers.h"
#include "runtime/stdout_line.h"
#include "runtime/worker_identity.h"
#include "storage/directories_ready.h"
#include "storage/part_file_writer.h"

// The order is binding: superstep1 moves the vertices, so the id index must follow before
// superstep2 delivers by it, and the block ids need their offset before they are sent. The edge
// split runs between the two timed scopes.
bool STR2Worker::run(const WorkerParams& params) {
    if (!directories_ready(params)) return false;
    {
        PhaseTimer load(RoundPhase::kLoad);
        load_graph(own_part_file(params.input_path).c_str());
    }
    const bool ids_repeat = split_superblock_edges();
    {
        PhaseTimer computation(RoundPhase::kComputation);
        superstep1();
        follow_final_order(ids_repeat);
        offset_block_ids();
        superstep2();
        superstep3();
    }
    {
        PhaseTimer dump(RoundPhase::kDump);
        write_part_file(params.output_path);
    }
    return true;
}

bool STR2Worker::split_superblock_edges() {
    form_blocks(vertices, blocks);
    master_line("Splitting in/out-superblock edges ...");
    message_buffer->vid_to_pos = VertexPositions(vertices.size());
    // False from index_positions means that an id occurs more than once, hence the negation.
    const bool ids_repeat = !index_positions(vertices, message_buffer->vid_to_pos);
    split_edges(vertices, blocks, message_buffer->vid_to_pos, in_block_adjacency);
    master_line("In/out-superblock edges split");
    return ids_repeat;
}

void STR2Worker::follow_final_order(bool ids_repeat) {
    // Distinct ids simply follow their vertex; a repeated id must find its last index in the new order.
    if (ids_repeat) {
        // Say an id stands at indices 3 and 8 and the relabeling moves them to 9 and 4: the last
        // one is now 9, but remapping the indexed 8 would give 4.
        index_positions(vertices, message_buffer->vid_to_pos);
    } else {
        message_buffer->vid_to_pos.remap(relabel_moves);
    }
    aim_in_block_entries(vertices, relabel_moves, ids_repeat, message_buffer->vid_to_pos);
    // Swapping with an empty vector gives the memory back, which clear() would not; the call above
    // was the last to need the moves.
    std::vector<int>().swap(relabel_moves);
}

void STR2Worker::offset_block_ids() {
    // The counts and the offsets are empty on every worker but the master.
    std::vector<int> offsets = block_offsets(gather_at_master(num_blocks));
    blk_offset = scatter_from_master(offsets);
    // With an offset of 5, local piece 2 becomes 7. The offset is added in place, so this may run
    // only once per round.
    for (STR2Vertex* v : vertices) v->new_blk_id += blk_offset;
}

void STR2Worker::superstep2() {
    StepTimer step("", " seconds elapsed");
    master_line("=============  Superstep 2: broadcast own new_blk_id =============");
    // Every entry sends one message.
    if (std::any_of(vertices.begin(), vertices.end(), [](const STR2Vertex* v) { return !v->edges.empty(); })) hasMsg();
    address_messages(vertices, _my_rank, message_buffer->out_messages);
    // The exchange works in place: out_messages holds what this worker sends before the call and
    // what it received after it. Every worker must take part, even one with no entries.
    all_to_all(message_buffer->out_messages);
    deliver_messages(vertices, _my_rank, message_buffer->out_messages, message_buffer->vid_to_pos,
                     message_buffer->in_messages);
}

void STR2Worker::superstep3() {
    StepTimer step("", " seconds elapsed");
    master_line("============= Superstep 3: collect \"new_blk_id\"s =============");
    // From here on edges holds what the neighbours sent, which is what toline writes.
    hand_over_messages(vertices, message_buffer->in_messages);
}

void STR2Worker::write_part_file(const std::string& dir) {
    // The texts lie in the order of the input file, not in this one.
    constexpr std::size_t kTextAhead = 16;
    PartFileWriter out(dir, dump_mode == 1);
    for (STR2Block* block : blocks) {
        for (int l = block->begin; l < block->begin + block->size; ++l) {
            // The bound keeps the last 16 vertices from looking past the end: of 100, index 83
            // prefetches 99 and index 84 nothing.
            if (l + kTextAhead < vertices.size()) VertexStore::prefetch_text(*vertices[l + kTextAhead]);
            toline(block, vertices[l], out.next_line());
        }
    }
}
