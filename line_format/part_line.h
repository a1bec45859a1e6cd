// Reading a line of a round-1 part file, in any form that the line format allows.
#pragma once

#include <vector>

#include "runtime/records.h"

// Words in each neighbour group: the neighbour id, its weight, its block id and its worker.
constexpr int kPartGroupWords = 4;

// What makes a line of a round-1 part file unreadable for round 2.
enum class PartLineFault {
    kNone,
    kMissingLeadingTokens,  // no vertex id, block id or worker
    kShortNeighbourGroup,   // a neighbour group with fewer than four tokens
    kIdOutOfRange,          // a vertex or neighbour id outside -2147483647..2147483647
    kNumberOutOfRange,      // a block id or worker that does not fit a 32-bit int
    kWorkerOutOfRange,      // a neighbour worker that is no worker of this run
};

// What a round-1 part-file line says about its vertex.
struct PartLine {
    int id = 0;
    int blk_id = 0;
    int wid = 0;
    std::vector<triplet> entries;  // (neighbour id, block id, worker) per neighbour group
};

// Reads id, block id and worker, then one (neighbour id, block id, worker) entry per group of
// neighbour id, weight, block id and worker into `line`, whose entries it replaces. Tokens are
// cut as strtok cuts them: blanks separate them, except that the worker runs up to the TAB. The
// neighbour's block token is read as a double and truncated toward zero. The neighbour ids that
// the line writer reads again from the text, on all white space, are checked too.
PartLineFault parse_part_line(const char* text, int num_workers, PartLine& line);
