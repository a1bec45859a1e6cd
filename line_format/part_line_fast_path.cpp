// Reading a part-file line in the form that round 1 writes, fast.
#include "line_format/part_line_fast_path.h"

#include <climits>

#include "line_format/vertex_id_range.h"

namespace {

// The plain weight form and the blank after it; p moves past the blank.
bool skip_weight(const char*& p) {
    const char* end = plain_weight_end(p, [](const char*) { return true; });
    if (!end || *end != ' ') return false;
    p = end + 1;
    return true;
}

}  // namespace

bool read_plain_part_line(const char* text, int num_workers, PartLine& line, std::string& pairs) {
    const char* p = text;
    if (!read_plain_int(p, ' ', -kMaxVertexId, kMaxVertexId, line.id) ||
        !read_plain_int(p, ' ', INT_MIN, INT_MAX, line.blk_id) || !read_plain_int(p, '\t', INT_MIN, INT_MAX, line.wid))
        return false;
    line.entries.clear();
    pairs.clear();
    while (*p != '\0') {
        const char* const pair = p;
        triplet entry;
        if (!read_plain_int(p, ' ', -kMaxVertexId, kMaxVertexId, entry.v1) || !skip_weight(p)) return false;
        pairs.append(pair, static_cast<std::size_t>(p - pair));
        if (!read_plain_int(p, ' ', INT_MIN, INT_MAX, entry.v2) ||
            !read_plain_int(p, ' ', 0, num_workers - 1, entry.v3))
            return false;
        line.entries.push_back(entry);
    }
    return true;
}
