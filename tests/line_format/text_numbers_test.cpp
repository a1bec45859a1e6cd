// The number texts of the line formats against the C functions whose results they give.
#include "line_format/text_numbers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "line_format/fixed_format.h"

namespace {

// Holds the number writers and readers of the line formats to the exact results of the C library:
// put_fixed6 and put_weight to snprintf with "%f", put_int to "%d", parse_double to strtod and
// parse_long to strtol. The tests draw on hand-picked awkward values and, for all but parse_long,
// on random ones too, and compare the two results value by value. fixed6 and printf_fixed6 wrap
// the two sides of the double tests as strings. Every generator has a fixed seed, so a failing
// value comes up again in the next run.
std::string fixed6(double w) {
    char buf[400];
    return std::string(buf, put_fixed6(buf, w));
}

std::string printf_fixed6(double w) {
    // The longest finite text is that of the largest negative double: a sign, 309 digits, a point
    // and 6 decimals, 317 characters, so snprintf does not cut it here.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%f", w);
    return buf;
}

// 0.0078125 is exactly 2^-7, so its seventh decimal is a true tie, which glibc rounds half to
// even, to 0.007812. 0.0000005 has no exact double, so there the stored value, slightly off the
// tie, decides the last digit. Code that rounded the decimal text instead of the stored value
// could pass one kind and fail the other.
TEST(FixedFormat, MatchesPrintfOnEdgeValues) {
    const double inf = std::numeric_limits<double>::infinity();
    // NaN is not equal to itself as a double, but here it is compared as text, so the sign printed
    // for -nan counts too.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // clang-format off
    const std::vector<double> weights = {
        0.0, -0.0, 0.5, 2.0, 1e-7, -1e-7, 0.0000005, 0.0000015, 0.0000025, 0.0078125, -0.0078125, 0.1234565,
        1.0000005, 2.5e-6, 123456789.1234565, 1e15, 1e22, 1e300, -1e300, std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
        std::numeric_limits<double>::denorm_min(), inf, -inf, nan, -nan, 36946.0, 0.090792, 4294967296.5};
    // clang-format on
    for (double w : weights) EXPECT_EQ(fixed6(w), printf_fixed6(w)) << w;
    EXPECT_LE(fixed6(-std::numeric_limits<double>::max()).size(), static_cast<std::size_t>(kMaxFixedChars));
}

TEST(FixedFormat, MatchesPrintfOnManyValues) {
    std::mt19937_64 gen(12345);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    // For the ties, a whole number k is divided by 128: k = 3 gives exactly 0.0234375, which
    // rounds to the even 0.023438, while k = 1 goes down to 0.007812.
    for (int i = 0; i < 200000; ++i) {
        // Decimal ties at the sixth place and random bit patterns both stress the rounding.
        const double tie = std::ldexp(static_cast<double>(gen() % 1000000), -7) * ((gen() & 1) ? 1 : -1);
        const double scaled = mantissa(gen) * std::pow(10.0, exponent(gen));
        // Any 64-bit pattern can come up, so the raw values include subnormals, infinities, NaNs
        // and numbers of 300 digits. memcpy is the defined way to read the bits as a double.
        std::uint64_t bits = gen();
        double raw;
        std::memcpy(&raw, &bits, sizeof raw);
        for (double w : {tie, scaled, raw}) ASSERT_EQ(fixed6(w), printf_fixed6(w)) << w;
    }
}

TEST(IntFormat, MatchesPrintfAtEveryDigitCountAndOnManyValues) {
    std::vector<int> values = {0, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    // The steps are long long because 5 * power - 1 reaches 4999999999 and the last power is
    // 10^10, both beyond int. Values above the int maximum are dropped; as v is not negative, -v
    // then fits as well. The int minimum is not reached this way and stands in the list above.
    for (long long power = 1; power <= 1000000000; power *= 10)
        for (long long v : {power - 1, power, power + 1, 2 * power, 5 * power - 1})
            if (v <= std::numeric_limits<int>::max())
                for (long long signed_v : {v, -v}) values.push_back(static_cast<int>(signed_v));
    // Stops at bit 30, since 1 << 31 does not fit a positive int.
    for (int bit = 0; bit < 31; ++bit) values.push_back(1 << bit);
    std::mt19937 gen(7);
    for (int i = 0; i < 100000; ++i) values.push_back(static_cast<int>(gen()));
    for (int v : values) {
        // 12 characters hold the longest text, the 11 of -2147483648. The result of put_int marks
        // where the text stops, so no terminator is needed.
        char written[12], expected[16];
        std::snprintf(expected, sizeof expected, "%d", v);
        ASSERT_EQ(std::string(written, put_int(written, v)), expected) << v;
    }
}

TEST(ParseNumbers, DoubleMatchesStrtod) {
    const std::vector<std::string> tokens = {
        "0",
        "1.0",
        "-2.5",
        "+3.25",
        ".5",
        "-.5",
        "1e5",
        "1e",
        "1.5e+",
        "2.5E-3",
        "0x1p3",
        "-0x10",
        "0x",
        "inf",
        "-inf",
        "infinity",
        "nan",
        "abc",
        "",
        "-",
        ".",
        "1e400",
        "-1e400",
        "1e-320",
        "4.9e-324",
        "12abc",
        "007",
        "1.5\r",
        "\t2.75",
        " 3",
        "-73500016",
        "40300009",
        "0.1234567890123456789012345678901234567890",
        "179769313486231570000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000"};
    for (const std::string& t : tokens) {
        // strtod stops at the terminator of the string, while parse_double is given the end of the
        // token. Both must use the longest numeric prefix: "12abc" is 12, "1e" is 1 and "abc" is
        // 0.
        const double expected = std::strtod(t.c_str(), nullptr);
        const double got = parse_double(t.data(), t.data() + t.size());
        // A NaN has many bit patterns, so only its being NaN and its sign are compared.
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(got)) << t;
            EXPECT_EQ(std::signbit(expected), std::signbit(got)) << t;
        } else {
            // Bits are compared because == takes 0.0 and -0.0 for equal.
            EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << t << ": " << expected << " vs " << got;
        }
    }
    std::mt19937_64 gen(7);
    for (int i = 0; i < 100000; ++i) {
        std::uint64_t bits = gen();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        char text[64];
        // "%.6f" of a huge value is longer than the buffer, and snprintf then keeps the first 63
        // characters. That is still a number, though another one than d, which is why the expected
        // value is read back from the text.
        std::snprintf(text, sizeof text, (i % 2) ? "%.17g" : "%.6f", d);
        const double expected = std::strtod(text, nullptr);
        const double got = parse_double(text, text + std::strlen(text));
        if (std::isnan(expected)) continue;
        ASSERT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << text;
    }
}

