#pragma once

#include <iostream>

#include "runtime/stdout_line.h"
#include "runtime/worker_identity.h"
#include "storage/cluster_access.h"
#include "storage/line_reader.h"

// Reads the cluster file at `path` over a connection of its own and hands each line to
// on_line(text, length, number): the text NUL-terminated in place in the reader's buffer, the
// number counted from 1. Then closes the file, disconnects and prints this worker's loaded line.
template <class OnLine>
void load_lines(const char* path, OnLine on_line) {
    hdfsFS fs = getHdfsFS();
    hdfsFile file = getRHandle(path, fs);
    LineReader reader(fs, file);
    long long number = 0;
    while (char* line = reader.getLine()) {
        line[reader.line_len] = '\0';
        on_line(line, reader.line_len, ++number);
    }
    hdfsCloseFile(fs, file);
    hdfsDisconnect(fs);
    emit_line(std::cout, stream_text("Worker ", _my_rank, ": \"", path, "\" loaded"));
}
