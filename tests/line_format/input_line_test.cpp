// Reading a round-1 input line: its fields, and whether the writer must read its own text again.
#include "line_format/input_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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

}  // namespace
