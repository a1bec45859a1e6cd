#include "refine/plain_part_line.h"

#include <climits>

namespace {

constexpr long long kIdLimit = 2147483647;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// -?(0|[1-9][0-9]*) ending at `stop`, with a value in [low, high]; p moves past the stop.
bool read_shortest_int(const char*& p, char stop, long long low, long long high, int& out) {
    const char* q = p;
    const bool negative = *q == '-';
    if (negative) ++q;
    const char* const digits = q;
    long long value = 0;
    // Eleven digits are out of range already; reading stops there.
    while (is_digit(*q) && q - digits < 11) value = value * 10 + (*q++ - '0');
    const long count = q - digits;
    if (count == 0 || *q != stop) return false;
    if (*digits == '0' && (count > 1 || negative)) return false;
    if (negative) value = -value;
    if (value < low || value > high) return false;
    out = static_cast<int>(value);
    p = q + 1;
    return true;
}

// -?(0|[1-9][0-9]{0,8})\.[0-9]{6} and a blank: at most 15 significant digits, so "%f" of the
// double that strtod reads gives the text back unchanged.
bool skip_weight(const char*& p) {
    const char* q = p;
    if (*q == '-') ++q;
    const char* const digits = q;
    while (is_digit(*q)) ++q;
    const long count = q - digits;
    if (count < 1 || count > 9 || (count > 1 && *digits == '0') || *q++ != '.') return false;
    for (int i = 0; i < 6; ++i, ++q)
        if (!is_digit(*q)) return false;
    if (*q != ' ') return false;
    p = q + 1;
    return true;
}

}  // namespace

bool read_plain_part_line(const char* text, int num_workers, PartLine& line, std::string& pairs) {
    const char* p = text;
    if (!read_shortest_int(p, ' ', -kIdLimit, kIdLimit, line.id) ||
        !read_shortest_int(p, ' ', INT_MIN, INT_MAX, line.blk_id) ||
        !read_shortest_int(p, '\t', INT_MIN, INT_MAX, line.wid))
        return false;
    line.entries.clear();
    pairs.clear();
    while (*p != '\0') {
        const char* const pair = p;
        triplet entry;
        if (!read_shortest_int(p, ' ', -kIdLimit, kIdLimit, entry.v1) || !skip_weight(p)) return false;
        pairs.append(pair, p);
        if (!read_shortest_int(p, ' ', INT_MIN, INT_MAX, entry.v2) ||
            !read_shortest_int(p, ' ', 0, num_workers - 1, entry.v3))
            return false;
        line.entries.push_back(entry);
    }
    return true;
}
