#pragma once

#include <string>

#include "cluster_client/connection.h"

// The local path a path of this connection stands for, or false when it may not be reached:
// a cluster path that would leave the root, lexically or through a symlink.
bool localPath(const ClusterConnection& conn, const char* path, std::string& local);

// The cluster path in its plain form ("/a/b"), or false when it would leave the root.
bool normalClusterPath(const char* path, std::string& normal);

// Creates a directory and its missing parents; true when it exists as a directory afterwards,
// also when another process created it meanwhile.
bool makeDirectories(const std::string& local);
