#pragma once

#include <cstddef>
#include <vector>

#include "runtime/records.h"

// What makes a line of a round-1 part file unreadable for round 2.
enum class PartLineFault {
    none,
    missing_leading_tokens,  // no vertex id, block id or worker
    short_neighbour_group,   // a neighbour group with fewer than four tokens
    id_out_of_range,         // a vertex or neighbour id outside -2147483647..2147483647
    number_out_of_range,     // a block id or worker that does not fit a 32-bit int
    worker_out_of_range,     // a neighbour worker that is no worker of this run
};

// What a round-1 part-file line says about its vertex.
struct PartLine {
    int id = 0;
    int blk_id = 0;
    int wid = 0;
    std::vector<triplet> entries;  // (neighbour id, block id, worker) per neighbour group
};

// A line of blanks, TABs and carriage returns only carries no vertex.
bool is_blank_line(const char* text, std::size_t length);

// Reads id, block id and worker, then one (neighbour id, block id, worker) entry per group of
// neighbour id, weight, block id and worker into `line`, whose entries it replaces. The text is cut in place like strtok:
// blanks separate the tokens, except that the worker runs up to the TAB. The neighbour's block
// token is read as a double and truncated toward zero.
PartLineFault parse_part_line(char* text, int num_workers, PartLine& line);
