// White-space words of a line, as a C++ stream in the C locale reads them.
#pragma once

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
