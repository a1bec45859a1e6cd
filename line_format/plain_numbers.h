// The numbers of a line in the exact forms that the part-file writer gives them, read fast.
#pragma once

#include <cstdint>
#include <cstring>

namespace plain_numbers_detail {
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The 8 bytes at p, the first in the lowest byte.
inline std::uint64_t load8(const char* p) {
    std::uint64_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return bytes;
}

// Where the first byte c stands among the 8 of `bytes`, 8 when none is c.
inline int first_byte(std::uint64_t bytes, char c) {
    const std::uint64_t x = bytes ^ (0x0101010101010101ull * static_cast<unsigned char>(c));
    // The lowest byte that is 0 in x sets its high bit here; borrows reach only the bytes above it.
    const std::uint64_t zeros = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
    return zeros == 0 ? 8 : __builtin_ctzll(zeros) >> 3;
}

// The value of the first n (1 to 8) bytes of `bytes`, all decimal digits, the first the highest.
inline std::uint32_t digits_value(std::uint64_t bytes, int n) {
    // The bytes after the digits borrow only from those above them, which the shift drops; the
    // digits end in the high bytes behind zeros, then neighbouring lanes are joined three times.
    std::uint64_t v = (bytes - 0x3030303030303030ull) << (8 * (8 - n));
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
    v = (v * 10000 + (v >> 32)) & 0x00000000FFFFFFFFull;
    return static_cast<std::uint32_t>(v);
}
}  // namespace plain_numbers_detail

// "%d" text, -?(0|[1-9][0-9]*), ending at `stop`, with a value in [low, high]; p moves past the
// stop. False for any other text, p unmoved.
inline bool read_plain_int(const char*& p, char stop, long long low, long long high, int& out) {
    using plain_numbers_detail::is_digit;
    const char* q = p;
    const bool negative = *q == '-';
    if (negative) ++q;
    const char* const digits = q;
    long long value = 0;
    // Eleven digits are out of range already; reading stops there.
    while (is_digit(*q) && q - digits < 11) value = value * 10 + (*q++ - '0');
    const long count = q - digits;
    if (count == 0 || *q != stop) return false;
    if (*digits == '0' && (count > 1 || negative)) return false;
    if (negative) value = -value;
    if (value < low || value > high) return false;
    out = static_cast<int>(value);
    p = q + 1;
    return true;
}

// The end of the weight text -?(0|[1-9][0-9]{0,8})\.[0-9]{6} at the start of p, or null when it
// does not start there. It has at most 15 significant digits, so that "%f" of the double that
// strtod reads of it gives the text back unchanged (a negative zero keeps its sign both ways).
// in_text(q) tells whether q still lies in the text; over a NUL-terminated text it may always
// be true, as the NUL ends the form.
template <class InText>
inline const char* plain_weight_end(const char* p, InText in_text) {
    using plain_numbers_detail::is_digit;
    if (in_text(p) && *p == '-') ++p;
    const char* const digits = p;
    while (in_text(p) && is_digit(*p)) ++p;
    const long count = p - digits;
    if (count < 1 || count > 9 || (count > 1 && *digits == '0')) return nullptr;
    if (!in_text(p) || *p++ != '.') return nullptr;
    for (int i = 0; i < 6; ++i, ++p)
        if (!in_text(p) || !is_digit(*p)) return nullptr;
    return p;
}
