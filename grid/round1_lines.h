// The round-1 worker with the line formats: the input line read, the part-file line written.
#pragma once

#include "grid/str_worker.h"
#include "line_format/input_line.h"

class STRRnd1 : public STRWorker {
public:
    // A line outside the format ends the job, naming the file and line being loaded.
    STRVertex* toVertex(char* line) override;
    void toline(STRVertex* v, BufferedWriter& writer) override;

private:
    // The line being parsed, so that each vertex gets arrays of exact size.
    InputLine parsed_;
};
