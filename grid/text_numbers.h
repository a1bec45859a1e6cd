#pragma once

// Number conversions of the text formats with the results of strtol (base 10) and strtod, on a
// token given as [begin, end), without their per-call cost in the common cases.

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

// strtol(token, nullptr, 10): leading white space, an optional sign, the longest run of digits;
// 0 without digits; LONG_MAX / LONG_MIN when the value does not fit.
inline long parse_long(const char* begin, const char* end) {
    const char* p = begin;
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const std::uint64_t limit = negative ? static_cast<std::uint64_t>(LONG_MAX) + 1 : LONG_MAX;
    std::uint64_t magnitude = 0;
    bool saturated = false;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        const unsigned digit = static_cast<unsigned>(*p - '0');
        if (saturated || magnitude > (limit - digit) / 10) {
            saturated = true;
            continue;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (saturated) return negative ? LONG_MIN : LONG_MAX;
    return negative ? static_cast<long>(0 - magnitude) : static_cast<long>(magnitude);
}

// strtod(token, nullptr) in the C locale.
inline double parse_double(const char* begin, const char* end) {
    if (begin < end && ((*begin >= '0' && *begin <= '9') || *begin == '-' || *begin == '.')) {
        double value;
        const std::from_chars_result r = std::from_chars(begin, end, value);
        // from_chars knows no hexadecimal prefix and leaves out-of-range results to strtod.
        if (r.ec == std::errc() && (r.ptr == end || (*r.ptr != 'x' && *r.ptr != 'X'))) return value;
    }
    const std::string token(begin, end);
    return std::strtod(token.c_str(), nullptr);
}
