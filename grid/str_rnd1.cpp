#include "grid/str_rnd1.h"

#include <algorithm>
#include <cstring>

#include "grid/fixed_format.h"
#include "grid/owner_by_id.h"
#include "grid/text_numbers.h"
#include "grid/text_words.h"
#include "runtime/fatal.h"
#include "runtime/worker_identity.h"

namespace {

struct token {
    const char* begin;  // null when there is none
    const char* end;
};

// strtok with one delimiter character, without cutting the text: skips delimiters, returns the
// token and resumes after the delimiter that ends it.
token next_token(const char*& cursor, char delimiter) {
    const char* p = cursor;
    while (*p == delimiter) ++p;
    if (*p == '\0') {
        cursor = p;
        return {nullptr, p};
    }
    const char* begin = p;
    while (*p != '\0' && *p != delimiter) ++p;
    const char* end = p;
    if (*p != '\0') ++p;
    cursor = p;
    return {begin, end};
}

// What one pass over a line tells: its end, whether it holds more than blanks, TABs and CRs
// (else it carries no vertex), and how much white space other than blanks it holds.
struct line_scan {
    const char* end;
    bool blank;
    std::size_t other_spaces;
};
line_scan scan_line(const char* line) {
    line_scan scan{line, true, 0};
    const char* p = line;
    for (; *p; ++p) {
        const bool other_space = static_cast<unsigned char>(*p - '\t') < 5;
        scan.other_spaces += other_space;
        scan.blank = scan.blank && (*p == ' ' || *p == '\t' || *p == '\r');
    }
    scan.end = p;
    return scan;
}

// The neighbour pairs of a line as the writer reads them: white-space words after the first
// three, an id and a weight each (0 when the last weight is missing). True when their ids are
// `ids`, whose weights then stand in `weights`.
bool word_pairs_match(const char* p, const char* end, const std::vector<int>& ids, std::vector<double>& weights) {
    const char* begin;
    const char* stop;
    for (int skipped = 0; skipped < 3; ++skipped)
        if (!next_word(p, end, begin, stop)) return ids.empty();
    std::size_t k = 0;
    for (; next_word(p, end, begin, stop); ++k) {
        if (k == ids.size() || static_cast<int>(parse_long(begin, stop)) != ids[k]) return false;
        weights[k] = next_word(p, end, begin, stop) ? parse_double(begin, stop) : 0.0;
    }
    return k == ids.size();
}

// One neighbour group "%d %f %d %d ".
inline char* put_group(char* out, int nb, double weight, int block, int worker) {
    out = put_int(out, nb);
    *out++ = ' ';
    out = put_fixed6(out, weight);
    *out++ = ' ';
    out = put_int(out, block);
    *out++ = ' ';
    out = put_int(out, worker);
    *out++ = ' ';
    return out;
}

// Three ints of 11 characters, the longest "%f" text and four blanks.
constexpr std::size_t MAX_GROUP_CHARS = 3 * 11 + MAX_FIXED_CHARS + 4;

}  // namespace

