// What the stand-in client's connection and file handles point at.
#pragma once

#include <hdfs.h>
#include <sys/types.h>

#include <string>

// What a connection handle points at. A cluster connection keeps the real path of the local
// directory that holds the cluster namespace and that directory open, so that every path is
// walked from it; a local one reaches paths as they are.
struct ClusterConnection {
    bool cluster;
    std::string root;
    int root_fd;
};

// What a file handle points at: the descriptor and, for a file opened for writing, the bytes
// not yet handed to the operating system (a real client gathers small writes the same way),
// the path it was opened at and the file found there, so that a file removed or replaced at
// its path fails its writer as a lost lease does.
struct ClusterFile {
    int fd;
    bool writable;
    std::string pending;
    std::string path;
    dev_t device;
    ino_t inode;
};

// What the client's handles point at: a connection and a file of this stand-in.
struct hdfs_internal : ClusterConnection {};
struct hdfsFile_internal : ClusterFile {};

// The connection behind a connection handle.
inline const ClusterConnection& connection_of(hdfsFS fs) { return *fs; }
