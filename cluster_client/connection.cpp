// Connecting to the stand-in cluster namespace, or to the local file system, and disconnecting.
#include "cluster_client/connection.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "cluster_client/namespace_path.h"

namespace {
const char* const kDefaultRoot = "/tmp/cluster-fs";
}

hdfsFS hdfsConnect(const char* host, tPort) {
    // With no host the root stays empty and the descriptor is -1, which hdfsDisconnect leaves
    // unclosed.
    if (!host) return new hdfs_internal{{false, std::string(), -1}};
    const char* configured = std::getenv("CLUSTER_FS_ROOT");
    const std::string root = configured && *configured ? configured : kDefaultRoot;
    char real[PATH_MAX];
    // The directory must exist before realpath can resolve it. It is made through a temporary
    // local connection, because a cluster one would need the root already open.
    if (!make_directories(ClusterConnection{false, std::string(), -1}, root) || !::realpath(root.c_str(), real))
        return nullptr;
    // O_PATH suffices, as the descriptor only serves as a starting point for walks.
    const int root_fd = ::open(real, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root_fd < 0) return nullptr;
    return new hdfs_internal{{true, real, root_fd}};
}

int hdfsDisconnect(hdfsFS fs) {
    if (!fs) return -1;
    if (fs->root_fd >= 0) ::close(fs->root_fd);
    delete fs;
    return 0;
}
