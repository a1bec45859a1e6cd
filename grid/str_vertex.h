#pragma once

#include <string>
#include <vector>

#include "runtime/binstream.h"
#include "runtime/records.h"

// One vertex of the coordinate graph during round 1. The edge weights have no field of their
// own: they stay in `line` and are read from it again when the vertex is written out.
struct STRVertex {
    int id;
    int blk_id;
    std::vector<int> nbs;
    std::vector<triplet> nb_info;  // one (id, block, worker) per entry of nbs, same order
    double x;
    double y;
    std::string line;  // the input line as read, without its newline
};

// Stream form: id, blk_id, nbs, nb_info, x, y, line; 48 + 4n + 12m + L bytes.
ibinstream& operator<<(ibinstream& m, const STRVertex& v);
obinstream& operator>>(obinstream& m, STRVertex& v);
