#pragma once

#include <string>

#include "refine/part_line.h"

// A line in the form round 1 writes: "id blk wid\t", then "nb weight blk wid " per neighbour,
// every integer in its shortest decimal form and every weight with six decimals and at most
// nine integer digits, as "%f" writes it. Reads it as parse_part_line would and puts the
// "nb weight " text of every group into `pairs`. False for any other line, and for one with a
// number out of range: parse_part_line reads those.
bool read_plain_part_line(const char* text, int num_workers, PartLine& line, std::string& pairs);
