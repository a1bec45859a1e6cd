// load_lines: every line of a cluster file handed to a callback.
#pragma once

#include <cstring>
#include <iostream>

#include "runtime/fatal.h"
#include "runtime/stdout_line.h"
#include "runtime/worker_identity.h"
#include "storage/cluster_access.h"
#include "storage/line_reader.h"

// Reads the cluster file at `path` over a connection of its own and hands each line to
// on_line(text, length, number): the text NUL-terminated in place in the reader's buffer, the
// number counted from 1. Then closes the file, disconnects and prints this worker's loaded line.
// A line holding a NUL byte ends the job, as its text would end there. `line_kind` (may be
// null) tells in the message about an overlong line what the file's lines are.
template <class OnLine>
void load_lines(const char* path, OnLine on_line, const char* line_kind = nullptr) {
    hdfsFS fs = getHdfsFS();
    hdfsFile file = getRHandle(path, fs);
    LineReader reader(fs, file, path, line_kind);
    while (char* line = reader.getLine()) {
        if (std::memchr(line, '\0', static_cast<std::size_t>(reader.line_len)))
            fatal_error("Line %lld of %s holds a NUL byte!\n", reader.line_number, path);
        line[reader.line_len] = '\0';
        on_line(line, reader.line_len, reader.line_number);
    }
    hdfsCloseFile(fs, file);
    hdfsDisconnect(fs);
    emit_line(std::cout, stream_text("Worker ", _my_rank, ": \"", path, "\" loaded"));
}
