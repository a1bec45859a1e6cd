// The neighbour groups of a kept line, read on white space the way both rounds' line writers read them.
#pragma once

#include "line_format/text_numbers.h"
#include "line_format/text_words.h"
#include "line_format/vertex_id_range.h"

// After the first three words, groups of `group_words` words, the neighbour id first and its weight
// second ([end, end) when the line ends before it). on_group(id_begin, id_end, weight_begin,
// weight_end) for each group.
template <class OnGroup>
void for_each_kept_group(const char* p, const char* end, int group_words, OnGroup on_group) {
    const char* begin;
    const char* stop;
    for (int skipped = 0; skipped < 3; ++skipped)
        if (!next_word(p, end, begin, stop)) return;
    while (next_word(p, end, begin, stop)) {
        const char* const id_begin = begin;
        const char* const id_end = stop;
        const char* weight_begin = end;
        const char* weight_end = end;
        next_word(p, end, weight_begin, weight_end);
        for (int skipped = 2; skipped < group_words && next_word(p, end, begin, stop); ++skipped) {
        }
        on_group(id_begin, id_end, weight_begin, weight_end);
    }
}

// Whether every neighbour id that a writer takes from the kept line [begin, end) is a vertex id,
// so that none is written as another id.
inline bool kept_ids_in_range(const char* begin, const char* end, int group_words) {
    bool in_range = true;
    auto check_id = [&](const char* id_begin, const char* id_end, const char*, const char*) {
        in_range = in_range && is_vertex_id(parse_long(id_begin, id_end));
    };
    for_each_kept_group(begin, end, group_words, check_id);
    return in_range;
}
