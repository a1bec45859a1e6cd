#include "grid/str_rnd1.h"

#include <algorithm>
#include <cstring>

#include "grid/fixed_format.h"
#include "grid/text_numbers.h"
#include "runtime/fatal.h"
#include "runtime/worker_identity.h"

namespace {

struct token {
    char* begin;  // null when there is none
    char* end;
};

// strtok with one delimiter character: skips delimiters, cuts the token with a NUL and resumes
// after it.
token next_token(char*& cursor, char delimiter) {
    char* p = cursor;
    while (*p == delimiter) ++p;
    if (*p == '\0') {
        cursor = p;
        return {nullptr, p};
    }
    char* begin = p;
    while (*p != '\0' && *p != delimiter) ++p;
    char* end = p;
    if (*p != '\0') *p++ = '\0';
    cursor = p;
    return {begin, end};
}

bool carries_no_vertex(const char* line) {
    for (; *line; ++line)
        if (*line != ' ' && *line != '\t' && *line != '\r') return false;
    return true;
}

// White space as a C++ stream sees it.
inline bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Next white-space-separated token of [p, end), or false at the end.
inline bool next_word(const char*& p, const char* end, const char*& begin, const char*& stop) {
    while (p < end && is_space(*p)) ++p;
    if (p == end) return false;
    begin = p;
    while (p < end && !is_space(*p)) ++p;
    stop = p;
    return true;
}

}  // namespace

STRVertex* STRRnd1::toVertex(char* text) {
    if (carries_no_vertex(text)) return nullptr;
    const char* source = input_path ? input_path : "(unknown input)";
    STRVertex* v = new STRVertex();
    v->line.assign(text);

    char* cursor = text;
    const token id = next_token(cursor, ' ');
    const token x = next_token(cursor, ' ');
    const token y = x.begin ? next_token(cursor, '\t') : token{nullptr, nullptr};
    if (!y.begin)
        fatal_error("Line %lld of %s lacks the id, x and y of a vertex!\n", input_line_number, source);

    auto checked_id = [&](const token& t) {
        const long value = parse_long(t.begin, t.end);
        if (value < -2147483647L || value > 2147483647L)
            fatal_error("Vertex id out of range (-2147483647 to 2147483647) on line %lld of %s!\n", input_line_number,
                        source);
        return static_cast<int>(value);
    };
    v->id = checked_id(id);
    v->x = parse_double(x.begin, x.end);
    v->y = parse_double(y.begin, y.end);

    parsed_nbs.clear();
    for (token nb = next_token(cursor, ' '); nb.begin; nb = next_token(cursor, ' ')) {
        parsed_nbs.push_back(checked_id(nb));
        next_token(cursor, ' ');  // the weight, read again when the line is written
    }
    v->nbs.assign(parsed_nbs.begin(), parsed_nbs.end());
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
    writer.write(text_buf, static_cast<std::size_t>(out - text_buf));

    const char* p = v->line.data();
    const char* const end = p + v->line.size();
    const char* begin;
    const char* stop;
    for (int skipped = 0; skipped < 3; ++skipped)
        if (!next_word(p, end, begin, stop)) break;

    // The k-th neighbour written is normally nbs[k]; any other line falls back to a map that pairs
    // every listed neighbour with its own information, so an unknown one never hides another.
    const std::size_t known = std::min(v->nbs.size(), v->nb_info.size());
    hash_map<int, triplet>* by_id = nullptr;
    static const triplet nothing{0, 0, 0};
    for (std::size_t k = 0; next_word(p, end, begin, stop); ++k) {
        const int nb = static_cast<int>(parse_long(begin, stop));
        const double weight = next_word(p, end, begin, stop) ? parse_double(begin, stop) : 0.0;
        const triplet* info;
        if (k < known && v->nbs[k] == nb) {
            info = &v->nb_info[k];
        } else {
            if (!by_id) {
                by_id = new hash_map<int, triplet>();
                for (std::size_t i = 0; i < known; ++i) (*by_id)[v->nbs[i]] = v->nb_info[i];
            }
            const triplet* found = by_id->find(nb);
            info = found ? found : &nothing;
        }
        out = text_buf;
        out = put_int(out, nb);
        *out++ = ' ';
        out = put_fixed6(out, weight);
        *out++ = ' ';
        out = put_int(out, info->v2);
        *out++ = ' ';
        out = put_int(out, info->v3);
        *out++ = ' ';
        writer.write(text_buf, static_cast<std::size_t>(out - text_buf));
    }
    delete by_id;
    writer.write("\n", 1);
}
