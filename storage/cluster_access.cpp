// Connections and file handles that end the job when refused.
#include "storage/cluster_access.h"

#include "runtime/fatal.h"

// Wraps the libhdfs connect and open calls so that a null result goes to fatal_error with a
// message, sparing callers a check of their own. The caller owns what it gets: files are to be
// closed before their connection is disconnected.
hdfsFS getHdfsFS() {
    hdfsFS fs = hdfsConnect(NAME_NODE_HOST, NAME_NODE_PORT);
    if (!fs) fatal_error("Failed to connect to HDFS!\n");
    return fs;
}

hdfsFS getlocalFS() {
    // A null host with port 0 selects the local file system in libhdfs.
    hdfsFS fs = hdfsConnect(nullptr, 0);
    if (!fs) fatal_error("Failed to connect to 'local' FS!\n");
    return fs;
}

hdfsFile getRHandle(const char* path, hdfsFS fs) {
    // The three zeros leave buffer size, replication and block size at their configured defaults.
    hdfsFile file = hdfsOpenFile(fs, path, 0x40, 0, 0, 0);
    if (!file) fatal_error("Failed to open %s for reading!\n", path);
    return file;
}

hdfsFile getWHandle(const char* path, hdfsFS fs) {
    hdfsFile file = hdfsOpenFile(fs, path, 0x41, 0, 0, 0);
    if (!file) fatal_error("Failed to open %s for writing!\n", path);
    return file;
}

hdfsFile getRWHandle(const char* path, hdfsFS fs) {
    hdfsFile file = hdfsOpenFile(fs, path, 0x42, 0, 0, 0);
    if (!file) fatal_error("Failed to open %s!\n", path);
    return file;
}
