/*
 * Parses a part-file line in one pass over the caller's buffer, which it overwrites as it goes.
 * The cutter hands out one token at a time, and a small reader converts it, checks its range and
 * stores it only if it passes. The first token that is missing or out of range ends the parse with
 * its fault, so after a fault the result is only partly filled.
 */
#include "refine/part_line.h"

#include <climits>

#include "grid/text_numbers.h"

namespace {

// strtok over one delimiter character: delimiters before a token are skipped, the one that
// ends it is overwritten with a NUL, and after the end of the text there are no more tokens.
class TokenCutter {
public:
    explicit TokenCutter(char* text) : next_(text) {}

    // The token's [begin, end), or false when there is none.
    bool cut(char delimiter, char*& begin, char*& end) {
        char* p = next_;
        while (*p == delimiter) ++p;
        if (*p == '\0') {
            next_ = p;
            return false;
        }
        begin = p;
        while (*p != '\0' && *p != delimiter) ++p;
        end = p;
        // At the end of the text the position stays on the terminator, so the next cut finds no
        // token; stepping over it would read beyond the text.
        if (*p != '\0') {
            *p = '\0';
            ++p;
        }
        next_ = p;
        return true;
    }

    // Tokens left before the end of the text.
    int count_left(char delimiter) const {
        int count = 0;
        // A token starts at a non-delimiter that is first or follows a delimiter. The first needs
        // its own test because the character before it may be the NUL of the last cut.
        for (const char* p = next_; *p != '\0'; ++p)
            if (*p != delimiter && (p == next_ || p[-1] == delimiter)) ++count;
        return count;
    }

private:
    char* next_;
};

bool read_id(const char* begin, const char* end, int& id) {
    const long value = parse_long(begin, end);
    if (!is_vertex_id(value)) return false;
    id = static_cast<int>(value);
    return true;
}

bool read_int(const char* begin, const char* end, int& out) {
    const long value = parse_long(begin, end);
    if (value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

// Both bounds are exclusive and one step outside int, since truncation brings 2147483647.9 back to
// 2147483647. The test must precede the cast, which is undefined for a double that does not fit.
bool read_truncated(const char* begin, const char* end, int& out) {
    const double value = parse_double(begin, end);
    // Also false for NaN.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
    out = static_cast<int>(value);
    return true;
}

}  // namespace

bool is_blank_line(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r') return false;
    return true;
}

PartLineFault parse_part_line(char* text, int num_workers, PartLine& line) {
    TokenCutter cutter(text);
    char* begin;
    char* end;
    if (!cutter.cut(' ', begin, end)) return PartLineFault::missing_leading_tokens;
    if (!read_id(begin, end, line.id)) return PartLineFault::id_out_of_range;
    if (!cutter.cut(' ', begin, end)) return PartLineFault::missing_leading_tokens;
    if (!read_int(begin, end, line.blk_id)) return PartLineFault::number_out_of_range;
    if (!cutter.cut('\t', begin, end)) return PartLineFault::missing_leading_tokens;
    if (!read_int(begin, end, line.wid)) return PartLineFault::number_out_of_range;

    line.entries.clear();
    // Four tokens make one entry, so eight tokens left reserve two.
    line.entries.reserve(cutter.count_left(' ') / 4);
    // The text may end only here, between groups; trailing blanks are skipped and yield no token.
    while (cutter.cut(' ', begin, end)) {
        triplet entry;
        if (!read_id(begin, end, entry.v1)) return PartLineFault::id_out_of_range;
        if (!cutter.cut(' ', begin, end)) return PartLineFault::short_neighbour_group;  // weight
        if (!cutter.cut(' ', begin, end)) return PartLineFault::short_neighbour_group;
        if (!read_truncated(begin, end, entry.v2)) return PartLineFault::number_out_of_range;
        if (!cutter.cut(' ', begin, end)) return PartLineFault::short_neighbour_group;
        if (!read_int(begin, end, entry.v3)) return PartLineFault::worker_out_of_range;
        if (entry.v3 < 0 || entry.v3 >= num_workers) return PartLineFault::worker_out_of_range;
        line.entries.push_back(entry);
    }
    return PartLineFault::none;
}
