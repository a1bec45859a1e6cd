#include <climits>
#include <cstdlib>

#include "cluster_client/connection.h"
#include "cluster_client/hdfs.h"
#include "cluster_client/namespace_path.h"

namespace {
const char* const DEFAULT_ROOT = "/tmp/cluster-fs";
}

hdfsFS hdfsConnect(const char* host, uint16_t) {
    if (!host) return new ClusterConnection{false, std::string()};
    const char* configured = std::getenv("CLUSTER_FS_ROOT");
    const std::string root = configured && *configured ? configured : DEFAULT_ROOT;
    char real[PATH_MAX];
    if (!makeDirectories(root) || !::realpath(root.c_str(), real)) return nullptr;
    return new ClusterConnection{true, real};
}

int hdfsDisconnect(hdfsFS fs) {
    if (!fs) return -1;
    delete static_cast<ClusterConnection*>(fs);
    return 0;
}
