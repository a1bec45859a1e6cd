// The number texts of the generated files.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>

// Appenders for the text of the generated files; each writes at `out` and returns the new end.

inline char* append_int(char* out, int64_t value) { return std::to_chars(out, out + 24, value).ptr; }

// A coordinate held in thousandths, written with exactly three decimals.
inline char* append_thousandths(char* out, int64_t value) {
    out = append_int(out, value / 1000);
    int64_t fraction = value % 1000;
    *out++ = '.';
    *out++ = static_cast<char>('0' + fraction / 100);
    *out++ = static_cast<char>('0' + fraction / 10 % 10);
    *out++ = static_cast<char>('0' + fraction % 10);
    return out;
}

// Six decimals are what the job writes back, so they carry every digit that survives a run.
inline char* append_weight(char* out, double weight, bool integer) {
    if (integer) return append_int(out, std::max<int64_t>(1, std::llround(weight)));
    return std::to_chars(out, out + 40, weight, std::chars_format::fixed, 6).ptr;
}

// Upper bounds of the text of one vertex, for buffer sizing.
constexpr int64_t kMaxLineHead = 64;
constexpr int64_t kMaxNeighbourText = 48;
