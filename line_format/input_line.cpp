// Reading a line of a round-1 input file: "id x y", a TAB, then pairs of neighbour id and weight.
#include "line_format/input_line.h"

#include <algorithm>

#include "line_format/delimited_tokens.h"
#include "line_format/kept_groups.h"
#include "line_format/plain_numbers.h"
#include "line_format/text_numbers.h"
#include "line_format/text_words.h"
#include "line_format/vertex_id_range.h"

namespace {

// What one pass over a line tells: its end, and how much white space other than blanks it holds.
struct LineScan {
    const char* end;
    std::size_t other_spaces;
};
LineScan scan_line(const char* line) {
    LineScan scan{line, 0};
    const char* p = line;
    for (; *p; ++p) scan.other_spaces += static_cast<unsigned char>(*p - '\t') < 5;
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

// The short decimal at p; p moves past it. False when the text at p does not start with one.
bool read_decimal(const char*& p, double& value) {
    const auto in_line = [](const char*) { return true; };
    const char* end = read_short_decimal(p, in_line, value);
    if (!end) return false;
    p = end;
    return true;
}

// Past `separator` at p, or at the end of the text; false for anything else there.
bool at_separator_or_end(const char*& p, char separator) {
    if (*p != separator) return *p == '\0';
    ++p;
    return true;
}

// The common shape, read in one pass: single blanks between the tokens, the TAB after y, ids in
// their "%d" form and in range, coordinates and weights in the short decimal form, perhaps one
// blank at the end. Such a line reads as the general rule reads it, and its white-space words
// are its tokens. False for any other line.
bool parse_plain_input_line(const char* text, InputLine& line) {
    const char* p = text;
    if (!read_plain_int(p, ' ', -kMaxVertexId, kMaxVertexId, line.id) || !read_decimal(p, line.x) || *p != ' ')
        return false;
    ++p;
    if (!read_decimal(p, line.y) || !at_separator_or_end(p, '\t')) return false;
    line.nbs.clear();
    line.weights.clear();
    while (*p != '\0') {
        int nb;
        double weight;
        if (!read_plain_int(p, ' ', -kMaxVertexId, kMaxVertexId, nb) || !read_decimal(p, weight) ||
            !at_separator_or_end(p, ' '))
            return false;
        line.nbs.push_back(nb);
        line.weights.push_back(weight);
    }
    line.length = static_cast<std::size_t>(p - text);
    line.keep_text = false;
    return true;
}

}  // namespace

InputLineFault parse_input_line(const char* text, InputLine& line) {
    if (parse_plain_input_line(text, line)) return InputLineFault::kNone;
    const LineScan scan = scan_line(text);
    DelimitedTokens tokens(text);
    const Token id = tokens.next(' ');
    const Token x = tokens.next(' ');
    const Token y = x ? tokens.next('\t') : Token{};
    if (!y) return InputLineFault::kMissingLeadingTokens;

    const long id_value = parse_long(id.begin, id.end);
    if (!is_vertex_id(id_value)) return InputLineFault::kIdOutOfRange;
    line.id = static_cast<int>(id_value);
    line.x = parse_double(x.begin, x.end);
    line.y = parse_double(y.begin, y.end);
    line.length = static_cast<std::size_t>(scan.end - text);

    line.nbs.clear();
    line.weights.clear();
    for (Token nb = tokens.next(' '); nb; nb = tokens.next(' ')) {
        const long nb_value = parse_long(nb.begin, nb.end);
        if (!is_vertex_id(nb_value)) return InputLineFault::kIdOutOfRange;
        line.nbs.push_back(static_cast<int>(nb_value));
        const Token weight = tokens.next(' ');
        line.weights.push_back(weight ? parse_double(weight.begin, weight.end) : 0.0);
    }

    // The writer reads the pairs on all white space. With no white space but blanks and the TAB
    // that ends y, its words are the tokens cut here; otherwise they are compared one by one.
    const std::size_t spaces = scan.other_spaces;
    const bool words_are_tokens =
        std::find(y.begin, y.end, ' ') == y.end && (spaces == 0 || (spaces == 1 && *y.end == '\t'));
    line.keep_text = !words_are_tokens && !word_pairs_match(text, scan.end, line.nbs, line.weights);
    if (line.keep_text && !kept_ids_in_range(text, scan.end, kInputGroupWords)) return InputLineFault::kIdOutOfRange;
    return InputLineFault::kNone;
}
