/*
 * Reads round-1 part lines into vertices and writes each vertex back as a line with its round-2
 * result. Loading keeps a copy of the neighbour text in one of two forms, compact "id weight "
 * pairs or the whole line, and flags which. Dumping follows that flag to one of two writers, which
 * join the kept ids with the triplets the neighbours sent. Output gathers in text_buf and goes to
 * the writer whenever the next group might not fit, so a line can leave in several pieces.
 */
#include "refine/strrnd2.h"

#include <cstring>

#include "grid/fixed_format.h"
#include "grid/text_numbers.h"
#include "grid/text_words.h"
#include "refine/neighbour_lookup.h"
#include "refine/plain_part_line.h"
#include "runtime/fatal.h"
#include "runtime/worker_identity.h"

namespace {

// "%d %f %d %d " at its longest, and the newline after the last group.
constexpr int kMaxGroupText = 11 + 1 + MAX_FIXED_CHARS + 1 + 11 + 1 + 11 + 1;

}  // namespace

STR2Vertex* STRRnd2::toVertex(char* line) {
    STR2Vertex* v = vertex_store.new_vertex();
    if (read_plain_part_line(line, _num_workers, parsed_, parsed_pairs_)) {
        v->line = vertex_store.keep_text(parsed_pairs_.data(), parsed_pairs_.size(), true);
    } else {
        // Kept whole, before the reading cuts it.
        v->line = vertex_store.keep_text(line, std::strlen(line), false);
        // Returns only for a line without fault, so the fields below are never taken from a
        // rejected one.
        report_fault(parse_part_line(line, _num_workers, parsed_));
        // The writer takes the ids from the kept text again, on all white space.
        auto check_kept_id = [this](const char* begin, const char* end, const char*, const char*) {
            // This check is what lets write_groups narrow the same ids to int at dump time.
            if (!is_vertex_id(parse_long(begin, end))) report_fault(PartLineFault::id_out_of_range);
        };
        for_each_kept_group(v->line.text, v->line.text + v->line.size, 4, check_kept_id);
    }
    v->id = parsed_.id;
    v->blk_id = parsed_.blk_id;
    v->wid = parsed_.wid;
    // parsed_ is reused for the next line, so the entries are copied into the store here.
    v->edges = vertex_store.keep_entries(parsed_.entries);
    return v;
}

void STRRnd2::report_fault(PartLineFault fault) const {
    const int n = input_line_number;
    const char* file = input_path;
    // No case breaks: each relies on fatal_error not returning.
    switch (fault) {
        case PartLineFault::none: return;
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
    // The flag was set in toVertex; the two text forms are not interchangeable, as a whole line
    // still has its leading tokens and old block and worker.
    out = v->line.id_weight_pairs ? write_pairs(v->line, info, out, writer) : write_groups(v->line, info, out, writer);
    *out++ = '\n';
    writer.write(text_buf, static_cast<std::size_t>(out - text_buf));
}

char* STRRnd2::make_room(char* out, BufferedWriter& writer) {
    // Leaves space for one full group plus the closing newline, so toline can add that newline
    // unchecked.
    if (out <= text_buf + sizeof(text_buf) - (kMaxGroupText + 1)) return out;
    writer.write(text_buf, static_cast<std::size_t>(out - text_buf));
    // Earlier text is now with the writer, so callers must go on from the returned pointer, not
    // their old one.
    return text_buf;
}

char* STRRnd2::write_pairs(const KeptLine& line, const NeighbourLookup& info, char* out, BufferedWriter& writer) {
    const char* p = line.text;
    const char* const text_end = p + line.size;
    while (p < text_end) {
        // The pair is copied as it stands: its id and weight are in the form that is written.
        const char* const pair = p;
        const bool negative = *p == '-';
        if (negative) ++p;
        long long nb = 0;
        for (; *p != ' '; ++p) nb = nb * 10 + (*p - '0');
        // Skips the weight and its trailing space. For "-12 0.5 " the loop stops after 12 with nb
        // = 12, this moves p past all 8 characters, and the lookup below uses -12. Every pair must
        // therefore end in a space.
        p = static_cast<const char*>(std::memchr(p + 1, ' ', static_cast<std::size_t>(text_end - p - 1))) + 1;
        out = make_room(out, writer);
        out = std::copy(pair, p, out);
        const triplet& sent = info(static_cast<int>(negative ? -nb : nb));
        out = put_int(out, sent.v2);
        *out++ = ' ';
        out = put_int(out, sent.v3);
        *out++ = ' ';
    }
    return out;
}

char* STRRnd2::write_groups(const KeptLine& line, const NeighbourLookup& info, char* out, BufferedWriter& writer) {
    // Groups of neighbour id, weight (a missing one reads as 0), round-1 block and worker.
    auto put_kept_group = [&](const char* id_begin, const char* id_end, const char* w_begin, const char* w_end) {
        // toVertex checked the range of the id.
        const int nb = static_cast<int>(parse_long(id_begin, id_end));
        const triplet& sent = info(nb);
        out = make_room(out, writer);
        out = put_int(out, nb);
        *out++ = ' ';
        out = put_weight(out, w_begin, w_end);
        *out++ = ' ';
        out = put_int(out, sent.v2);
        *out++ = ' ';
        out = put_int(out, sent.v3);
        *out++ = ' ';
    };
    // The group size of 4 matches the check in toVertex, so both passes see the same ids.
    for_each_kept_group(line.text, line.text + line.size, 4, put_kept_group);
    return out;
}
