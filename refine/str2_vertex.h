// STR2Vertex: round 2's vertex record.
#pragma once

#include <vector>

#include "refine/bvertex.h"
#include "refine/kept_line.h"
#include "runtime/array_view.h"
#include "runtime/records.h"

// The vertex value of the base: every field of the record lives in STR2Vertex itself.
struct STR2Value {};

// One line of a round-1 part file on its way to the round-2 part file. The record points into
// storage of its worker and owns nothing, so that millions of them cost no heap blocks.
class STR2Vertex final : public BVertex<int, STR2Value, triplet> {
public:
    // Not called by the job.
    void compute(std::vector<triplet>&) override {}

    int id = 0;
    int blk_id = 0;      // round-1 block, as the line names it
    int wid = 0;         // round-1 worker, as the line names it
    int new_blk_id = 0;  // piece number: local after relabeling, global after the offset
    int split = -1;      // index of the last in-block entry of edges, -1 for none
    // (neighbour id, block id, worker) per neighbour group of the line; the fields change
    // meaning as the round goes on, and in the end hold what the neighbours sent.
    ArrayView<triplet> edges;
    KeptLine line;  // the weights are read again from here
    bool active = true;
};
