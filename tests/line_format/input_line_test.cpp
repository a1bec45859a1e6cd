// Reading a round-1 input line: its fields, and whether the writer must read its own text again.
#include "line_format/input_line.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

bool in_id_range(long value) { return value >= -2147483647 && value <= 2147483647; }

// The line as strtok, strtol and strtod read it: the id and x cut at blanks, y at the TAB, then
// neighbour ids at blanks. The weights, and ids that must be in range too, are those the writer
// reads from the white-space words of the text (0 for a missing last weight).
InputLineFault read_by_the_c_library(const std::string& text, InputLine& line) {
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    const char* id = std::strtok(buf.data(), " ");
    const char* x = id ? std::strtok(nullptr, " ") : nullptr;
    const char* y = x ? std::strtok(nullptr, "\t") : nullptr;
    if (!y) return InputLineFault::kMissingLeadingTokens;
    bool in_range = in_id_range(std::strtol(id, nullptr, 10));
    line.id = static_cast<int>(std::strtol(id, nullptr, 10));
    line.x = std::strtod(x, nullptr);
    line.y = std::strtod(y, nullptr);
    while (const char* nb = std::strtok(nullptr, " ")) {
        in_range = in_range && in_id_range(std::strtol(nb, nullptr, 10));
        line.nbs.push_back(static_cast<int>(std::strtol(nb, nullptr, 10)));
        std::strtok(nullptr, " ");
    }
    std::vector<char> words(text.begin(), text.end());
    words.push_back('\0');
    int k = 0;
    for (const char* w = std::strtok(words.data(), " \t\n\v\f\r"); w; w = std::strtok(nullptr, " \t\n\v\f\r"), ++k)
        if (k >= 3 && (k - 3) % 2 == 0) {
            in_range = in_range && in_id_range(std::strtol(w, nullptr, 10));
            line.weights.push_back(0.0);
        } else if (k >= 3) {
            line.weights.back() = std::strtod(w, nullptr);
        }
    return in_range ? InputLineFault::kNone : InputLineFault::kIdOutOfRange;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expect_read_as_the_c_library(const std::string& text) {
    InputLine expected;
    InputLine line;
    const InputLineFault fault = read_by_the_c_library(text, expected);
    ASSERT_EQ(parse_input_line(text.c_str(), line), fault) << text;
    if (fault != InputLineFault::kNone) return;
    EXPECT_EQ(line.id, expected.id) << text;
    EXPECT_TRUE(same_bits(line.x, expected.x)) << text;
    EXPECT_TRUE(same_bits(line.y, expected.y)) << text;
    EXPECT_EQ(line.nbs, expected.nbs) << text;
    EXPECT_EQ(line.length, text.size()) << text;
    if (!line.keep_text) {
        ASSERT_EQ(line.weights.size(), expected.weights.size()) << text;
        for (std::size_t k = 0; k < line.weights.size(); ++k)
            EXPECT_TRUE(same_bits(line.weights[k], expected.weights[k])) << text << " weight " << k;
    }
}

TEST(InputLine, ReadsFieldsByTheInputFormat) {
    // Weights are those the writer reads from the line; a line is kept only where its white-space
    // words pair up differently from the parsed neighbours.
    struct Case {
        std::string text;
        int id;
        double x, y;
        std::vector<int> nbs;
        std::vector<double> weights;
        bool keeps_text;
    } cases[] = {
        {"7 0.25 3.5\t8 1.0 12 2.5", 7, 0.25, 3.5, {8, 12}, {1.0, 2.5}, false},
        {"5 1.0 2.0", 5, 1.0, 2.0, {}, {}, false},
        {"5 1.0 2.0\t", 5, 1.0, 2.0, {}, {}, false},
        {"5 1.0 2.0 \t6 1", 5, 1.0, 2.0, {6}, {1.0}, false},                       // blank before the TAB
        {"5   1.0  2.0\t  6   1.5  7 2", 5, 1.0, 2.0, {6, 7}, {1.5, 2.0}, false},  // runs of blanks
        {"5 1 2\t6 1.5 6 2.5", 5, 1.0, 2.0, {6, 6}, {1.5, 2.5}, false},            // duplicate neighbour
        {"5 1.0 2.0 6 1.5", 5, 1.0, 2.0, {}, {}, true},                    // neighbours after a blank, not a TAB
        {"5 1.0 2.0\t6 1.5\r", 5, 1.0, 2.0, {6}, {1.5}, false},            // CR line end
        {"5 1.0 2.0\t6 1.5\v7 2", 5, 1.0, 2.0, {6, 2}, {1.5, 0.0}, true},  // white space the parse keeps in a token
        {"5 1.0\t2.0 3 4", 5, 1.0, 3.0, {}, {}, true},                     // TAB inside the x token
        {"5 1 2\t6 1.5 7", 5, 1.0, 2.0, {6, 7}, {1.5, 0.0}, false},        // missing last weight
        {"-12 -1e3 .5\t-3 1 0 2", -12, -1000.0, 0.5, {-3, 0}, {1.0, 2.0}, false},
        {"2147483647 0 0\t-2147483647 1", 2147483647, 0, 0, {-2147483647}, {1.0}, false},
        {"abc x y\tq 1", 0, 0, 0, {0}, {1.0}, false},  // tokens without a number read as 0
    };
    for (const Case& c : cases) {
        InputLine line;
        ASSERT_EQ(parse_input_line(c.text.c_str(), line), InputLineFault::kNone) << c.text;
        EXPECT_EQ(line.id, c.id) << c.text;
        EXPECT_EQ(line.x, c.x) << c.text;
        EXPECT_EQ(line.y, c.y) << c.text;
        EXPECT_EQ(line.nbs, c.nbs) << c.text;
        EXPECT_EQ(line.length, c.text.size()) << c.text;
        EXPECT_EQ(line.keep_text, c.keeps_text) << c.text;
        if (!c.keeps_text) {
            EXPECT_EQ(line.weights, c.weights) << c.text;
        }
    }
}

TEST(InputLine, ReadsNumbersAsTheCLibraryDoes) {
    // Lines at the edge of the common shape: each must read as the general rule reads it.
    const std::vector<std::string> tricky = {
        "0 0 0",
        "-0 -0 -0\t-0 -0",
        "007 01.50 -00.25\t08 0009.5",
        "+5 +1.5 +2\t+6 +1",
        "5 .5 -.5\t6 .25",
        "5 1. 2.\t6 3.",
        "5 1e3 2E-2\t6 1e-7",
        "5 0x1p3 inf\t6 nan 7 -inf",
        "5 123456789012345 1.23456789012345\t6 1234567890.12345",      // 15 digits
        "5 1234567890123456 12345678901234.56\t6 0.1234567890123456",  // 16 digits
        "5 1 2\t6 1 ",
        "5 1 2\t6 1  ",
        "5 1 2 \t6 1",
        "5 1 2\t\t6 1",
        "5 1 2\t6 1\t7 2",
        "5 1 2\t 6 1",
        "5 1 2\t6  1",
        "5 1 2\t6 1 7",
        "5 1 2\t6 1 7 ",
        "5 1 2\t6 1\r",
        "5 1 2\r",
        "5 1 2\r\t6 1",
        "5 1 2\t6 1.5x 7 2",
        "5 1 2\t6x 1 7 2",
        "5x 1y 2z\t6 1",
        "5 1 2\t-2147483647 1 2147483647 2",
        "2147483647 1 2\t0 0.000000",
        "5 - -\t- -",
        "5 1 2\t6 -1.5 -7 -2.25",
        "5 1 2\t6 9007199254740993",
        "5 1 2\t6 4.9e-324 7 1e400",
    };
    for (const std::string& text : tricky) expect_read_as_the_c_library(text);

    // Random lines of common and odd tokens and separators.
    const std::vector<std::string> ints = {"0",          "7",   "-7", "12345678", "-2147483647",
                                           "2147483647", "007", "+3", "-0",       "4x"};
    const std::vector<std::string> decimals = {
        "0",   "1.5", "-2.25", "4806619.229",     "2042.132893",      "0.000001", ".5",
        "1e5", "1.",  "-0.0",  "123456789012345", "1234567890123456", "7y",       "nan"};
    const std::vector<std::string> blanks = {" ", " ", " ", "  ", "\t", " \t", "\r"};
    std::mt19937 random(11);
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    for (int i = 0; i < 20000; ++i) {
        const bool plain = random() % 2;
        auto sep = [&] { return plain ? std::string(" ") : pick(blanks); };
        std::string text = pick(ints) + sep() + pick(decimals) + sep() + pick(decimals) + (plain ? "\t" : pick(blanks));
        const int pairs = static_cast<int>(random() % 5);
        for (int k = 0; k < pairs; ++k) text += pick(ints) + sep() + pick(decimals) + (k + 1 < pairs ? sep() : "");
        if (random() % 4 == 0) text += sep();
        expect_read_as_the_c_library(text);
        if (HasFailure()) return;
    }
}

TEST(InputLine, TellsAMissingTokenOrAnIdOutOfRange) {
    const struct {
        std::string text;
        InputLineFault fault;
    } cases[] = {
        {"5", InputLineFault::kMissingLeadingTokens},
        {"5 1.0", InputLineFault::kMissingLeadingTokens},
        {"5 1.0 ", InputLineFault::kMissingLeadingTokens},
        {"2147483648 1 2\t6 1", InputLineFault::kIdOutOfRange},
        {"-2147483648 1 2\t6 1", InputLineFault::kIdOutOfRange},
        {"5 1 2\t-2147483648 1", InputLineFault::kIdOutOfRange},
        {"5 1 2\t6 1 99999999999 2", InputLineFault::kIdOutOfRange},
        {"5 1 2\t6 1 00000000002147483648 2", InputLineFault::kIdOutOfRange},
        // The writer reads the pairs of this line from its text, whose ids are checked too.
        {"5 1 2\t6 1\v99999999999 2", InputLineFault::kIdOutOfRange},
    };
    for (const auto& c : cases) {
        InputLine line;
        EXPECT_EQ(parse_input_line(c.text.c_str(), line), c.fault) << c.text;
    }
}

}  // namespace
