#include "grid/str_worker.h"

#include <cstdlib>
#include <ctime>
#include <iostream>

#include "runtime/stdout_line.h"

#include "runtime/worker_identity.h"
#include "storage/cluster_access.h"
#include "storage/line_reader.h"

STRWorker::STRWorker() {
    // Workers constructed within the same second draw the same samples.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    nx = 4;
    ny = 4;
    sample_rate = 0.05;
}

STRWorker::~STRWorker() {
    for (STRVertex* v : vertices) delete v;
    blk2slv.release();
    std::vector<STRVertex*>().swap(vertices);
}

void STRWorker::load_graph(const char* path) {
    hdfsFS fs = getHdfsFS();
    hdfsFile file = getRHandle(path, fs);
    {
        LineReader reader(fs, file);
        input_path = path;
        input_line_number = 0;
        while (char* line = reader.getLine()) {
            ++input_line_number;
            line[reader.line_len] = '\0';
            if (STRVertex* v = toVertex(line)) vertices.push_back(v);
        }
        input_path = nullptr;
        hdfsCloseFile(fs, file);
        hdfsDisconnect(fs);
        emit_line(std::cout, stream_text("Worker ", _my_rank, ": \"", path, "\" loaded"));
    }
}
