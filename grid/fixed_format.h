#pragma once

// The "%d" and "%f" forms of the output lines, written without the cost of printf.

#include <charconv>

// The longest "%f" text of a double: 309 integer digits, a sign, the point and six decimals.
constexpr int MAX_FIXED_CHARS = 317;

inline char* put_int(char* out, int value) { return std::to_chars(out, out + 11, value).ptr; }

// Same text as printf("%f", value), infinities and NaNs included.
inline char* put_fixed6(char* out, double value) {
    return std::to_chars(out, out + MAX_FIXED_CHARS, value, std::chars_format::fixed, 6).ptr;
}
