// The round-1 worker with the line formats: the input line read, the part-file line written.
#include "grid/round1_lines.h"

#include <algorithm>
#include <cstring>

#include "grid/owner_by_id.h"
#include "line_format/kept_groups.h"
#include "line_format/output_line.h"
#include "line_format/text_numbers.h"
#include "line_format/vertex_id_range.h"
#include "runtime/fatal.h"
#include "runtime/worker_identity.h"

STRVertex* STRRnd1::toVertex(char* text) {
    const char* source = input_path ? input_path : "(unknown input)";
    switch (parse_input_line(text, parsed_)) {
        case InputLineFault::kNone: break;
        case InputLineFault::kMissingLeadingTokens:
            fatal_error("Line %lld of %s lacks the id, x and y of a vertex!\n", input_line_number, source);
        case InputLineFault::kIdOutOfRange: fail_vertex_id_out_of_range(input_line_number, source);
    }

    const std::uint32_t degree = static_cast<std::uint32_t>(parsed_.nbs.size());
    // Created among the vertices bound for its owner, the move by id sends it without a copy; with
    // one worker nothing moves.
    const std::size_t group =
        _num_workers > 1 ? STRVertex::bound_for(owner_by_id(parsed_.id, _num_workers)) : STRVertex::kSettled;
    STRVertex* v = STRVertex::create(degree, parsed_.keep_text ? static_cast<std::uint32_t>(parsed_.length) : 0, group);
    v->id = parsed_.id;
    v->x = parsed_.x;
    v->y = parsed_.y;
    std::copy(parsed_.nbs.begin(), parsed_.nbs.end(), v->nbs().begin());
    std::copy(parsed_.weights.begin(), parsed_.weights.end(), v->weights().begin());
    if (parsed_.keep_text) std::memcpy(v->line().begin(), text, parsed_.length);
    return v;
}

void STRRnd1::toline(STRVertex* v, BufferedWriter& writer) {
    OutputLine out(writer);
    out.put_vertex(v->id, v->blk_id, _my_rank);
    auto put_neighbour = [&](int nb, double weight, std::uint8_t block) {
        if (block == STRVertex::kUnknownBlock) {
            out.put_group(nb, weight, 0, 0);
            return;
        }
        const int* worker = blk2slv.find(block);
        out.put_group(nb, weight, block, worker ? *worker : 0);
    };

    const STRVertex& written = *v;
    const ArrayView<const int> nbs = written.nbs();
    const ArrayView<const std::uint8_t> info = written.nb_info();
    const ArrayView<const char> line = written.line();
    if (line.empty()) {
        const ArrayView<const double> weights = written.weights();
        for (std::size_t k = 0; k < nbs.size(); ++k) put_neighbour(nbs[k], weights[k], info[k]);
    } else {
        // The pairs of the kept line, each neighbour with the information of its own id, so that an
        // unknown one never hides another.
        hash_map<int, std::uint8_t> by_id;
        for (std::size_t i = 0; i < nbs.size(); ++i) by_id[nbs[i]] = info[i];
        auto put_kept_pair = [&](const char* id_begin, const char* id_end, const char* w_begin, const char* w_end) {
            // toVertex checked the range of the id.
            const int nb = static_cast<int>(parse_long(id_begin, id_end));
            const double weight = w_begin == w_end ? 0.0 : parse_double(w_begin, w_end);
            const std::uint8_t* found = by_id.find(nb);
            put_neighbour(nb, weight, found ? *found : STRVertex::kUnknownBlock);
        };
        for_each_kept_group(line.begin(), line.end(), kInputGroupWords, put_kept_pair);
    }
    out.finish();
}
