#pragma once

#include <string>

#include "refine/neighbour_lookup.h"
#include "refine/part_line.h"
#include "refine/str2_worker.h"

// The round-2 worker with the line format of the round-1 part files.
class STRRnd2 : public STR2Worker {
public:
    // A line outside the format ends the job, naming the file and line being loaded.
    STR2Vertex* toVertex(char* line) override;
    // id, new block id and this worker, then per neighbour group of the kept line: neighbour id,
    // weight, and the new block id and worker that the neighbour sent (0 0 when it sent nothing).
    void toline(STR2Block* block, STR2Vertex* v, BufferedWriter& writer) override;

    char text_buf[1000];

private:
    // Ends the job for a line that parse_part_line could not read.
    void report_fault(PartLineFault fault) const;
    // The groups of a kept line of "id weight " pairs, or of a whole kept line, from `out` in
    // text_buf on; returns the end of the text not yet handed to the writer.
    char* write_pairs(const KeptLine& line, const NeighbourLookup& info, char* out, BufferedWriter& writer);
    char* write_groups(const KeptLine& line, const NeighbourLookup& info, char* out, BufferedWriter& writer);
    // Hands text_buf up to `out` to the writer when a group might not fit behind it.
    char* make_room(char* out, BufferedWriter& writer);

    // Scratch of toVertex, reused from line to line.
    PartLine parsed_;
    std::string parsed_pairs_;
};
