// The round-2 worker's life, its loader and the breadth-first relabeling step.
#include "refine/str2_worker.h"

#include "line_format/blank_line.h"
#include "refine/block_relabeling.h"
#include "runtime/globals.h"
#include "runtime/scoped_timers.h"
#include "runtime/stdout_line.h"
#include "runtime/worker_identity.h"
#include "storage/load_lines.h"

STR2Worker::STR2Worker() : message_buffer(new TripletMessageBuffer(_num_workers)) {
    global_message_buffer = message_buffer;
}

STR2Worker::~STR2Worker() {
    // The vertices are not deleted here, because their records belong to vertex_store.
    for (STR2Block* block : blocks) delete block;
    // Cleared only if it still names this worker's buffer, so a buffer published later by another
    // worker stays in place.
    if (global_message_buffer == message_buffer) global_message_buffer = nullptr;
    delete message_buffer;
}

void STR2Worker::load_graph(const char* path) {
    input_path = path;
    load_lines(
        path,
        [this](char* line, int length, long long number) {
            // Set before toVertex, which reports an unreadable line by this number.
            input_line_number = static_cast<int>(number);
            if (!is_blank_line(line, static_cast<std::size_t>(length))) vertices.push_back(toVertex(line));
        },
        "a round-1 output line");
    // The path is the caller's pointer and may not outlive the call: run passes the text of a
    // temporary string.
    input_path = "";
    input_line_number = 0;
}

void STR2Worker::superstep1() {
    StepTimer step("", " seconds elapsed");
    master_line("============= Superstep 1: BFS blk-relabeling =============");
    // Fills relabel_moves, which the reordering below needs and run uses again for the id index.
    num_blocks = relabel_blocks(vertices, blocks, in_block_adjacency, num_blocks, relabel_moves);
    in_block_adjacency = InBlockAdjacency();
    // Ordering each block's range by piece moves the records themselves.
    vertex_store.move_into_order(vertices, relabel_moves);
    emit_line(std::cout, stream_text(_my_rank, ": num_blocks=", num_blocks));
}
