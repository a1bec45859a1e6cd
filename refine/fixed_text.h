#pragma once

#include <charconv>
#include <cstdio>

#include "refine/number_text.h"

// Text pieces of an output line, identical to what printf writes for them.

// "%d"
inline char* write_int(char* out, int value) { return std::to_chars(out, out + 11, value).ptr; }

// Longest "%f" text of a finite double (a 309-digit integer part, the point, six decimals), or
// of inf and nan.
constexpr int kMaxFixedText = 317;

namespace fixed_text_detail {
// -?(0|[1-9][0-9]{0,8})\.[0-9]{6}: at most 15 significant digits, so the double that strtod
// makes of it lies within 1.2e-7 of it, and rounding that double to six decimals gives the text
// back unchanged (a negative zero keeps its sign both ways).
inline bool reads_back_unchanged(const char* begin, const char* end) {
    const char* p = begin;
    if (p < end && *p == '-') ++p;
    const char* int_begin = p;
    while (p < end && *p >= '0' && *p <= '9') ++p;
    const long int_digits = p - int_begin;
    if (int_digits < 1 || int_digits > 9 || (int_digits > 1 && *int_begin == '0')) return false;
    if (end - p != 7 || *p != '.') return false;
    for (++p; p < end; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}
}  // namespace fixed_text_detail

// "%f" of the double that the token [begin, end) reads as with strtod.
inline char* write_weight(char* out, const char* begin, const char* end) {
    if (fixed_text_detail::reads_back_unchanged(begin, end)) {
        for (const char* p = begin; p < end; ++p) *out++ = *p;
        return out;
    }
    return out + std::snprintf(out, kMaxFixedText + 1, "%f", double_of(begin, end));
}
