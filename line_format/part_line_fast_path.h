// Reading a part-file line in the form that round 1 writes, fast, and walking the pairs it keeps.
#pragma once

#include <cstdint>
#include <string>

#include "line_format/part_line.h"
#include "line_format/plain_numbers.h"

// A line in the form round 1 writes: "id blk wid\t", then "nb weight blk wid " per neighbour,
// every integer in its "%d" form and every weight in the plain weight form. Reads it as
// parse_part_line would and puts the "nb weight " text of every group into `pairs`. False for any
// other line, and for one with a number out of range: parse_part_line reads those.
bool read_plain_part_line(const char* text, int num_workers, PartLine& line, std::string& pairs);

// on_pair(nb, pair_begin, pair_end) for each "nb weight " pair of the text [begin, end) that
// read_plain_part_line kept. The pairs are read 8 bytes at a time, never past the pair: a pair
// holds at least 9 bytes after the start of its id and of its weight, and 8 more wherever the
// first 8 hold no end.
template <class OnPair>
void for_each_plain_pair(const char* begin, const char* end, OnPair on_pair) {
    using namespace plain_numbers_detail;
    for (const char* p = begin; p < end;) {
        const char* const pair = p;
        const bool negative = *p == '-';
        p += negative;
        const std::uint64_t head = load8(p);
        const int length = first_byte(head, ' ');
        std::uint32_t magnitude;
        if (length < 8) {
            magnitude = digits_value(head, length);
            p += length + 1;
        } else {
            // Ids have at most 10 digits.
            const std::uint64_t tail = load8(p + 8);
            const int more = first_byte(tail, ' ');
            magnitude = more == 0 ? digits_value(head, 8)
                                  : digits_value(head, 8) * (more == 1 ? 10u : 100u) + digits_value(tail, more);
            p += 8 + more + 1;
        }
        const int nb = negative ? static_cast<int>(0u - magnitude) : static_cast<int>(magnitude);
        // The weight: digits, the point, six decimals and the blank.
        int point = first_byte(load8(p), '.');
        if (point == 8) point += first_byte(load8(p + 8), '.');
        p += point + 8;
        on_pair(nb, pair, p);
    }
}
