// The numbers of a line in the exact forms that the part-file writer gives them, read fast.
#pragma once

namespace plain_numbers_detail {
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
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

// The value of a text that read_plain_int has accepted before, up to `stop`; p moves past the stop.
inline int decode_plain_int(const char*& p, char stop) {
    const bool negative = *p == '-';
    if (negative) ++p;
    long long value = 0;
    for (; *p != stop; ++p) value = value * 10 + (*p - '0');
    ++p;
    return static_cast<int>(negative ? -value : value);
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
