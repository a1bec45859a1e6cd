#include "grid/str_worker.h"

#include <cstdlib>
#include <ctime>

#include "storage/load_lines.h"

STRWorker::STRWorker() {
    // Workers constructed within the same second draw the same samples.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    sample_rate = 0.05;
}

STRWorker::~STRWorker() {
    for (STRVertex* v : vertices) delete v;
    blk2slv.release();
    std::vector<STRVertex*>().swap(vertices);
}

void STRWorker::load_graph(const char* path) {
    input_path = path;
    load_lines(path, [this](char* line, int, long long number) {
        input_line_number = number;
        if (STRVertex* v = toVertex(line)) vertices.push_back(v);
    });
    input_path = nullptr;
}