TEST(ParseNumbers, LongMatchesStrtol) {
    const std::vector<std::string> tokens = {"0",
                                             "42",
                                             "-42",
                                             "+7",
                                             "\t-9",
                                             "\r12",
                                             "12abc",
                                             "abc",
                                             "",
                                             "-",
                                             "2147483647",
                                             "-2147483647",
                                             "2147483648",
                                             "-2147483648",
                                             "9223372036854775807",
                                             "9223372036854775808",
                                             "-9223372036854775808",
                                             "-9223372036854775809",
                                             "99999999999999999999999",
                                             "0007",
                                             "999999999999999999",
                                             "-1000000000000000000",
                                             "0000000000000000009223372036854775808",
                                             "\v\f 5"};
    // Out-of-range tokens must clamp as strtol does: with a 64-bit long, 9223372036854775808 gives
    // 9223372036854775807. Leading zeros must not count as digits towards that limit, as in
    // "0007".
    for (const std::string& t : tokens)
        EXPECT_EQ(parse_long(t.data(), t.data() + t.size()), std::strtol(t.c_str(), nullptr, 10)) << t;
}

// The text is normalised, not copied: "01.500000" and "+1.000000" lose their first character,
// "1.5" gains zeros, and "abc" becomes 0.000000.
TEST(WeightText, IsWhatPrintfWritesForTheDoubleStrtodReads) {
    std::vector<std::string> tokens = {"1.500000",
                                       "0.000000",
                                       "-0.000000",
                                       "2",
                                       "1e-7",
                                       "0.0000005",
                                       "0.0000015",
                                       "123456789.123456",
                                       "999999999.999999",
                                       "1234567890.123456",
                                       "01.500000",
                                       "1.5",
                                       "-2.25",
                                       "abc",
                                       "",
                                       "1e308",
                                       "-1.7976931348623157e308",
                                       "inf",
                                       "-nan",
                                       "0x1p-3",
                                       "12abc",
                                       "+1.000000",
                                       "4.0000005"};
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        char text[64];
        // Nine whole digits and six decimals make 15 significant digits, which a double always
        // gives back, so each of these tokens must come out unchanged.
        const unsigned long long whole = random() % (i % 2 ? 1000000000ull : 100ull);
        std::snprintf(text, sizeof text, "%s%llu.%06llu", random() % 3 == 0 ? "-" : "", whole,
                      static_cast<unsigned long long>(random() % 1000000));
        tokens.push_back(text);
    }
    for (const std::string& token : tokens) {
        char expected[400];
        std::snprintf(expected, sizeof expected, "%f", std::strtod(token.c_str(), nullptr));
        char written[400];
        char* end = put_weight(written, token.data(), token.data() + token.size());
        // The text is taken up to the returned end, not up to a terminator.
        EXPECT_EQ(std::string(written, end), expected) << token;
    }
}

}  // namespace
