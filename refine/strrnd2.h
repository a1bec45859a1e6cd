#pragma once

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
};