STRVertex* STRRnd1::toVertex(char* text) {
    const line_scan scan = scan_line(text);
    if (scan.blank) return nullptr;
    const char* source = input_path ? input_path : "(unknown input)";
    const char* const text_end = scan.end;

    const char* cursor = text;
    const token id = next_token(cursor, ' ');
    const token x = next_token(cursor, ' ');
    const token y = x.begin ? next_token(cursor, '\t') : token{nullptr, nullptr};
    if (!y.begin)
        fatal_error("Line %lld of %s lacks the id, x and y of a vertex!\n", input_line_number, source);

    auto checked_id = [&](const token& t) {
        const long value = parse_long(t.begin, t.end);
        if (!is_vertex_id(value))
            fatal_error("Vertex id out of range (-2147483647 to 2147483647) on line %lld of %s!\n", input_line_number,
                        source);
        return static_cast<int>(value);
    };
    const int vertex_id = checked_id(id);

    parsed_nbs.clear();
    parsed_weights.clear();
    for (token nb = next_token(cursor, ' '); nb.begin; nb = next_token(cursor, ' ')) {
        parsed_nbs.push_back(checked_id(nb));
        const token weight = next_token(cursor, ' ');
        parsed_weights.push_back(weight.begin ? parse_double(weight.begin, weight.end) : 0.0);
    }

    // The writer reads the pairs on all white space. With no white space but blanks and the TAB
    // that ends y, its words are the tokens cut here; otherwise they are compared one by one.
    const std::size_t spaces = scan.other_spaces;
    const bool words_are_tokens =
        std::find(y.begin, y.end, ' ') == y.end && (spaces == 0 || (spaces == 1 && *y.end == '\t'));
    const bool keep_line = !words_are_tokens && !word_pairs_match(text, text_end, parsed_nbs, parsed_weights);
    // The writer takes the ids of a kept line from its words, after this line and file are gone.
    if (keep_line) {
        auto check_kept_id = [&](const char* begin, const char* end, const char*, const char*) {
            checked_id({begin, end});
        };
        for_each_kept_group(text, text_end, 2, check_kept_id);
    }

    const std::uint32_t degree = static_cast<std::uint32_t>(parsed_nbs.size());
    const std::size_t line_len = static_cast<std::size_t>(text_end - text);
    // Created among the vertices bound for its owner, the move by id sends it without a copy; with
    // one worker nothing moves.
    const std::size_t group =
        _num_workers > 1 ? STRVertex::bound_for(owner_by_id(vertex_id, _num_workers)) : STRVertex::SETTLED;
    STRVertex* v = STRVertex::create(degree, keep_line ? static_cast<std::uint32_t>(line_len) : 0, group);
    v->id = vertex_id;
    v->x = parse_double(x.begin, x.end);
    v->y = parse_double(y.begin, y.end);
    std::copy(parsed_nbs.begin(), parsed_nbs.end(), v->nbs().begin());
    std::copy(parsed_weights.begin(), parsed_weights.end(), v->weights().begin());
    if (keep_line) std::memcpy(v->line().begin(), text, line_len);
    return v;
}

void STRRnd1::toline(STRVertex* v, BufferedWriter& writer) {
    char* out = text_buf;
    out = put_int(out, v->id);
    *out++ = ' ';
    out = put_int(out, v->blk_id);
    *out++ = ' ';
    out = put_int(out, _my_rank);
    *out++ = '\t';

    // Groups gather in text_buf and go to the writer whenever another one might not fit.
    auto room_for_group = [&](char* at) {
        if (static_cast<std::size_t>(at - text_buf) <= sizeof(text_buf) - MAX_GROUP_CHARS) return at;
        writer.write(text_buf, static_cast<std::size_t>(at - text_buf));
        return text_buf;
    };
    auto put_neighbour = [&](char* at, int nb, double weight, std::uint8_t block) {
        if (block == STRVertex::UNKNOWN_BLOCK) return put_group(room_for_group(at), nb, weight, 0, 0);
        const int* worker = blk2slv.find(block);
        return put_group(room_for_group(at), nb, weight, block, worker ? *worker : 0);
    };

    const STRVertex& written = *v;
    const ArrayView<const int> nbs = written.nbs();
    const ArrayView<const std::uint8_t> info = written.nb_info();
    const ArrayView<const char> line = written.line();
    if (line.empty()) {
        const ArrayView<const double> weights = written.weights();
        for (std::size_t k = 0; k < nbs.size(); ++k) out = put_neighbour(out, nbs[k], weights[k], info[k]);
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
            out = put_neighbour(out, nb, weight, found ? *found : STRVertex::UNKNOWN_BLOCK);
        };
        for_each_kept_group(line.begin(), line.end(), 2, put_kept_pair);
    }
    *out++ = '\n';
    writer.write(text_buf, static_cast<std::size_t>(out - text_buf));
}
