#include "refine/str2_worker.h"

#include "refine/block_relabeling.h"
#include "refine/part_line.h"
#include "runtime/stdout_line.h"
#include "runtime/globals.h"
#include "runtime/timers.h"
#include "runtime/worker_identity.h"
#include "storage/cluster_access.h"
#include "storage/line_reader.h"

STR2Worker::STR2Worker() : message_buffer(new TripletMessageBuffer(_num_workers)) {
    global_message_buffer = message_buffer;
}

STR2Worker::~STR2Worker() {
    for (STR2Block* block : blocks) delete block;
    if (global_message_buffer == message_buffer) global_message_buffer = nullptr;
    delete message_buffer;
}

void STR2Worker::load_graph(const char* path) {
    hdfsFS fs = getHdfsFS();
    hdfsFile file = getRHandle(path, fs);
    LineReader reader(fs, file);
    input_path = path;
    input_line_number = 0;
    for (char* line = reader.getLine(); line != nullptr; line = reader.getLine()) {
        ++input_line_number;
        if (is_blank_line(line, static_cast<std::size_t>(reader.line_len))) continue;
        line[reader.line_len] = '\0';
        vertices.push_back(toVertex(line));
    }
    input_path = "";
    input_line_number = 0;
    hdfsCloseFile(fs, file);
    hdfsDisconnect(fs);
    emit_line(std::cout, stream_text("Worker ", _my_rank, ": \"", path, "\" loaded"));
}

void STR2Worker::superstep1() {
    reset_timer(TIMER_STEP);
    if (_my_rank == 0) emit_line(std::cout, "============= Superstep 1: BFS blk-relabeling =============");
    num_blocks = relabel_blocks(vertices, blocks, in_block_adjacency, num_blocks, relabel_moves);
    in_block_adjacency = InBlockAdjacency();
    // Ordering each block's range by piece moves the records themselves.
    vertex_store.move_into_order(vertices, relabel_moves);
    emit_line(std::cout, stream_text(_my_rank, ": num_blocks=", num_blocks));
    stop_timer(TIMER_STEP);
    if (_my_rank == 0) emit_line(std::cout, stream_text(get_timer(TIMER_STEP), " seconds elapsed"));
}
