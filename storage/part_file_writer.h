// PartFileWriter: a worker's part file over a connection of its own.
#pragma once

#include <hdfs.h>

#include <string>

#include "storage/buffered_writer.h"

// This worker's part file in `dir`: dir + "/part_" + its rank.
std::string own_part_file(const std::string& dir);

// A dump's output: a cluster connection of its own and a BufferedWriter over it, on this
// worker's part file `dir`/part_<rank>, or, rolling, on the part files part_<rank>_<n> in `dir`.
// Its end writes the rest, flushes and closes the file, then disconnects.
class PartFileWriter {
public:
    explicit PartFileWriter(const std::string& dir, bool rolling = false);
    PartFileWriter(const PartFileWriter&) = delete;
    PartFileWriter& operator=(const PartFileWriter&) = delete;

    // The writer, ready for one more line: pending output past the limit is written out first.
    BufferedWriter& next_line() {
        writer_.check();
        return writer_;
    }

private:
    // Declared before the writer, so that it disconnects only once the writer is done.
    struct Connection {
        Connection();
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;
        ~Connection();
        hdfsFS fs;
    };

    // The writer's target, which must outlive it.
    std::string target_;
    Connection connection_;
    BufferedWriter writer_;
};
