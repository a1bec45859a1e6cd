// The round-2 worker with the line format of the part files: the round-1 line read, the round-2 line written.
#pragma once

#include <string>

#include "line_format/output_line.h"
#include "line_format/part_line.h"
#include "refine/neighbour_lookup.h"
#include "refine/str2_worker.h"

class STRRnd2 : public STR2Worker {
public:
    // A line outside the format ends the job, naming the file and line being loaded.
    STR2Vertex* toVertex(char* line) override;
    // id, new block id and this worker, then per neighbour group of the kept line: neighbour id,
    // weight, and the new block id and worker that the neighbour sent (0 0 when it sent nothing).
    void toline(STR2Block* block, STR2Vertex* v, BufferedWriter& writer) override;

private:
    // Ends the job for a line that parse_part_line could not read.
    void report_fault(PartLineFault fault) const;
    // The groups of a kept line of "id weight " pairs, or of a whole kept line.
    static void write_pairs(const KeptLine& line, const NeighbourLookup& info, OutputLine& out);
    static void write_groups(const KeptLine& line, const NeighbourLookup& info, OutputLine& out);

    // Scratch of toVertex, reused from line to line.
    PartLine parsed_;
    std::string parsed_pairs_;
};
