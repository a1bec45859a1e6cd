// put and putf: copying a local file into a cluster directory.
#include "storage/upload.h"

#include "storage/cluster_access.h"
#include "storage/line_reader.h"
#include "storage/line_writer.h"

namespace {

// Copies the lines of a local file into part files of an empty cluster directory.
void upload(const char* local_path, const char* target_dir) {
    hdfsFS cluster = getHdfsFS();
    hdfsFS local = getlocalFS();
    hdfsFile in = getRHandle(local_path, local);
    LineReader* reader = new LineReader(local, in, local_path);
    LineWriter* writer = new LineWriter(cluster, target_dir, -1);
    while (const char* line = reader->getLine()) writer->writeLine(line, reader->line_len);
    hdfsCloseFile(local, in);
    delete reader;
    delete writer;
    hdfsDisconnect(local);
    hdfsDisconnect(cluster);
}

}  // namespace

void put(char* local_path, char* target_dir) {
    if (dirCheck(target_dir, false) == -1) return;
    upload(local_path, target_dir);
}

void putf(char* local_path, char* target_dir) {
    dirCheck(target_dir, true);
    upload(local_path, target_dir);
}
