// Which lines of a vertex file carry no vertex.
#pragma once

#include <cstddef>

// A line of blanks, TABs and carriage returns only, or an empty one.
inline bool is_blank_line(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r') return false;
    return true;
}
