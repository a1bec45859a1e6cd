// Reading a line of a round-1 part file, in any form that the line format allows.
#include "line_format/part_line.h"

#include <climits>
#include <cstring>

#include "line_format/delimited_tokens.h"
#include "line_format/kept_groups.h"
#include "line_format/text_numbers.h"
#include "line_format/vertex_id_range.h"

namespace {

// A value outside the vertex id range leaves `id` as it was, so the narrowing cast only sees
// values that fit.
bool read_id(Token token, int& id) {
    const long value = parse_long(token.begin, token.end);
    if (!is_vertex_id(value)) return false;
    id = static_cast<int>(value);
    return true;
}

bool read_int(Token token, int& out) {
    const long value = parse_long(token.begin, token.end);
    if (value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

// The open bounds admit each double whose truncation fits an int: 2147483647.9 gives 2147483647
// and -2147483648.5 gives -2147483648. Casting anything beyond them would be undefined.
bool read_truncated(Token token, int& out) {
    const double value = parse_double(token.begin, token.end);
    // Also false for NaN.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
    out = static_cast<int>(value);
    return true;
}

}  // namespace

// The first fault met ends the reading and leaves `line` partly overwritten; one in the leading
// tokens leaves the previous line's entries in place.
PartLineFault parse_part_line(const char* text, int num_workers, PartLine& line) {
    DelimitedTokens tokens(text);
    Token token = tokens.next(' ');
    if (!token) return PartLineFault::kMissingLeadingTokens;
    if (!read_id(token, line.id)) return PartLineFault::kIdOutOfRange;
    if (!(token = tokens.next(' '))) return PartLineFault::kMissingLeadingTokens;
    if (!read_int(token, line.blk_id)) return PartLineFault::kNumberOutOfRange;
    // Without a TAB this token takes in the rest of the line, so no groups are left for the loop.
    if (!(token = tokens.next('\t'))) return PartLineFault::kMissingLeadingTokens;
    if (!read_int(token, line.wid)) return PartLineFault::kNumberOutOfRange;

    line.entries.clear();
    // Eight tokens left reserve two entries; an incomplete last group rounds away, as it faults
    // before it is stored.
    line.entries.reserve(tokens.count_left(' ') / 4);
    while ((token = tokens.next(' '))) {
        triplet entry;
        if (!read_id(token, entry.v1)) return PartLineFault::kIdOutOfRange;
        if (!tokens.next(' ')) return PartLineFault::kShortNeighbourGroup;  // weight
        if (!(token = tokens.next(' '))) return PartLineFault::kShortNeighbourGroup;
        if (!read_truncated(token, entry.v2)) return PartLineFault::kNumberOutOfRange;
        if (!(token = tokens.next(' '))) return PartLineFault::kShortNeighbourGroup;
        // A neighbour's worker too large for an int counts as an unknown worker, not as
        // kNumberOutOfRange.
        if (!read_int(token, entry.v3)) return PartLineFault::kWorkerOutOfRange;
        if (entry.v3 < 0 || entry.v3 >= num_workers) return PartLineFault::kWorkerOutOfRange;
        line.entries.push_back(entry);
    }
    // The loop cuts at blanks only. A TAB inside a group makes one token two words, which shifts
    // the later words, so another number may stand as a neighbour id.
    if (!kept_ids_in_range(text, text + std::strlen(text), kPartGroupWords)) return PartLineFault::kIdOutOfRange;
    return PartLineFault::kNone;
}
