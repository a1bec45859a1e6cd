#include "refine/strrnd2.h"

#include "grid/fixed_format.h"
#include "refine/neighbour_lookup.h"
#include "grid/text_numbers.h"
#include "refine/part_line.h"
#include "runtime/fatal.h"
#include "runtime/worker_identity.h"

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n'; }

// The next whitespace-separated token [begin, end) of the text at p, which moves past it.
bool next_token(const char*& p, const char* text_end, const char*& begin, const char*& end) {
    while (p < text_end && is_space(*p)) ++p;
    if (p == text_end) return false;
    begin = p;
    while (p < text_end && !is_space(*p)) ++p;
    end = p;
    return true;
}

// "%d %f %d %d " at its longest, and the newline after the last group.
constexpr int kMaxGroupText = 11 + 1 + MAX_FIXED_CHARS + 1 + 11 + 1 + 11 + 1;

}  // namespace

STR2Vertex* STRRnd2::toVertex(char* line) {
    STR2Vertex* v = new STR2Vertex;
    v->line.assign(line);
    const int n = input_line_number;
    const char* file = input_path;
    switch (parse_part_line(line, _num_workers, *v)) {
        case PartLineFault::none: return v;
        case PartLineFault::missing_leading_tokens:
            fatal_error("Line %d of %s lacks the id, block id and worker of a vertex!\n", n, file);
        case PartLineFault::short_neighbour_group:
            fatal_error("Line %d of %s has a neighbour group of fewer than four tokens!\n", n, file);
        case PartLineFault::id_out_of_range:
            fatal_error("Vertex id out of range (-2147483647 to 2147483647) on line %d of %s!\n", n, file);
        case PartLineFault::number_out_of_range:
            fatal_error("Block id or worker out of range (32-bit int) on line %d of %s!\n", n, file);
        case PartLineFault::worker_out_of_range:
            fatal_error("Neighbour worker out of range (0 to %d) on line %d of %s!\n", _num_workers - 1, n, file);
    }
    return v;
}

void STRRnd2::toline(STR2Block*, STR2Vertex* v, BufferedWriter& writer) {
    char* out = text_buf;
    out = put_int(out, v->id);
    *out++ = ' ';
    out = put_int(out, v->new_blk_id);
    *out++ = ' ';
    out = put_int(out, _my_rank);
    *out++ = '\t';

    const NeighbourLookup info(v->edges);
    const char* p = v->line.data();
    const char* const text_end = p + v->line.size();
    const char* begin;
    const char* end;
    // id, round-1 block and worker
    for (int skipped = 0; skipped < 3 && next_token(p, text_end, begin, end); ++skipped) {
    }
    // Groups are gathered in text_buf and handed to the writer whenever one more might not fit.
    const char* const last_start = text_buf + sizeof(text_buf) - (kMaxGroupText + 1);
    while (next_token(p, text_end, begin, end)) {
        const int nb = static_cast<int>(parse_long(begin, end));
        // A missing weight reads as 0.
        const char* weight_begin = end;
        const char* weight_end = end;
        next_token(p, text_end, weight_begin, weight_end);
        // the neighbour's round-1 block and worker
        for (int skipped = 0; skipped < 2 && next_token(p, text_end, begin, end); ++skipped) {
        }
        const triplet& sent = info(nb);
        if (out > last_start) {
            writer.write(text_buf, static_cast<std::size_t>(out - text_buf));
            out = text_buf;
        }
        out = put_int(out, nb);
        *out++ = ' ';
        out = put_weight(out, weight_begin, weight_end);
        *out++ = ' ';
        out = put_int(out, sent.v2);
        *out++ = ' ';
        out = put_int(out, sent.v3);
        *out++ = ' ';
    }
    *out++ = '\n';
    writer.write(text_buf, static_cast<std::size_t>(out - text_buf));
}
