// Reading a part-file line in the form that round 1 writes, fast, and walking the pairs it keeps.
#pragma once

#include <cstring>
#include <string>

#include "line_format/part_line.h"
#include "line_format/plain_numbers.h"

// A line in the form round 1 writes: "id blk wid\t", then "nb weight blk wid " per neighbour,
// every integer in its "%d" form and every weight in the plain weight form. Reads it as
// parse_part_line would and puts the "nb weight " text of every group into `pairs`. False for any
// other line, and for one with a number out of range: parse_part_line reads those.
bool read_plain_part_line(const char* text, int num_workers, PartLine& line, std::string& pairs);

// on_pair(nb, pair_begin, pair_end) for each "nb weight " pair of the text [begin, end) that
// read_plain_part_line kept.
template <class OnPair>
void for_each_plain_pair(const char* begin, const char* end, OnPair on_pair) {
    for (const char* p = begin; p < end;) {
        const char* const pair = p;
        const int nb = decode_plain_int(p, ' ');
        p = static_cast<const char*>(std::memchr(p, ' ', static_cast<std::size_t>(end - p))) + 1;
        on_pair(nb, pair, p);
    }
}
