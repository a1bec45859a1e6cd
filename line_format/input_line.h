// Reading a line of a round-1 input file: "id x y", a TAB, then pairs of neighbour id and weight.
#pragma once

#include <cstddef>
#include <vector>

// Words in each neighbour group: the neighbour id and its weight.
constexpr int kInputGroupWords = 2;

enum class InputLineFault {
    kNone,
    kMissingLeadingTokens,  // no id, x or y
    kIdOutOfRange,          // a vertex or neighbour id outside -2147483647..2147483647
};

// What a round-1 input line says about its vertex.
struct InputLine {
    int id = 0;
    double x = 0;
    double y = 0;
    std::vector<int> nbs;
    // The weight of each neighbour, as the line writer reads it (0 for a missing last one).
    std::vector<double> weights;
    std::size_t length = 0;  // of the text
    // The line writer must read the neighbour pairs from the text itself: read there on all white
    // space, they are not `nbs` with `weights`.
    bool keep_text = false;
};

// Reads `text` (NUL-terminated, left as it is) into `line`, whose lists it replaces. Tokens are
// cut as strtok cuts them: blanks separate them, except that y runs up to the TAB. The neighbour
// ids that the line writer reads from a kept text are checked too.
InputLineFault parse_input_line(const char* text, InputLine& line);
