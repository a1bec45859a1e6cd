// LineWriter: lines written into part files of bounded size.
#include "storage/line_writer.h"

#include <string>

#include "runtime/fatal.h"
#include "runtime/globals.h"
#include "storage/cluster_access.h"

LineWriter::LineWriter(hdfsFS fs, const char* dir, int worker_tag)
    : fs(fs), dir(dir), worker_tag(worker_tag), next_part(0), part_bytes(0), file(nullptr) {
    nextHdl();
}

LineWriter::~LineWriter() {
    if (hdfsFlush(fs, file) != 0) fatal_error("Failed to 'flush' %s\n", dir);
    hdfsCloseFile(fs, file);
}

void LineWriter::writeLine(const char* bytes, int length) {
    // The newline is left out of the test: a part may end one byte past the limit.
    if (part_bytes + length > kLimit) nextHdl();
    const tSize written = hdfsWrite(fs, file, bytes, length);
    if (written == -1) fatal_error("Failed to write file!\n");
    part_bytes += written;
    if (hdfsWrite(fs, file, newLine, 1) == -1) fatal_error("Failed to create a new line!\n");
    part_bytes += 1;
}

void LineWriter::nextHdl() {
    std::string name = "part_";
    if (worker_tag >= 0) name += std::to_string(worker_tag) + "_";
    name += std::to_string(next_part);
    if (next_part > 0) {
        if (hdfsFlush(fs, file) != 0) fatal_error("Failed to 'flush' %s\n", dir);
        hdfsCloseFile(fs, file);
    }
    part_bytes = 0;
    ++next_part;
    const std::string path = std::string(dir) + "/" + name;
    file = getWHandle(path.c_str(), fs);
}
