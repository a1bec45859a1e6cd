#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <string>

// Numbers read from the text of a token [begin, end) the way strtol (base 10) and strtod read
// them: the longest numeric prefix, 0 when there is none. Plain digit runs, which is all the
// part files hold, take a fast path; anything else goes through the C library on a copy.

namespace number_text_detail {
// Digits with an optional sign filling the whole token, at most 18 digits (no overflow).
inline bool plain_integer(const char* begin, const char* end, long long& value) {
    const char* p = begin;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    if (p == end || end - p > 18) return false;
    long long magnitude = 0;
    for (; p < end; ++p) {
        const unsigned digit = static_cast<unsigned>(*p - '0');
        if (digit > 9) return false;
        magnitude = magnitude * 10 + digit;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}
}  // namespace number_text_detail

// Sets `overflow` when the text's value lies outside the range of long long.
inline long long integer_of(const char* begin, const char* end, bool& overflow) {
    long long value;
    overflow = false;
    if (number_text_detail::plain_integer(begin, end, value)) return value;
    const std::string text(begin, end);
    errno = 0;
    value = std::strtoll(text.c_str(), nullptr, 10);
    overflow = errno == ERANGE;
    return value;
}

inline double double_of(const char* begin, const char* end) {
    long long value;
    // A zero may carry a sign that only strtod keeps.
    if (number_text_detail::plain_integer(begin, end, value) && value != 0) return static_cast<double>(value);
    const std::string text(begin, end);
    return std::strtod(text.c_str(), nullptr);
}
