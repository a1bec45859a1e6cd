#pragma once

// White-space words of the line formats, as a C++ stream in the C locale reads them; both rounds'
// line writers re-read the kept text this way.

// Blank, TAB, newline, vertical tab, form feed, carriage return.
inline bool is_c_space(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') < 5; }

// The next word [begin, stop) of [p, end), p moved past it; false at the end.
inline bool next_word(const char*& p, const char* end, const char*& begin, const char*& stop) {
    while (p < end && is_c_space(*p)) ++p;
    if (p == end) return false;
    begin = p;
    while (p < end && !is_c_space(*p)) ++p;
    stop = p;
    return true;
}

// The neighbour groups of a kept line as the line writers read them: after the first three words,
// groups of `group_words` words, the neighbour id first and its weight second ([end, end) when the
// line ends before it). on_group(id_begin, id_end, weight_begin, weight_end) for each group.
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
