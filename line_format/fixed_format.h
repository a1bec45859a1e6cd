// The "%d" and "%f" forms of the output lines, written without the cost of printf.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "line_format/plain_numbers.h"
#include "line_format/text_numbers.h"

// The longest "%f" text of a double: 309 integer digits, a sign, the point and six decimals.
constexpr int kMaxFixedChars = 317;

namespace fixed_format_detail {
// "00" to "99", the two digits of each value below 100.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of v: blocks and workers are short, so those come first.
inline char* put_unsigned(char* out, std::uint32_t v) {
    if (v < 10) {
        *out = static_cast<char>('0' + v);
        return out + 1;
    }
    static constexpr std::uint32_t kPowers[] = {1,      10,      100,      1000,      10000,
                                                100000, 1000000, 10000000, 100000000, 1000000000};
    // The bit length times log10(2) is the digit count or one more.
    const int guess = ((32 - __builtin_clz(v)) * 1233) >> 12;
    const int digits = guess + (v >= kPowers[guess]);
    char* p = out + digits;
    while (v >= 100) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (v >= 10) {
        std::memcpy(p - 2, kDigitPairs + 2 * v, 2);
    } else {
        p[-1] = static_cast<char>('0' + v);
    }
    return out + digits;
}
}  // namespace fixed_format_detail

// Same text as printf("%d", value).
inline char* put_int(char* out, int value) {
    if (value < 0) {
        *out++ = '-';
        return fixed_format_detail::put_unsigned(out, 0u - static_cast<std::uint32_t>(value));
    }
    return fixed_format_detail::put_unsigned(out, static_cast<std::uint32_t>(value));
}

namespace fixed_format_detail {
// The digits of micros / 10^6, a point and six decimals; micros stays below 2^32 * 10^6.
inline char* put_micros(char* out, std::uint64_t micros) {
    out = put_unsigned(out, static_cast<std::uint32_t>(micros / 1000000));
    const std::uint32_t fraction = static_cast<std::uint32_t>(micros % 1000000);
    out[0] = '.';
    std::memcpy(out + 1, kDigitPairs + 2 * (fraction / 10000), 2);
    std::memcpy(out + 3, kDigitPairs + 2 * (fraction / 100 % 100), 2);
    std::memcpy(out + 5, kDigitPairs + 2 * (fraction % 100), 2);
    return out + 7;
}
}  // namespace fixed_format_detail

// Same text as printf("%f", value), infinities and NaNs included.
inline char* put_fixed6(char* out, double value) {
    // Below 10^9 the product magnitude * 10^6 is exact but for half an ulp, at most scaled * 2^-53:
    // unless its fraction lies that close to one half, it rounds to the same integer as the exact
    // value, which is what printf writes. Ties and everything else take the general path.
    const double magnitude = std::fabs(value);
    if (magnitude < 1e9) {
        const double scaled = magnitude * 1e6;
        const double whole = std::floor(scaled);
        const double fraction = scaled - whole;
        if (std::fabs(fraction - 0.5) > scaled * 0x1p-52) {
            if (std::signbit(value)) *out++ = '-';
            return fixed_format_detail::put_micros(out, static_cast<std::uint64_t>(whole) + (fraction > 0.5));
        }
    }
    return std::to_chars(out, out + kMaxFixedChars, value, std::chars_format::fixed, 6).ptr;
}

// "%f" of the double that the token [begin, end) reads as with strtod; a token already in the
// plain weight form (every weight of a part file) is copied as it stands.
inline char* put_weight(char* out, const char* begin, const char* end) {
    if (plain_weight_end(begin, [end](const char* p) { return p < end; }) == end) {
        for (const char* p = begin; p < end; ++p) *out++ = *p;
        return out;
    }
    return put_fixed6(out, parse_double(begin, end));
}
