// STR2Worker: the round-2 worker, its vertices, blocks and message buffer, and its steps.
#pragma once

#include <string>
#include <vector>

#include "refine/in_block_adjacency.h"
#include "refine/str2_block.h"
#include "refine/str2_vertex.h"
#include "refine/triplet_message_buffer.h"
#include "refine/vertex_store.h"
#include "runtime/worker_params.h"
#include "storage/buffered_writer.h"

// Round 2 on one worker: reads back its round-1 part file, splits every block into its
// connected pieces, numbers the pieces over all workers, tells every neighbour the new block
// ids and writes the round-2 part file. Owns its vertices (in vertex_store), blocks and message
// buffer.
class STR2Worker {
public:
    // Orders vertices by new block id alone. Not used by the job; part of the round-2 worker.
    struct strblk_less {
        bool operator()(const STR2Vertex* a, const STR2Vertex* b) const { return a->new_blk_id < b->new_blk_id; }
    };

    // Creates the message buffer and publishes it in global_message_buffer; needs init_workers.
    STR2Worker();
    STR2Worker(const STR2Worker&) = delete;
    STR2Worker& operator=(const STR2Worker&) = delete;
    virtual ~STR2Worker();

    // One new vertex from one line of a round-1 part file, which it cuts in place.
    virtual STR2Vertex* toVertex(char* line) = 0;
    // Appends the vertex's round-2 line to the writer's buffer.
    virtual void toline(STR2Block* block, STR2Vertex* v, BufferedWriter& writer) = 0;

    // The whole round, on every worker in lock-step. False when the master's directory check
    // refused the run; every worker then returns at once, having loaded and written nothing.
    bool run(const WorkerParams& params);
    void superstep1();
    void load_graph(const char* path);

    std::vector<STR2Vertex*> vertices;
    TripletMessageBuffer* message_buffer;
    std::vector<STR2Block*> blocks;
    int dump_mode = 0;  // 1: rolling part files "part_%d_%d"; otherwise one file per worker
    int num_blocks = 0;
    int blk_offset = 0;

protected:
    // What `vertices` point at: toVertex makes its records here.
    VertexStore vertex_store;
    // What the edge split leaves for superstep1's search, given back once it is done.
    InBlockAdjacency in_block_adjacency;
    // Where superstep1 moved each vertex: index before -> index after.
    std::vector<int> relabel_moves;
    // The file and 1-based line that load_graph is reading, for the message about a line that
    // cannot be read.
    const char* input_path = "";
    int input_line_number = 0;

private:
    // The steps of run. Forms the blocks and puts every vertex's in-block edges first; true when
    // a vertex id repeats.
    bool split_superblock_edges();
    // After superstep1 the order of vertices is final: the id index and the in-block entries follow it.
    void follow_final_order(bool ids_repeat);
    // Makes the new block ids unique over all workers.
    void offset_block_ids();
    // Every vertex sends each neighbour its new block id; what arrives is delivered to its vertex.
    void superstep2();
    // Each vertex's edges become the triplets it received.
    void superstep3();
    void write_part_file(const std::string& dir);
};
