// The round-1 worker's life and its loader.
#include "grid/str_worker.h"

#include <cstdlib>
#include <ctime>

#include "line_format/blank_line.h"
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
    load_lines(path, [this](char* line, int length, long long number) {
        input_line_number = number;
        if (!is_blank_line(line, static_cast<std::size_t>(length))) vertices.push_back(toVertex(line));
    });
    input_path = nullptr;
}
