// The round-2 worker with the line format of the part files: the round-1 line read, the round-2 line written.
#include "refine/round2_lines.h"

#include <cstring>

#include "line_format/kept_groups.h"
#include "line_format/part_line_fast_path.h"
#include "line_format/text_numbers.h"
#include "line_format/vertex_id_range.h"
#include "runtime/fatal.h"
#include "runtime/worker_identity.h"

STR2Vertex* STRRnd2::toVertex(char* line) {
    STR2Vertex* v = vertex_store.new_vertex();
    if (read_plain_part_line(line, _num_workers, parsed_, parsed_pairs_)) {
        v->line = vertex_store.keep_text(parsed_pairs_.data(), parsed_pairs_.size(), true);
    } else {
        v->line = vertex_store.keep_text(line, std::strlen(line), false);
        report_fault(parse_part_line(line, _num_workers, parsed_));
    }
    v->id = parsed_.id;
    v->blk_id = parsed_.blk_id;
    v->wid = parsed_.wid;
    v->edges = vertex_store.keep_entries(parsed_.entries);
    return v;
}

void STRRnd2::report_fault(PartLineFault fault) const {
    const int n = input_line_number;
    const char* file = input_path;
    switch (fault) {
        case PartLineFault::kNone: return;
        case PartLineFault::kMissingLeadingTokens:
            fatal_error("Line %d of %s lacks the id, block id and worker of a vertex!\n", n, file);
        case PartLineFault::kShortNeighbourGroup:
            fatal_error("Line %d of %s has a neighbour group of fewer than four tokens!\n", n, file);
        case PartLineFault::kIdOutOfRange: fail_vertex_id_out_of_range(n, file);
        case PartLineFault::kNumberOutOfRange:
            fatal_error("Block id or worker out of range (32-bit int) on line %d of %s!\n", n, file);
        case PartLineFault::kWorkerOutOfRange:
            fatal_error("Neighbour worker out of range (0 to %d) on line %d of %s!\n", _num_workers - 1, n, file);
    }
}

void STRRnd2::toline(STR2Block*, STR2Vertex* v, BufferedWriter& writer) {
    OutputLine out(writer);
    out.put_vertex(v->id, v->new_blk_id, _my_rank);
    const NeighbourLookup info(v->edges);
    if (v->line.id_weight_pairs)
        write_pairs(v->line, info, out);
    else
        write_groups(v->line, info, out);
    out.finish();
}

void STRRnd2::write_pairs(const KeptLine& line, const NeighbourLookup& info, OutputLine& out) {
    // Each pair is copied as it stands: its id and weight are in the form that is written.
    for_each_plain_pair(line.text, line.text + line.size, [&](int nb, const char* pair_begin, const char* pair_end) {
        const triplet& sent = info(nb);
        out.put_group(pair_begin, pair_end, sent.v2, sent.v3);
    });
}

void STRRnd2::write_groups(const KeptLine& line, const NeighbourLookup& info, OutputLine& out) {
    // Groups of neighbour id, weight (a missing one reads as 0), round-1 block and worker.
    auto put_kept_group = [&](const char* id_begin, const char* id_end, const char* w_begin, const char* w_end) {
        // toVertex checked the range of the id.
        const int nb = static_cast<int>(parse_long(id_begin, id_end));
        const triplet& sent = info(nb);
        out.put_group(nb, w_begin, w_end, sent.v2, sent.v3);
    };
    for_each_kept_group(line.text, line.text + line.size, kPartGroupWords, put_kept_group);
}
