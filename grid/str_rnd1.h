#pragma once

#include <vector>

#include "grid/str_worker.h"

// The round-1 worker: parses the input lines and writes the part-file lines.
class STRRnd1 : public STRWorker {
public:
    STRVertex* toVertex(char* line) override;
    void toline(STRVertex* v, BufferedWriter& writer) override;

    // Scratch space for the pieces of an output line; the longest piece (a neighbour group with
    // a weight of the largest magnitude) takes 354 characters.
    char text_buf[1000];

private:
    // The neighbours of the line being parsed, so that each vertex gets arrays of exact size.
    std::vector<int> parsed_nbs;
    std::vector<double> parsed_weights;
};
