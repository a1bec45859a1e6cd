#pragma once

#include <string>

// What a connection handle points at. A cluster connection keeps the real path of the local
// directory that holds the cluster namespace; a local one reaches paths as they are.
struct ClusterConnection {
    bool cluster;
    std::string root;
};

// What a file handle points at: the descriptor and, for a file opened for writing, the bytes
// not yet handed to the operating system (a real client gathers small writes the same way).
struct ClusterFile {
    int fd;
    bool writable;
    std::string pending;
};
