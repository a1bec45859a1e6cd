// The round-1 worker: its vertices, the grid and the steps of the round.
#pragma once

#include <string>
#include <vector>

#include "grid/str_vertex.h"
#include "runtime/codec.h"
#include "runtime/hash_map.h"
#include "runtime/records.h"
#include "runtime/worker_params.h"
#include "storage/buffered_writer.h"

// A round-1 worker: its vertices, the grid parameters and every step of the round. The concrete
// worker supplies the line parser and the line writer.
class STRWorker {
public:
    struct point {
        double x;
        double y;
    };

    struct x_less {
        bool operator()(const point& a, const point& b) const { return a.x < b.x; }
    };

    // Ordered larger block first, so that an ascending sort places the largest block first.
    struct sizedBlock {
        int id;
        int size;
        bool operator<(const sizedBlock& o) const { return size > o.size; }
    };

    // The receive-side form of one hash_map<int, triplet> entry: same 16 bytes on the wire. Not used
    // by the job; part of the round-1 worker.
    struct IDTrip {
        int id;
        triplet trip;
    };

    // Not used by the job, which groups its vertices by block with a counting sort.
    struct blk_less {
        bool operator()(const STRVertex* a, const STRVertex* b) const { return a->blk_id < b->blk_id; }
    };

    STRWorker();
    STRWorker(const STRWorker&) = delete;
    STRWorker& operator=(const STRWorker&) = delete;
    // Not virtual: a worker is destroyed through its concrete type only.
    ~STRWorker();

    // A new vertex for one NUL-terminated, writable input line that is not blank.
    virtual STRVertex* toVertex(char* line) = 0;
    virtual void toline(STRVertex* v, BufferedWriter& writer) = 0;

    // Runs the whole round; false when the master's directory check refused it, in which case
    // no worker has loaded or written anything.
    bool run(const WorkerParams& params);
    void load_graph(const char* path);
    void getSplits(std::vector<double>& xsplit, std::vector<std::vector<double>>& ysplit);
    void greedy_assign();
    void nbInfoExchange();

    // The grid: nx slabs of ny cells, one block per cell. A neighbour's block id is kept in one
    // byte, so every block id must lie below kUnknownBlock.
    static constexpr int nx = 4;
    static constexpr int ny = 4;
    static_assert(nx >= 1 && ny >= 1 && nx * ny <= STRVertex::kUnknownBlock,
                  "every block id must fit a byte and leave kUnknownBlock free");
    static_assert(nx <= 32 && ny <= 32, "the block-id rule keeps a slab's or a cell's comparisons in 32 bits");

    std::vector<STRVertex*> vertices;
    hash_map<int, int> blk2slv;
    double sample_rate;

protected:
    // Where the line handed to toVertex comes from, for the message about a malformed line.
    const char* input_path = nullptr;
    long long input_line_number = 0;

private:
    // The steps of run.
    void load_assigned_files(const WorkerParams& params);
    void spread_by_id();
    // The cut values from a sample, printed by the master, and every vertex's block id.
    void cut_into_blocks();
    void assign_blocks_to_workers();
    // Every vertex moves to its block's worker; the vertices end grouped by ascending block id.
    void move_to_block_workers();
    void write_part_file(const std::string& dir);
};

template <>
struct WireIsMemory<STRWorker::point> : std::true_type {};
template <>
struct WireIsMemory<STRWorker::IDTrip> : std::true_type {};
static_assert(sizeof(STRWorker::point) == 16 && sizeof(STRWorker::IDTrip) == 16, "records must have no padding");
