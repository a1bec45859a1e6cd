// Number conversions of the line formats: strtol (base 10) and strtod on a token [begin, end), faster.
#pragma once

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "line_format/text_words.h"

// strtol(token, nullptr, 10): leading white space, an optional sign, the longest run of digits;
// 0 without digits; LONG_MAX / LONG_MIN when the value does not fit.
inline long parse_long(const char* begin, const char* end) {
    const char* p = begin;
    // The C locale's white space, which is all the program ever runs in.
    while (p < end && is_c_space(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const std::uint64_t limit = negative ? static_cast<std::uint64_t>(LONG_MAX) + 1 : LONG_MAX;
    std::uint64_t magnitude = 0;
    // 18 digits stay below 10^18 and cannot reach the limit: only longer runs are checked.
    const char* unchecked_end = end - p > 18 ? p + 18 : end;
    for (; p < unchecked_end && *p >= '0' && *p <= '9'; ++p)
        magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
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

// -?[0-9]+(\.[0-9]*)? with at most 15 digits at p, as an exact integer over an exact power of ten,
// whose quotient IEEE division rounds correctly, as strtod does. Returns the end of that text, or
// null when the text at p does not start with that form or holds more digits. in_text(q) tells
// whether q still lies in the text; over a NUL-terminated text it may always be true.
template <class InText>
inline const char* read_short_decimal(const char* p, InText in_text, double& value) {
    static const double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = in_text(p) && *p == '-';
    if (negative) ++p;
    std::uint64_t digits = 0;
    const char* const int_begin = p;
    for (; in_text(p) && *p >= '0' && *p <= '9'; ++p) digits = digits * 10 + static_cast<unsigned>(*p - '0');
    if (p == int_begin) return nullptr;
    int count = static_cast<int>(p - int_begin);
    int decimals = 0;
    if (in_text(p) && *p == '.') {
        const char* const fraction_begin = ++p;
        for (; in_text(p) && *p >= '0' && *p <= '9'; ++p) digits = digits * 10 + static_cast<unsigned>(*p - '0');
        decimals = static_cast<int>(p - fraction_begin);
        count += decimals;
    }
    if (count > 15) return nullptr;
    const double magnitude = static_cast<double>(digits) / powers[decimals];
    value = negative ? -magnitude : magnitude;
    return p;
}

// strtod(token, nullptr) in the C locale.
inline double parse_double(const char* begin, const char* end) {
    double value;
    const auto in_token = [end](const char* p) { return p < end; };
    if (read_short_decimal(begin, in_token, value) == end) return value;
    if (begin < end && ((*begin >= '0' && *begin <= '9') || *begin == '-' || *begin == '.')) {
        const std::from_chars_result r = std::from_chars(begin, end, value);
        // from_chars knows no hexadecimal prefix and leaves out-of-range results to strtod.
        if (r.ec == std::errc() && (r.ptr == end || (*r.ptr != 'x' && *r.ptr != 'X'))) return value;
    }
    const std::string token(begin, end);
    return std::strtod(token.c_str(), nullptr);
}
